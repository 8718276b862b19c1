// The GIF encoder: read back with giflib's own reader, on tiny pictures.

#include "output/raster/TGifEncoder.h"
#include "output/raster/TGifPalette.h"
#include "platform/files/TMemorySink.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/GifDecoder.h"
#include "support/PictureComparison.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr TColor Red = RGBColor(255, 0, 0);

// Encodes the pictures, each shown for its delay, with the colours they use.
std::vector<std::uint8_t> Encode(const std::vector<const TBitmap*>& pictures, const std::vector<int>& delaysMs)
{
    // The palette takes the colours of all pictures before the encoder is made, because the one
    // table serves every frame.
    TGifPalette palette;
    for (const TBitmap* picture : pictures)
        palette.Add(*picture);
    TMemorySink sink;
    // The first picture sets the size of the animation, so the list must not be empty, and it
    // needs a delay for each picture.
    TGifEncoder gif(sink, pictures[0]->Width(), pictures[0]->Height(), palette);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        gif.AddFrame(*pictures[i], delaysMs[i]);
    // A repeated picture can still lengthen the frame before it, so the bytes are taken only after
    // Finish has closed the last frame.
    gif.Finish();
    return sink.Bytes();
}

// Fails once it has taken a given number of bytes, as a full disk does.
class TFullSink : public TByteSink {
public:
    explicit TFullSink(std::size_t room) : Room(room) {}
    using TByteSink::Write;
    void Write(std::span<const std::uint8_t> bytes) override
    {
        // A write that does not fit is refused whole and leaves Room as it was. With room for 40,
        // a write of 13 leaves 27, and one of 28 then throws. Checking first also keeps the
        // unsigned subtraction from wrapping round.
        if (bytes.size() > Room)
            throw EWriteError();
        Room -= bytes.size();
    }

private:
    std::size_t Room;
};

} // namespace

TEST(GifEncoder, FramesHoldOnlyTheChangedRectangleAndShowEveryPicture)
{
    TBitmap first = MakeBitmap(10, 8);
    // Pixel (0, 0) is black so that black is the first colour met, which fixes the table order
    // expected below.
    first.ScanLine(0)[0] = clBlack;
    // Each picture starts as a copy of the one before, so the two differ only in the pixels set
    // here: (6, 3) and (2, 5) span a rectangle of 5 by 3.
    TBitmap second(first);
    second.ScanLine(3)[6] = clBlack;
    second.ScanLine(5)[2] = clBlack;
    TBitmap third(second);
    third.ScanLine(7)[9] = clBlack;

    const auto gif = DecodeGif(Encode({&first, &second, &third}, {800, 100, 3000}));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->Width, 10);
    EXPECT_EQ(gif->Height, 8);
    // Two colours, in the order met: the smallest table a GIF has.
    EXPECT_EQ(gif->Table, (std::vector<TColor>{clBlack, clWhite}));
    // A loop count of 0 repeats the animation without end.
    EXPECT_EQ(gif->LoopCount, 0);
    ASSERT_EQ(gif->Frames.size(), 3u);

    struct TExpected {
        int Left, Top, Width, Height, DelayCs;
        const TBitmap* Picture;
    };
    const TExpected expected[] = {
        {0, 0, 10, 8, 80, &first},
        {2, 3, 5, 3, 10, &second}, // columns 2 to 6, rows 3 to 5
        {9, 7, 1, 1, 300, &third},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const TGifFrame& frame = gif->Frames[i];
        EXPECT_EQ(frame.Left, expected[i].Left) << i;
        EXPECT_EQ(frame.Top, expected[i].Top) << i;
        EXPECT_EQ(frame.Width, expected[i].Width) << i;
        EXPECT_EQ(frame.Height, expected[i].Height) << i;
        EXPECT_EQ(frame.DelayCs, expected[i].DelayCs) << i;
        // Later frames carry only a rectangle, so the earlier picture must stay on the screen
        // beneath them.
        EXPECT_EQ(frame.Disposal, DISPOSE_DO_NOT) << i;
        EXPECT_FALSE(frame.HasLocalTable) << i;
        // Shown is compared at the full 10 by 8 size, so it must hold the picture built up so far,
        // not just the frame's own rectangle.
        EXPECT_TRUE(SamePicture(*expected[i].Picture, BitmapOf(gif->Width, gif->Height, frame.Shown))) << i;
    }
}

TEST(GifEncoder, AnUnchangedPictureLengthensTheFrameBefore)
{
    TBitmap first = MakeBitmap(4, 4);
    TBitmap second(first);
    second.ScanLine(1)[1] = clBlack;
    const auto gif = DecodeGif(Encode({&first, &second, &second, &second}, {800, 200, 300, 400}));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->Frames.size(), 2u);
    // The three showings add up: 200 + 300 + 400 = 900 ms, or 90 hundredths.
    EXPECT_EQ(gif->Frames[1].DelayCs, 90);
    EXPECT_TRUE(SamePicture(second, BitmapOf(gif->Width, gif->Height, gif->Frames[1].Shown)));
}

