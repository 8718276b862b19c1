#include "PictureName.h"

#include "ConstructionCycle.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view Prefix = "Zarel";
constexpr std::int32_t FirstTwoDigitNumber = 10;

struct TStepSuffix {
    TStep Step;
    std::string_view Suffix;
};

constexpr std::array<TStepSuffix, StepsPerCycle> StepSuffixes {{
    {TStep::Complete, ".bmp"},
    {TStep::Scale, "S.bmp"},
    {TStep::Reflect, "R.bmp"},
    {TStep::Connect, "C.bmp"},
}};

} // namespace

std::string PictureFileName(std::int32_t n, const std::string& stepName)
{
    std::string name(Prefix);
    if (n < FirstTwoDigitNumber)
        name += '0';
    name += std::to_string(n);
    // Every comparison is made on its own, so the endings would add up were names to repeat.
    for (const TStepSuffix& entry : StepSuffixes)
        if (stepName == StepName(entry.Step))
            name += entry.Suffix;
    return name;
}
