#pragma once
// Finding a font file for a family name through the system's font configuration.

#include <optional>
#include <string>

// Raises ENoFileDescriptor when the process can open no more files. The font libraries take one
// for a moment to read a configuration or font file, and without it report a missing font or a
// lack of memory (and print their own complaint): each caller asks first.
void RequireFileDescriptor();

// One face in one font file: a collection file holds several, told apart by Index.
struct TFontFile {
    std::string Path;
    int Index = 0;
    friend bool operator==(const TFontFile&, const TFontFile&) = default;
};

// Makes the lookup use the process-wide font configuration, which it only reads, instead of one
// of its own: a toolkit in the same process (the window's) then reads the configuration's files
// once with the pictures. That configuration lasts as long as the process: one that must free
// all it took by its exit (the renderer, the tests) keeps its own. Call before the first lookup.
void ShareProcessFontConfiguration();

// The system's best match for a regular (upright, normal weight) face of the family, which is a
// stand-in when the family itself is not installed; nullopt when the match names no file.
std::optional<TFontFile> MatchFontFile(const std::string& family);

// What a font file calls its face: the family name readers match on (the first, English one when
// the file has several) and whether every character has the same advance.
struct TFontFamily {
    std::string Name;
    bool FixedPitch = false;
};

// Read from the file itself; nullopt when it cannot be read or names no family.
std::optional<TFontFamily> FamilyOfFontFile(const TFontFile& file);
