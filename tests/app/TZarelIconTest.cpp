// The program's icon: the four-dimensional hypercube, white dots and black edges on a clear ground.

#include "app/TZarelIcon.h"
#include "model/TZarel.h"
#include "support/PictureComparison.h"

#include <gtest/gtest.h>

TEST(TZarelIconTest, SixteenWhiteDotsAndBlackEdgesOnAClearGround)
{
    constexpr int DotPixels = 2 * 2;
    constexpr int Vertices = 16;
    const TBitmap icon = DrawZarelIcon();
    ASSERT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Height(), 32);
    int white = 0;
    int black = 0;
    int clear = 0;
    for (int y = 0; y < icon.Height(); ++y) {
        for (int x = 0; x < icon.Width(); ++x) {
            const TColor p = icon.Pixel(x, y);
            if (p == ZarelIconClear)
                ++clear;
            else if (p == clWhite)
                ++white;
            else if (p == clBlack)
                ++black;
            else
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is neither clear, black nor white";
        }
    }
    EXPECT_EQ(white, Vertices * DotPixels);
    EXPECT_GT(black, 0);
    EXPECT_GT(clear, black);
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(icon.Pixel(x, y), ZarelIconClear);
}

// The reference is the model's own 4-cube at the icon's size, drawn the plain way: the four
// steps called one by one four times over, the whole picture redrawn as the window shows it
// with construction and labels off. The icon is that picture without its "n=4" header: black
// where it is black, white or clear where it is white. Under the header's text the picture's
// black may be the text's, and the icon may be clear there; its white is a dot's.
TEST(TZarelIconTest, IsTheModelsPictureOfTheFourCubeWithoutItsHeader)
{
    constexpr int Size = 32;
    TBitmap picture;
    picture.SetWidth(Size);
    picture.SetHeight(Size);
    TZarel model(picture);
    model.SetConstructionOff();
    model.SetLabelsOff();
    for (int cycle = 0; cycle < 4; ++cycle) {
        model.Scale();
        model.Reflect();
        model.Connect();
        model.Complete();
    }
    ASSERT_EQ(model.N(), 4);
    ASSERT_EQ(model.Vertices().Count(), 16u);
    const TBitmap plain(picture);
    model.ClearPicture();
    model.DrawHeader();
    const TBitmap header(picture);

    const TBitmap icon = DrawZarelIcon();
    ASSERT_EQ(icon.Width(), Size);
    ASSERT_EQ(icon.Height(), Size);
    TBitmap expected(icon);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const TColor shown = icon.Pixel(x, y);
            TColor& wanted = expected.ScanLine(y)[x];
            const bool underText = header.Pixel(x, y) != clWhite;
            if (plain.Pixel(x, y) != clBlack)
                wanted = underText || shown == clWhite ? clWhite : ZarelIconClear; // white on the text: a dot
            else
                wanted = underText && shown == ZarelIconClear ? ZarelIconClear : clBlack;
        }
    }
    EXPECT_TRUE(SamePicture(expected, icon));
}
