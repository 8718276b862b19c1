#include "PictureName.h"

#include <string_view>

namespace {

constexpr std::string_view Prefix = "Zarel";
constexpr std::int32_t FirstTwoDigitNumber = 10;

constexpr std::string_view StepLetter(TStep step)
{
    switch (step) {
    case TStep::Scale: return "S";
    case TStep::Reflect: return "R";
    case TStep::Connect: return "C";
    case TStep::Complete: return "";
    }
    return "";
}

} // namespace

std::string PictureFileName(std::int32_t n, TStep lastStep, TPictureFormat format)
{
    std::string name(Prefix);
    // The comparison is signed, so a negative dimension also gets the leading zero.
    if (n < FirstTwoDigitNumber)
        name += '0';
    name += std::to_string(n);
    name += StepLetter(lastStep);
    name += FormatExtension(format);
    return name;
}
