#pragma once
// Finding a font file for a family name through the system's font configuration.

#include <optional>
#include <string>

// One face in one font file: a collection file holds several, told apart by Index.
struct TFontFile {
    std::string Path;
    int Index = 0;
    friend bool operator==(const TFontFile&, const TFontFile&) = default;
};

// The system's best match for a regular (upright, normal weight) face of the family, which is a
// stand-in when the family itself is not installed; nullopt when the match names no file.
std::optional<TFontFile> MatchFontFile(const std::string& family);
