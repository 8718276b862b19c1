/*
 * Answers questions about picture formats from one constant table. Lookups by enum value index it
 * directly, while those by name or path scan it and yield nullopt when no row matches. Whether a
 * build can write a format is decided apart from the table, so a listed format may still be
 * refused.
 */
#include "PictureFormat.h"

#include "platform/files/FileExtension.h"
#include "platform/system/Errors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>

namespace {

// An enumerator added at the end without a row still passes the check below, so add both together.
constexpr std::array<TPictureFormatInfo, 4> Formats {{
    {TPictureFormat::Bmp, "bmp", ".bmp", "BMP picture"},
    {TPictureFormat::Png, "png", ".png", "PNG picture"},
    {TPictureFormat::Svg, "svg", ".svg", "SVG drawing"},
    {TPictureFormat::Pdf, "pdf", ".pdf", "PDF document"},
}};

// FormatInfo finds a format's entry by the enum's value.
static_assert([] {
    for (std::size_t i = 0; i < Formats.size(); ++i)
        if (static_cast<std::size_t>(Formats[i].Format) != i)
            return false;
    return true;
}());

} // namespace

std::span<const TPictureFormatInfo> PictureFormats()
{
    return Formats;
}

const TPictureFormatInfo& FormatInfo(TPictureFormat format)
{
    // The index is not range-checked: format must be a declared enumerator.
    return Formats[static_cast<std::size_t>(format)];
}

std::string_view FormatExtension(TPictureFormat format)
{
    return FormatInfo(format).Extension;
}

std::string FormatNames(std::string_view separator)
{
    std::string names;
    for (const TPictureFormatInfo& info : Formats)
        names += (names.empty() ? "" : std::string(separator)) + std::string(info.Name);
    return names;
}

bool FormatInBuild(TPictureFormat format)
{
    return format != TPictureFormat::Pdf || ZAREL_WITH_PDF;
}

void RequireFormatInBuild(TPictureFormat format)
{
    if (FormatInBuild(format))
        return;
    std::string kind(FormatInfo(format).Name);
    // toupper is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    throw ENotInBuild(kind);
}

std::optional<TPictureFormat> FormatByName(std::string_view name)
{
    for (const TPictureFormatInfo& info : Formats)
        if (info.Name == name)
            return info.Format;
    return std::nullopt;
}

std::optional<TPictureFormat> FormatByExtension(std::string_view path)
{
    for (const TPictureFormatInfo& info : Formats)
        if (HasExtension(path, info.Extension))
            return info.Format;
    return std::nullopt;
}

TSaveTarget SaveTarget(const std::string& chosenPath, TPictureFormat offered)
{
    if (const std::optional<TPictureFormat> named = FormatByExtension(chosenPath))
        return {chosenPath, *named};
    // An unknown extension is kept, not replaced: "a.txt" with Png offered becomes "a.txt.png".
    return {chosenPath + std::string(FormatExtension(offered)), offered};
}
