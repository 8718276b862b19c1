// The program's icon: the four-dimensional hypercube, white dots and black edges on a clear ground.

#include "app/TZarelIcon.h"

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
