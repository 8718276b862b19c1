// The colours of the edges' directions: all distinct and none a colour of the picture's own, the
// first eight apart with each kind of colour blindness, and the directions past the colours.

#include "model/drawing/EdgeColours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using TVector = std::array<double, 3>;
using TMatrix = std::array<TVector, 3>;

double Linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TVector LinearRgb(TColor colour)
{
    return {Linear(RedOf(colour)), Linear(GreenOf(colour)), Linear(BlueOf(colour))};
}

TVector Times(const TMatrix& m, const TVector& v)
{
    TVector out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i] += m[i][j] * v[j];
    return out;
}

// CIE L*a*b* of linear sRGB (D65 white).
TVector Lab(const TVector& rgb)
{
    const TMatrix toXyz = {{{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}};
    TVector xyz = Times(toXyz, {std::clamp(rgb[0], 0.0, 1.0), std::clamp(rgb[1], 0.0, 1.0), std::clamp(rgb[2], 0.0, 1.0)});
    xyz[0] /= 0.95047;
    xyz[2] /= 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(xyz[1]) - 16, 500 * (f(xyz[0]) - f(xyz[1])), 200 * (f(xyz[1]) - f(xyz[2]))};
}

double Distance(const TVector& a, const TVector& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// What a viewer with no cone of one kind sees, in linear RGB: the matrices of Machado, Oliveira
// and Fernandes (2009) at full severity.
struct TVision {
    const char* Name;
    TMatrix Simulation;
};
const TVision Visions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// The least colour difference between any two of the first `count` colours, as the viewer sees them.
double LeastDifference(const TVision& vision, std::size_t count)
{
    double least = 1e9;
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j)
            least = std::min(least, Distance(Lab(Times(vision.Simulation, LinearRgb(EdgeColours[i]))),
                                             Lab(Times(vision.Simulation, LinearRgb(EdgeColours[j])))));
    return least;
}

} // namespace

TEST(EdgeColours, TheFirstEightStayApartWithEachKindOfColourBlindness)
{
    // A difference of 10 is plain at a glance; between the first eight the least is about 16.
    for (const TVision& vision : Visions)
        EXPECT_GE(LeastDifference(vision, 8), 12) << vision.Name;
}

TEST(EdgeColours, AllTwentySevenAreDistinctAndNoneIsThePapersOrTheMarksColour)
{
    EXPECT_GE(LeastDifference(Visions[0], EdgeColours.size()), 10);
    for (const TColor colour : EdgeColours) {
        EXPECT_NE(colour, clWhite);
        EXPECT_NE(colour, clBlack);
    }
}

TEST(EdgeColours, EveryDirectionUpToTwentySevenHasItsOwnColourAndThoseBeyondTheLast)
{
    for (int direction = 1; direction <= 27; ++direction)
        EXPECT_EQ(EdgeColour(direction), EdgeColours[static_cast<std::size_t>(direction - 1)]) << direction;
    EXPECT_EQ(EdgeColour(28), EdgeColours.back());
    EXPECT_EQ(EdgeColour(256), EdgeColours.back());
    EXPECT_EQ(EdgeInk(256), 27);
}
