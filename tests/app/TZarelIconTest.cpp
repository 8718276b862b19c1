// The program's icon: the four-dimensional hypercube, white dots and black edges on a clear ground.

#include "app/TZarelIcon.h"

#include <gtest/gtest.h>

TEST(TZarelIconTest, SixteenWhiteDotsAndBlackEdgesOnATransparentGround)
{
    constexpr int DotPixels = 2 * 2;
    constexpr int Vertices = 16;
    const QImage icon = DrawZarelIcon();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    ASSERT_TRUE(icon.hasAlphaChannel());
    int white = 0;
    int black = 0;
    int clear = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = icon.pixel(x, y);
            if (qAlpha(p) == 0)
                ++clear;
            else if (p == 0xFFFFFFFFu)
                ++white;
            else if (p == 0xFF000000u)
                ++black;
            else
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is neither clear, black nor white";
        }
    }
    EXPECT_EQ(white, Vertices * DotPixels);
    EXPECT_GT(black, 0);
    EXPECT_GT(clear, black);
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        EXPECT_EQ(qAlpha(icon.pixel(corner)), 0);
}
