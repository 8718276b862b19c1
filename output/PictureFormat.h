#pragma once
// The kinds of picture file the program writes. BMP and PNG hold the picture's pixels; SVG and
// PDF hold the same figure as shapes and text in real coordinates.

#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class TPictureFormat { Bmp, Png, Svg, Pdf };

struct TPictureFormatInfo {
    TPictureFormat Format;
    std::string_view Name;      // as given on a command line: "png"
    std::string_view Extension; // with its dot: ".png"
    std::string_view Title;     // for a file dialog: "PNG picture"
};

// Every format, in the order a user is offered them.
std::span<const TPictureFormatInfo> PictureFormats();

const TPictureFormatInfo& FormatInfo(TPictureFormat format);
std::string_view FormatExtension(TPictureFormat format);

// The formats' names in that order, joined by the separator: "bmp|png|svg|pdf".
std::string FormatNames(std::string_view separator);
// Whether this build writes the format: PDF needs libdeflate and HarfBuzz, which a build may be
// made without.
bool FormatInBuild(TPictureFormat format);
// Raises ENotInBuild naming the format ("PDF is not in this build") when this build lacks it.
void RequireFormatInBuild(TPictureFormat format);

// Exact, lower-case names only ("png", not "PNG"); nullopt for anything else.
std::optional<TPictureFormat> FormatByName(std::string_view name);
// The format whose extension ends the path, letter case ignored (".PNG" is PNG too).
std::optional<TPictureFormat> FormatByExtension(std::string_view path);

// Where and how to save when a user chose a path with one format offered: a name that ends in a
// format's extension saves in that format; any other name gets the offered format's extension.
struct TSaveTarget {
    std::string Path;
    TPictureFormat Format;
};
TSaveTarget SaveTarget(const std::string& chosenPath, TPictureFormat offered);
