/*
 * Turns a sequence of equally large pictures into a looping GIF, written to a byte sink through
 * giflib, which is loaded at run time. The constructor writes the screen description and the loop
 * block. AddFrame compares each picture with Shown, the image as viewers have it so far, and holds
 * the changed rectangle back as pending, because its time may still grow; the next different
 * picture or Finish writes it. Failures of the sink are kept by Output and raised by Check or
 * Finish. Finish comes after the last frame; an encoder destroyed without it abandons the file.
 */
#include "TGifEncoder.h"

#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"

#include "platform/system/MemoryBudget.h"
#include "platform/system/TLateLibrary.h"

#include <gif_lib.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>

namespace {

// The library's name as the system's loader finds it.
constexpr const char* GiflibLibrary = "libgif.so.7";

// The functions of giflib this file calls, found in the library once it is loaded.
struct TGiflib {
    // Each pointer takes its exact signature from gif_lib.h. The operand of decltype is not
    // evaluated, so these lines do not make the program link against giflib.
    decltype(&GifMakeMapObject) MakeMapObject = nullptr;
    decltype(&GifFreeMapObject) FreeMapObject = nullptr;
    decltype(&EGifOpen) Open = nullptr;
    decltype(&EGifSetGifVersion) SetGifVersion = nullptr;
    decltype(&EGifPutScreenDesc) PutScreenDesc = nullptr;
    decltype(&EGifPutExtensionLeader) PutExtensionLeader = nullptr;
    decltype(&EGifPutExtensionBlock) PutExtensionBlock = nullptr;
    decltype(&EGifPutExtensionTrailer) PutExtensionTrailer = nullptr;
    decltype(&EGifCloseFile) CloseFile = nullptr;
    decltype(&EGifGCBToExtension) GCBToExtension = nullptr;
    decltype(&EGifPutExtension) PutExtension = nullptr;
    decltype(&EGifPutImageDesc) PutImageDesc = nullptr;
    decltype(&EGifPutLine) PutLine = nullptr;
};

// Loaded by the first animation and kept to the end of the process.
const TGiflib& Giflib()
{
    // The chain stops at the first name not found, so the lambda returns true only when every
    // pointer is set.
    return LateFunctionsOrRaise<TGiflib>(GiflibLibrary, "The animation", [](const TLateLibrary& library, TGiflib& gif) {
        return library.Find("GifMakeMapObject", gif.MakeMapObject)
            && library.Find("GifFreeMapObject", gif.FreeMapObject)
            && library.Find("EGifOpen", gif.Open)
            && library.Find("EGifSetGifVersion", gif.SetGifVersion)
            && library.Find("EGifPutScreenDesc", gif.PutScreenDesc)
            && library.Find("EGifPutExtensionLeader", gif.PutExtensionLeader)
            && library.Find("EGifPutExtensionBlock", gif.PutExtensionBlock)
            && library.Find("EGifPutExtensionTrailer", gif.PutExtensionTrailer)
            && library.Find("EGifCloseFile", gif.CloseFile)
            && library.Find("EGifGCBToExtension", gif.GCBToExtension)
            && library.Find("EGifPutExtension", gif.PutExtension)
            && library.Find("EGifPutImageDesc", gif.PutImageDesc)
            && library.Find("EGifPutLine", gif.PutLine);
    });
}

// The longest frame time a GIF stores, in its units.
constexpr int LongestDelayUnits = GifLongestDelayMs / GifDelayUnitMs;
// Bits of each primary in the colour table.
constexpr int ColourResolution = 8;
constexpr int BackgroundIndex = 0;
// The application block that makes viewers loop: its name, then sub-block 1 with the loop count
// (0: for ever, little-endian).
constexpr char LoopApplication[] = "NETSCAPE2.0";
constexpr std::uint8_t LoopForEver[] = {1, 0, 0};
constexpr int GraphicsControlSize = 4;
constexpr int MinTableSize = 2;

// The picture as shown, a pixel of it for each of the animation's: as large as the pictures, so
// asked for before it is taken, as they are.
std::vector<std::uint32_t> AllocateShown(int width, int height)
{
    // Both sides are widened before multiplying: 65535 by 65535 pixels would overflow an int.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!MemoryBudget::CanHave(pixels * sizeof(std::uint32_t)))
        throw EOutOfMemory();
    try {
        return std::vector<std::uint32_t>(pixels);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// Owns giflib's colour map for as long as the screen description needs it; giflib copies the map
// there. The destructor frees it also when a Check throws, and copying is off because two owners
// would free it twice.
class TColourMap {
public:
    explicit TColourMap(const TGifPalette& palette)
    {
        const std::vector<TColor>& colours = palette.Colours();
        assert(!colours.empty() && colours.size() <= TGifPalette::MaxColours);
        // A GIF colour table has a power of two entries, at least 2: 5 colours take a table of 8,
        // a single colour one of 2.
        const std::size_t size = std::max<std::size_t>(MinTableSize, std::bit_ceil(colours.size()));
        std::vector<GifColorType> entries(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Entries past the palette's end repeat its first colour: with 5 colours, entries 5 to
            // 7 equal entry 0.
            const TColor c = colours[i < colours.size() ? i : 0];
            entries[i] = {RedOf(c), GreenOf(c), BlueOf(c)};
        }
        Map = Giflib().MakeMapObject(static_cast<int>(size), entries.data());
        if (!Map)
            throw EOutOfMemory();
    }
    ~TColourMap() { Giflib().FreeMapObject(Map); }
    TColourMap(const TColourMap&) = delete;
    TColourMap& operator=(const TColourMap&) = delete;

    const ColorMapObject* Get() const { return Map; }

private:
    ColorMapObject* Map = nullptr;
};

} // namespace

TGifEncoder::TGifEncoder(TByteSink& sink, int width, int height, const TGifPalette& palette)
    : Sink(sink), Palette(palette), Width(width), Height(height),
      Shown(AllocateShown(width, height)), Row(static_cast<std::size_t>(width))
{
    assert(width <= GifMaxSide && height <= GifMaxSide);
    const TGiflib& gif = Giflib();
    int error = 0;
    // giflib keeps this pointer as UserData and Output reads it back, so the encoder must stay at
    // its address while the file is open.
    Gif = gif.Open(this, &TGifEncoder::Output, &error);
    if (!Gif)
        throw EOutOfMemory();
    const TColourMap map(palette);
    // Selects GIF89a, which the application and graphics control extensions belong to. It must
    // come before PutScreenDesc, which writes the version.
    gif.SetGifVersion(Gif, true);
    Check(gif.PutScreenDesc(Gif, width, height, ColourResolution, BackgroundIndex, map.Get()));
    Check(gif.PutExtensionLeader(Gif, APPLICATION_EXT_FUNC_CODE));
    // The terminating zero is left out: the block holds exactly the 11 characters.
    Check(gif.PutExtensionBlock(Gif, sizeof LoopApplication - 1, LoopApplication));
    Check(gif.PutExtensionBlock(Gif, sizeof LoopForEver, LoopForEver));
    Check(gif.PutExtensionTrailer(Gif));
}

TGifEncoder::~TGifEncoder()
{
    if (!Gif)
        return;
    // Unfinished: the file is abandoned, so its end goes nowhere.
    Discarding = true;
    // Closing is still needed to free giflib's memory. Its result is ignored, since a destructor
    // cannot usefully raise it.
    int error = 0;
    Giflib().CloseFile(Gif, &error);
}

// The write callback giflib calls for its output. It returns the number of bytes taken, and fewer
// than length tells giflib that the write failed. While discarding it claims the full length, so
// that giflib goes on to its cleanup undisturbed.
int TGifEncoder::Output(GifFileType* gif, const std::uint8_t* bytes, int length)
{
    auto* self = static_cast<TGifEncoder*>(gif->UserData);
    if (self->Discarding)
        return length;
    // An exception must not unwind through giflib's C frames: it is kept and raised by Check.
    try {
        self->Sink.Write(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)));
        return length;
    } catch (...) {
        self->SinkFailure = std::current_exception();
        self->Discarding = true;
        return 0;
    }
}

