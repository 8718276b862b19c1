#include "PngEncoder.h"

#include "platform/files/TByteSink.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"

#include "platform/system/MemoryBudget.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <exception>
#include <span>
#include <new>
#include <string>

namespace {

constexpr std::size_t MaxPaletteSize = 256;
// The standard resolution, the vector pictures' pages' too, in whole pixels per metre.
constexpr double MetresPerInch = 0.0254;
constexpr auto PixelsPerMetre = static_cast<png_uint_32>(StandardPixelsPerInch / MetresPerInch + 0.5);
static_assert(PixelsPerMetre == 3780);
// Two-colour rows are runs of equal bytes: the fastest level packs them almost as well as the best.
constexpr int CompressionLevel = 1;
// The largest width and height a PNG file holds; libpng refuses more than a million unless told.
constexpr png_uint_32 PngMaxSide = 0x7fffffff;
// Besides our packed row, libpng keeps up to four rows of its own while it writes (the row, the
// one before it and two for trying filters), and deflate its window and hash tables.
constexpr std::size_t EncoderRows = 5;
constexpr std::size_t DeflateBytes = std::size_t{1} << 20;

enum class TPngMode { BlackAndWhite, Palette, Rgb };

// The distinct colours of a picture in order of first appearance, up to one past a palette's room.
struct TColourSurvey {
    std::vector<TColor> Colours;
    bool Overflow = false;

    void Survey(const TBitmap& bitmap)
    {
        if (IsBlackAndWhite(bitmap)) {
            Colours = {clBlack, clWhite};
            return;
        }
        TColor last = bitmap.Pixel(0, 0);
        Colours.push_back(last);
        for (int y = 0; y < bitmap.Height() && !Overflow; ++y) {
            const TColor* row = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x)
                if (row[x] != last && !Note(last = row[x]))
                    break;
        }
    }

    // The model's pictures: one branch-free sweep settles them.
    static bool IsBlackAndWhite(const TBitmap& bitmap)
    {
        for (int y = 0; y < bitmap.Height(); ++y) {
            const TColor* row = bitmap.ScanLine(y);
            bool blackOrWhite = true;
            for (int x = 0; x < bitmap.Width(); ++x)
                blackOrWhite &= (row[x] == clBlack) | (row[x] == clWhite);
            if (!blackOrWhite)
                return false;
        }
        return true;
    }

    // Returns false once there are more colours than a palette holds.
    bool Note(TColor colour)
    {
        if (std::find(Colours.begin(), Colours.end(), colour) != Colours.end())
            return true;
        Colours.push_back(colour);
        Overflow = Colours.size() > MaxPaletteSize;
        return !Overflow;
    }

    TPngMode Mode() const
    {
        if (Overflow)
            return TPngMode::Rgb;
        const bool blackAndWhite = std::all_of(Colours.begin(), Colours.end(),
            [](TColor c) { return c == clBlack || c == clWhite; });
        return blackAndWhite ? TPngMode::BlackAndWhite : TPngMode::Palette;
    }

    int PaletteBits() const
    {
        int bits = 1;
        while ((std::size_t{1} << bits) < Colours.size())
            bits *= 2;
        return bits;
    }
};

// What the libpng callbacks share with the encoder. libpng's failures leave by longjmp, which no
// C++ exception may cross, so the callbacks keep the failure here and the encoder raises it.
struct TPngOutput {
    TByteSink& Sink;
    std::exception_ptr SinkFailure;
    std::string Message;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<TPngOutput*>(png_get_io_ptr(png));
    try {
        output->Sink.Write(std::span<const std::uint8_t>(data, length));
    } catch (...) {
        output->SinkFailure = std::current_exception();
    }
    if (output->SinkFailure)
        png_error(png, "the output failed");
}

void FlushSink(png_structp) {}

