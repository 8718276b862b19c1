#include "PictureName.h"

#include "ConstructionCycle.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view Prefix = "Zarel";
constexpr std::int32_t FirstTwoDigitNumber = 10;

struct TStepSuffix {
    TStep Step;
    std::string_view Letter;
};

constexpr std::array<TStepSuffix, StepsPerCycle> StepSuffixes {{
    {TStep::Complete, ""},
    {TStep::Scale, "S"},
    {TStep::Reflect, "R"},
    {TStep::Connect, "C"},
}};

} // namespace

std::string PictureFileName(std::int32_t n, const std::string& stepName, TPictureFormat format)
{
    std::string name(Prefix);
    if (n < FirstTwoDigitNumber)
        name += '0';
    name += std::to_string(n);
    // Every comparison is made on its own, so the endings would add up were names to repeat.
    for (const TStepSuffix& entry : StepSuffixes)
        if (stepName == StepName(entry.Step)) {
            name += entry.Letter;
            name += FormatExtension(format);
        }
    return name;
}
