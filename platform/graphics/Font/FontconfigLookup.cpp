#include "TFontLookup.h"

// Fonts found through the system's font configuration (fontconfig).

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

struct TPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPatternPtr = std::unique_ptr<FcPattern, TPatternDeleter>;

struct TConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// Set once, before the first lookup.
bool ProcessConfigurationShared = false;

// Fontconfig reads its configuration files and caches here, unless the process-wide
// configuration is shared and another library has read them already.
FcConfig* LoadConfiguration()
{
    RequireFileDescriptor();
    return ProcessConfigurationShared ? FcConfigReference(nullptr) : FcInitLoadConfigAndFonts();
}

// A configuration of our own, loaded once and freed at exit, so that the process-wide one other
// libraries may share is left alone; or, where that is asked for, a reference to that one,
// given back at exit.
FcConfig* Configuration()
{
    // If loading throws, the static stays uninitialised and the next call tries again; a null
    // result is kept, so every later match gives nullopt.
    static const std::unique_ptr<FcConfig, TConfigDeleter> config(LoadConfiguration());
    return config.get();
}

} // namespace

void ShareProcessFontConfiguration()
{
    ProcessConfigurationShared = true;
}

std::optional<TFontFile> MatchFontFile(const std::string& family)
{
    FcConfig* config = Configuration();
    if (config == nullptr)
        return std::nullopt;
    TPatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must precede the match: the first applies the configuration's aliases and
    // rules, the second fills in what is still unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    TPatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match)
        return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return std::nullopt;
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    // The path still belongs to match, so it is copied into the result before match is destroyed.
    return TFontFile{reinterpret_cast<const char*>(file), index};
}

std::optional<TFontFamily> FamilyOfFontFile(const TFontFile& file)
{
    int faces = 0;
    RequireFileDescriptor();
    TPatternPtr query(FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.Path.c_str()),
                                      static_cast<unsigned int>(file.Index), nullptr, &faces));
    if (!query)
        return std::nullopt;
    FcChar8* name = nullptr;
    if (FcPatternGetString(query.get(), FC_FAMILY, 0, &name) != FcResultMatch || name == nullptr || *name == 0)
        return std::nullopt;
    // Stays proportional when the file states no spacing; a dual-width face also counts as not
    // fixed.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(query.get(), FC_SPACING, 0, &spacing);
    return TFontFamily{reinterpret_cast<const char*>(name), spacing == FC_MONO || spacing == FC_CHARCELL};
}