// Every giflib result passes through here while the file is open. The sink's own exception goes
// first, because giflib's error code would say only that a write failed.
void TGifEncoder::Check(int gifResult)
{
    if (SinkFailure)
        std::rethrow_exception(SinkFailure);
    if (gifResult == GIF_OK)
        return;
    // From here on nothing reaches the sink, not even the file end that the destructor's close
    // produces.
    Discarding = true;
    if (Gif->Error == E_GIF_ERR_NOT_ENOUGH_MEM)
        throw EOutOfMemory();
    throw EWriteError();
}

// Finds the smallest rectangle that holds every pixel differing from Shown. Differences at (3, 2)
// and (7, 5) alone give left 3, top 2, width 5 and height 4. Without any difference the default
// rectangle comes back, which AddFrame recognises by its zero width.
TGifEncoder::TRect TGifEncoder::ChangedRect(const TBitmap& picture) const
{
    TRect rect;
    int left = Width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < Height; ++y) {
        const TColor* row = picture.ScanLine(y);
        const std::uint32_t* shown = Shown.data() + static_cast<std::size_t>(y) * Width;
        if (std::memcmp(row, shown, static_cast<std::size_t>(Width) * sizeof(TColor)) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x = 0;
        // Neither this scan nor the one from the right needs a bound: the row is known to differ
        // somewhere, so both stop inside it.
        while (row[x] == shown[x])
            ++x;
        left = std::min(left, x);
        int last = Width - 1;
        while (row[last] == shown[last])
            --last;
        right = std::max(right, last);
    }
    if (top < 0)
        return rect;
    return {left, top, right - left + 1, bottom - top + 1};
}

