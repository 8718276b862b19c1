#pragma once
// The fixed cycle of construction steps, Scale, Reflect, Connect, Complete, over and over: every
// full cycle raises the dimension by one. Whoever drives the model (the window's Next button,
// the renderer, the icon, the benchmarks, the tests) counts steps and asks here what step k is.

#include <array>
#include <cstdint>
#include <string_view>

class TZarel;

enum class TStep { Scale, Reflect, Connect, Complete };

inline constexpr int StepsPerCycle = 4;

// The step at position k of the cycle, counted from the first Scale.
constexpr TStep StepAt(std::uint64_t k)
{
    return static_cast<TStep>(k % StepsPerCycle);
}

// The dimension the picture shows once the first `steps` steps are performed: each Complete
// raises it by one.
constexpr std::int32_t DimensionAfter(std::uint64_t steps)
{
    return static_cast<std::int32_t>(steps / StepsPerCycle);
}

// The step's name as the picture shows it.
constexpr std::string_view StepName(TStep step)
{
    constexpr std::array<std::string_view, StepsPerCycle> Names = {"Scale", "Reflect", "Connect", "Complete"};
    return Names[static_cast<std::size_t>(step)];
}

// Carries out the step at position k of the cycle on the model.
void PerformStep(TZarel& model, std::uint64_t k);

// Carries out the first `steps` steps of the cycle on a model that has made none.
void PerformSteps(TZarel& model, std::uint64_t steps);