[[noreturn]] void FailEncoding(png_structp png, png_const_charp message)
{
    auto* output = static_cast<TPngOutput*>(png_get_error_ptr(png));
    output->Message = message;
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Grey levels of one bit: 0 black, 1 white, eight pixels to a byte from the high bit.
void PackBlackAndWhite(const TColor* source, int width, png_bytep target)
{
    constexpr int PixelsPerByte = 8;
    for (int x = 0; x < width; x += PixelsPerByte, ++target) {
        const int count = std::min(PixelsPerByte, width - x);
        unsigned byte = 0;
        for (int i = 0; i < count; ++i)
            byte |= static_cast<unsigned>(source[x + i] == clWhite) << (PixelsPerByte - 1 - i);
        *target = static_cast<png_byte>(byte);
    }
}

// Palette indices of `bits` bits, packed from the high bit of each byte.
void PackPalette(const TColor* source, int width, const TColourSurvey& survey, int bits, png_bytep target)
{
    TColor lastColour = survey.Colours[0];
    unsigned lastIndex = 0;
    unsigned byte = 0;
    int used = 0;
    for (int x = 0; x < width; ++x) {
        if (source[x] != lastColour) {
            lastColour = source[x];
            lastIndex = static_cast<unsigned>(
                std::find(survey.Colours.begin(), survey.Colours.end(), lastColour) - survey.Colours.begin());
        }
        used += bits;
        byte |= lastIndex << (8 - used);
        if (used == 8) {
            *target++ = static_cast<png_byte>(byte);
            byte = 0;
            used = 0;
        }
    }
    if (used != 0)
        *target = static_cast<png_byte>(byte);
}

void PackRgb(const TColor* source, int width, png_bytep target)
{
    for (int x = 0; x < width; ++x, target += 3) {
        target[0] = RedOf(source[x]);
        target[1] = GreenOf(source[x]);
        target[2] = BlueOf(source[x]);
    }
}

// One row of the picture as the mode stores it.
void PackRow(const TColor* source, int width, TPngMode mode, const TColourSurvey& survey, int bits, png_bytep target)
{
    switch (mode) {
    case TPngMode::BlackAndWhite: PackBlackAndWhite(source, width, target); break;
    case TPngMode::Palette: PackPalette(source, width, survey, bits, target); break;
    case TPngMode::Rgb: PackRgb(source, width, target); break;
    }
}

void WriteHeader(png_structp png, png_infop info, const TBitmap& bitmap, TPngMode mode, const TColourSurvey& survey, int bits)
{
    const auto width = static_cast<png_uint_32>(bitmap.Width());
    const auto height = static_cast<png_uint_32>(bitmap.Height());
    switch (mode) {
    case TPngMode::BlackAndWhite:
        png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        break;
    case TPngMode::Palette: {
        png_color palette[MaxPaletteSize];
        for (std::size_t i = 0; i < survey.Colours.size(); ++i)
            palette[i] = {RedOf(survey.Colours[i]), GreenOf(survey.Colours[i]), BlueOf(survey.Colours[i])};
        png_set_IHDR(png, info, width, height, bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, static_cast<int>(survey.Colours.size()));
        break;
    }
    case TPngMode::Rgb:
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        break;
    }
    png_set_pHYs(png, info, PixelsPerMetre, PixelsPerMetre, PNG_RESOLUTION_METER);
    png_set_compression_level(png, CompressionLevel);
    // Filters seldom help indexed and sub-byte images; for RGB libpng chooses per row.
    if (mode != TPngMode::Rgb)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
}

[[gnu::noinline]] void WriteImage(png_structp png, png_infop info, const TBitmap& bitmap, const TColourSurvey& survey, png_bytep row)
{
    const TPngMode mode = survey.Mode();
    const int bits = mode == TPngMode::Palette ? survey.PaletteBits() : 1;
    WriteHeader(png, info, bitmap, mode, survey, bits);
    for (int y = 0; y < bitmap.Height(); ++y) {
        PackRow(bitmap.ScanLine(y), bitmap.Width(), mode, survey, bits, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
}

// libpng leaves by longjmp on failure: this frame holds nothing that needs destroying, and the
// work happens in a frame of its own, so no local of it outlives the jump. Returns false when
// libpng failed.
bool WritePng(png_structp png, png_infop info, const TBitmap& bitmap, const TColourSurvey& survey, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    WriteImage(png, info, bitmap, survey, row);
    return true;
}

class TPngWriter {
public:
    explicit TPngWriter(TPngOutput& output)
    {
        Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, FailEncoding, IgnoreWarning);
        if (Png != nullptr)
            Info = png_create_info_struct(Png);
        if (Png == nullptr || Info == nullptr) {
            png_destroy_write_struct(&Png, &Info);
            throw EOutOfMemory();
        }
        png_set_write_fn(Png, &output, WriteToSink, FlushSink);
        png_set_user_limits(Png, PngMaxSide, PngMaxSide);
    }
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;
    ~TPngWriter() { png_destroy_write_struct(&Png, &Info); }

    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

// libpng says "Out of Memory" or "Insufficient memory" when its own allocations fail.
bool MentionsMemory(std::string message)
{
    std::transform(message.begin(), message.end(), message.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return message.find("memory") != std::string::npos;
}

std::vector<png_byte> AllocateRow(std::size_t size)
{
    // A row of the widest pictures is megabytes, and libpng takes several more.
    if (!MemoryBudget::CanHave(EncoderRows * (size + 1) + DeflateBytes))
        throw EOutOfMemory();
    try {
        return std::vector<png_byte>(size);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

} // namespace

void EncodePng(const TBitmap& bitmap, TByteSink& out)
{
    if (bitmap.Width() == 0 || bitmap.Height() == 0)
        throw EEncodeError("A picture of zero width or height cannot be saved as PNG");
    TColourSurvey survey;
    survey.Survey(bitmap);
    std::vector<png_byte> row = AllocateRow(static_cast<std::size_t>(bitmap.Width()) * 3);

    TPngOutput output{out, nullptr, {}};
    TPngWriter writer(output);
    if (WritePng(writer.Png, writer.Info, bitmap, survey, row.data()))
        return;
    if (output.SinkFailure)
        std::rethrow_exception(output.SinkFailure);
    if (MentionsMemory(output.Message))
        throw EOutOfMemory();
    throw EEncodeError("The picture could not be encoded as PNG: " + output.Message);
}
