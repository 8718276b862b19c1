#include "TFontEngine.h"

#include "platform/system/Errors.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Families tried, in order, when the requested one gives nothing loadable.
const char* const FallbackFamilies[] = {"DejaVu Sans", "sans-serif"};

// Hinted outlines rasterised one bit deep: the crispest small text without grey pixels.
constexpr FT_Int32 GlyphLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

constexpr int FixedPointOne = 64; // 26.6 fixed point

int RoundPixels(FT_Pos value) { return static_cast<int>(std::floor((value + FixedPointOne / 2) / double{FixedPointOne})); }

// One byte per pixel, 1 where the glyph inks it, from a FreeType bitmap's rows: the one-bit
// kind keeps its leftmost pixel in the high bit; a grey pixel inks from half coverage on.
template <typename TInked>
std::vector<std::uint8_t> Unpack(const FT_Bitmap& bitmap, TInked inked)
{
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(width) * rows, 0);
    for (int y = 0; y < rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < width; ++x)
            ink[static_cast<std::size_t>(y) * width + x] = inked(row, x) ? 1 : 0;
    }
    return ink;
}

std::vector<std::uint8_t> UnpackMono(const FT_Bitmap& bitmap)
{
    return Unpack(bitmap, [](const unsigned char* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; });
}

std::vector<std::uint8_t> UnpackGray(const FT_Bitmap& bitmap)
{
    constexpr unsigned char HalfCoverage = 128;
    return Unpack(bitmap, [](const unsigned char* row, int x) { return row[x] >= HalfCoverage; });
}

// FreeType reports a font file that it could not map for lack of memory as an unknown format;
// mapping it once more tells the two apart.
bool FileCannotBeMapped(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    void* mapped = MAP_FAILED;
    int error = 0;
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        error = errno;
    }
    close(fd);
    if (mapped == MAP_FAILED)
        return error == ENOMEM;
    munmap(mapped, static_cast<std::size_t>(info.st_size));
    return false;
}

void RaiseIfOutOfMemory(FT_Error error)
{
    if (error == FT_Err_Out_Of_Memory)
        throw EOutOfMemory();
}

FT_Face OpenFontFile(FT_Library library, const TFontFile& file)
{
    FT_Face face = nullptr;
    RequireFileDescriptor();
    if (const FT_Error error = FT_New_Face(library, file.Path.c_str(), file.Index, &face); error != 0) {
        RaiseIfOutOfMemory(error);
        if (FileCannotBeMapped(file.Path))
            throw EOutOfMemory();
        throw EFontError("Cannot load font file " + file.Path);
    }
    return face;
}

} // namespace

TFontFace::TFontFace(FT_LibraryRec_* library, const TFontFile& file, int pixelHeight) : FontFile(file)
{
    FT_Face face = OpenFontFile(library, file);
    Face = face;
    if (const FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)); error != 0) {
        FT_Done_Face(face);
        RaiseIfOutOfMemory(error);
        throw EFontError("Cannot size font file " + file.Path);
    }
    const FT_Size_Metrics& metrics = face->size->metrics;
    if (FT_IS_SCALABLE(face)) {
        // The font's design ascent and descent at this size, each to the nearest whole pixel.
        AscentPx = RoundPixels(FT_MulFix(face->ascender, metrics.y_scale));
        DescentPx = RoundPixels(-FT_MulFix(face->descender, metrics.y_scale));
    } else {
        AscentPx = RoundPixels(metrics.ascender);
        DescentPx = RoundPixels(-metrics.descender);
    }
    AscentPx = std::max(AscentPx, 0);
    DescentPx = std::max(DescentPx, 0);
}

TFontFace::~TFontFace()
{
    FT_Done_Face(Face);
}

const TGlyph& TFontFace::Glyph(char32_t character)
{
    if (const auto found = Glyphs.find(character); found != Glyphs.end())
        return found->second;
    TGlyph glyph;
    const FT_UInt index = FT_Get_Char_Index(Face, character);
    const FT_Error loadError = FT_Load_Glyph(Face, index, GlyphLoadFlags);
    RaiseIfOutOfMemory(loadError);
    if (loadError == 0) {
        FT_GlyphSlot slot = Face->glyph;
        glyph.Advance = RoundPixels(slot->advance.x);
        const FT_Error renderError = slot->format == FT_GLYPH_FORMAT_BITMAP ? 0 : FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
        RaiseIfOutOfMemory(renderError);
        if (renderError == 0) {
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.Left = slot->bitmap_left;
            glyph.Top = slot->bitmap_top;
            glyph.Width = static_cast<int>(bitmap.width);
            glyph.Height = static_cast<int>(bitmap.rows);
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                glyph.Ink = UnpackMono(bitmap);
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                glyph.Ink = UnpackGray(bitmap);
            else
                glyph.Width = glyph.Height = 0;
        }
    }
    // A glyph that fails to load (for any reason but memory) measures and draws as nothing
    // rather than stopping the text.
    return Glyphs.emplace(character, std::move(glyph)).first->second;
}

TFontEngine::TFontEngine(TLookup lookup) : Lookup(std::move(lookup))
{
    FT_Library library = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&library); error != 0) {
        RaiseIfOutOfMemory(error);
        throw EFontError("The font renderer could not be started");
    }
    Library = library;
}

TFontEngine::~TFontEngine()
{
    ByFamily.clear();
    Faces.clear();
    FT_Done_FreeType(Library);
}

TFontEngine& TFontEngine::Shared()
{
    static TFontEngine engine;
    return engine;
}

TFontFace& TFontEngine::Face(const std::string& family, int pixelHeight)
{
    const auto key = std::make_pair(family, pixelHeight);
    if (const auto found = ByFamily.find(key); found != ByFamily.end())
        return *found->second;

    std::vector<std::string> candidates{family};
    candidates.insert(candidates.end(), std::begin(FallbackFamilies), std::end(FallbackFamilies));
    for (const std::string& candidate : candidates) {
        const std::optional<TFontFile> file = Lookup(candidate);
        if (!file)
            continue;
        if (TFontFace* face = Load(*file, pixelHeight)) {
            ByFamily.emplace(key, face);
            return *face;
        }
    }
    throw EFontError("No font could be loaded for \"" + family + "\"");
}

FT_FaceRec_* TFontEngine::OpenFace(const TFontFile& file)
{
    return OpenFontFile(Library, file);
}

TFontFace* TFontEngine::Load(const TFontFile& file, int pixelHeight)
{
    const auto key = std::make_tuple(file.Path, file.Index, pixelHeight);
    if (const auto found = Faces.find(key); found != Faces.end())
        return found->second.get();
    try {
        auto face = std::make_unique<TFontFace>(Library, file, pixelHeight);
        return Faces.emplace(key, std::move(face)).first->second.get();
    } catch (const EFontError&) {
        return nullptr; // this file is unusable: the caller tries the next candidate
    }
}