TEST(GifEncoder, AFrameHeldLongerThanAGifCanStoreGoesOnInAnother)
{
    const TBitmap picture = MakeBitmap(3, 2);
    const auto gif = DecodeGif(Encode({&picture, &picture}, {GifLongestDelayMs, 100}));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->Frames.size(), 2u);
    EXPECT_EQ(gif->Frames[0].DelayCs, GifLongestDelayMs / GifDelayUnitMs);
    EXPECT_EQ(gif->Frames[1].DelayCs, 10);
    // Nothing changed, yet the remaining time needs a frame to carry it, so the smallest possible
    // rectangle is expected.
    EXPECT_EQ(gif->Frames[1].Width * gif->Frames[1].Height, 1);
    EXPECT_TRUE(SamePicture(picture, BitmapOf(gif->Width, gif->Height, gif->Frames[1].Shown)));
}

// Two showings of one picture are one frame while their time fits in a GIF's, to the last
// hundredth; one more and the second goes on in a frame of its own.
TEST(GifEncoder, AnUnchangedPictureMergesUpToTheLongestTimeAGifStores)
{
    struct TCase {
        int FirstMs;
        int SecondMs;
        std::vector<int> DelaysCs;
    };
    // The delay field has 16 bits, so it ends at 65535 hundredths, or 655350 ms. 655250 + 100
    // reaches that exactly and merges; 655300 + 100 would need 65540 and splits. The last two rows
    // test the edge itself: 655330 + 20 just fits, 655340 + 20 is one hundredth too long.
    const TCase cases[] = {
        {655250, 100, {65535}},
        {655300, 100, {65530, 10}},
        {655330, 20, {65535}},
        {655340, 20, {65534, 2}},
    };
    const TBitmap picture = MakeBitmap(3, 2);
    for (const TCase& c : cases) {
        const auto gif = DecodeGif(Encode({&picture, &picture}, {c.FirstMs, c.SecondMs}));
        ASSERT_TRUE(gif);
        // Comparing the whole list checks the number of frames and their times at once.
        std::vector<int> delays;
        for (const TGifFrame& frame : gif->Frames)
            delays.push_back(frame.DelayCs);
        EXPECT_EQ(delays, c.DelaysCs) << c.FirstMs << " ms, then " << c.SecondMs << " ms";
    }
}

TEST(GifEncoder, ThreeColoursGetATableOfFourWithNoColourOfItsOwn)
{
    TBitmap picture = MakeBitmap(3, 1);
    picture.ScanLine(0)[1] = Red;
    picture.ScanLine(0)[2] = clBlack;
    const auto gif = DecodeGif(Encode({&picture}, {800}));
    ASSERT_TRUE(gif);
    // Table sizes are powers of two, so three colours take four entries. The spare one repeats
    // white rather than add a colour the picture lacks.
    EXPECT_EQ(gif->Table, (std::vector<TColor>{clWhite, Red, clBlack, clWhite}));
    ASSERT_EQ(gif->Frames.size(), 1u);
    EXPECT_TRUE(SamePicture(picture, BitmapOf(gif->Width, gif->Height, gif->Frames[0].Shown)));
}

TEST(GifEncoder, MoreColoursThanAGifHoldsAreRefused)
{
    TBitmap picture = MakeBitmap(257, 1);
    // Red counts from 0 to 255 and green takes the carry: x = 255 gives (255, 0, 7) and x = 256
    // gives (0, 1, 7). All 257 colours differ, one more than fits.
    for (int x = 0; x < 257; ++x)
        picture.ScanLine(0)[x] = RGBColor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x / 256), 7);
    TGifPalette palette;
    try {
        palette.Add(picture);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "An animation can show at most 256 colours");
    }
}

TEST(GifEncoder, TheSinksFailureTravelsOutOfGiflib)
{
    TBitmap picture = MakeBitmap(64, 64);
    // One black pixel in each row, moved on by 7 columns and wrapped: row 10 has it at 70 % 64 =
    // 6. The scatter keeps the picture from compressing to almost nothing.
    for (int i = 0; i < 64; ++i)
        picture.ScanLine(i)[(i * 7) % 64] = clBlack;
    TGifPalette palette;
    palette.Add(picture);
    // Room for the header and table, not for the picture.
    TFullSink sink(40);
    TGifEncoder gif(sink, 64, 64, palette);
    gif.AddFrame(picture, 800);
    // The sink's own exception type must come out, although giflib is a C library that knows only
    // error codes. AddFrame stands outside the check, so a throw from there would fail the test.
    EXPECT_THROW(gif.Finish(), EWriteError);
}