// Takes the next picture without writing it yet. A picture equal to the one shown only lengthens
// the pending frame: two equal pictures of 800 ms become one frame of 160 units.
void TGifEncoder::AddFrame(const TBitmap& picture, int delayMs)
{
    assert(Gif && picture.Width() == Width && picture.Height() == Height);
    assert(delayMs % GifDelayUnitMs == 0 && delayMs >= GifShortestDelayMs && delayMs <= GifLongestDelayMs);
    const int units = delayMs / GifDelayUnitMs;
    // The first frame covers the whole area, as Shown holds no picture yet to compare with.
    TRect changed = HavePending ? ChangedRect(picture) : TRect{0, 0, Width, Height};
    if (HavePending && changed.Width == 0) {
        if (PendingDelayUnits + units <= LongestDelayUnits) {
            PendingDelayUnits += units;
            return;
        }
        // The frame before is held as long as a GIF can hold one; one pixel carries on.
        changed = {0, 0, std::min(Width, 1), std::min(Height, 1)};
    }
    // This must happen before Shown is updated, because WritePending reads the earlier frame's
    // pixels from it.
    if (HavePending)
        WritePending();
    // Outside the rectangle Shown already equals the picture, so copying the changed part brings
    // all of it up to date.
    for (int y = changed.Top; y < changed.Top + changed.Height; ++y)
        std::copy_n(picture.ScanLine(y) + changed.Left, changed.Width,
                    Shown.data() + static_cast<std::size_t>(y) * Width + changed.Left);
    HavePending = true;
    Pending = changed;
    PendingDelayUnits = units;
}

void TGifEncoder::WritePending()
{
    GraphicsControlBlock control{};
    // The frame stays on screen when its time is over; the next one can therefore cover just the
    // pixels that changed.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = PendingDelayUnits;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::uint8_t extension[GraphicsControlSize];
    const TGiflib& gif = Giflib();
    gif.GCBToExtension(&control, extension);
    Check(gif.PutExtension(Gif, GRAPHICS_EXT_FUNC_CODE, GraphicsControlSize, extension));
    // No colour map is passed, so the frame uses the global table from the screen description.
    Check(gif.PutImageDesc(Gif, Pending.Left, Pending.Top, Pending.Width, Pending.Height, false, nullptr));
    // Pictures hold long runs of one colour: the index is looked up only when the colour changes.
    TColor last = Palette.Colours().front();
    // Index 0 belongs to the palette's first colour, so last and index agree before any lookup.
    std::uint8_t index = 0;
    for (int y = Pending.Top; y < Pending.Top + Pending.Height; ++y) {
        const std::uint32_t* shown = Shown.data() + static_cast<std::size_t>(y) * Width + Pending.Left;
        for (int x = 0; x < Pending.Width; ++x) {
            if (shown[x] != last) {
                last = shown[x];
                index = Palette.IndexOf(last);
            }
            Row[static_cast<std::size_t>(x)] = index;
        }
        Check(gif.PutLine(Gif, Row.data(), Pending.Width));
    }
}

// Writes the frame still held back and closes the file. If writing it fails, Gif is still set and
// the destructor does the closing.
void TGifEncoder::Finish()
{
    assert(Gif);
    if (HavePending)
        WritePending();
    HavePending = false;
    int error = 0;
    GifFileType* gif = Gif;
    Gif = nullptr; // closing frees it, whatever the outcome
    // Closing writes the end of the file through Output, so the sink can fail even now. Check
    // cannot be used for this, as it reads the error from Gif, which is already null.
    const int result = Giflib().CloseFile(gif, &error);
    if (SinkFailure)
        std::rethrow_exception(SinkFailure);
    if (result != GIF_OK)
        throw EWriteError();
}
