#include "platform/files/DoubleText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Standard(double value, bool fixed)
{
    char text[400];
    const auto [end, error] = fixed ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                                    : std::to_chars(text, text + sizeof text, value);
    EXPECT_EQ(error, std::errc{});
    return std::string(text, end);
}

std::string ByPrintf(double value, bool fixed)
{
    char text[400];
    const auto [end, error] = ShortestToCharsByPrintf(text, text + sizeof text, value, fixed);
    EXPECT_EQ(error, std::errc{}) << value;
    return std::string(text, end);
}

void ExpectAsStandard(double value)
{
    for (const bool fixed : {false, true})
        ASSERT_EQ(ByPrintf(value, fixed), Standard(value, fixed))
            << (fixed ? "fixed " : "") << std::bit_cast<std::uint64_t>(value);
}

} // namespace

// The printf way, used where the standard library has no floating-point to_chars, writes what
// std::to_chars writes: where fixed and exponent notation meet, at whole numbers too long for
// their shortest digits (printed exactly), at powers of two (whose shortest digits are not
// printf's rounding), subnormals and the ends of the range.
TEST(DoubleText, ThePrintfWayWritesWhatToCharsWrites)
{
    constexpr double Max = std::numeric_limits<double>::max();
    const std::vector<double> values = {
        0.0, -0.0, 1, -1, 0.1, 0.5, 4.35, 100, 1000, 123456, 1234567, 1e7, 1.2e9, 1e15, 1e16, 1e17,
        12345678901234567.0, 9007199254740993.0, 1e21, 1e22, 1e23, 123456789012345680000.0,
        std::ldexp(1.0, 70), std::ldexp(1.0, -20), 1e-4, 1e-5, 9.5e-5, 0.0001234, 1.5e300, 5e-324,
        2.2250738585072014e-308, Max, -Max, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(), 1.0 / 3, 2.0 / 3, 255.5, 127.99999999999999,
    };
    for (const double value : values)
        ExpectAsStandard(value);
    // Every power of two, and the doubles next to it, where the gaps below are half those above.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double power = std::ldexp(1.0, exponent);
        ExpectAsStandard(power);
        ExpectAsStandard(std::nextafter(power, 0.0));
        ExpectAsStandard(std::nextafter(power, Max));
    }
    // Powers of ten and their neighbours, where the number of digits changes.
    for (int exponent = -30; exponent <= 30; ++exponent) {
        const double power = std::pow(10.0, exponent);
        ExpectAsStandard(power);
        ExpectAsStandard(std::nextafter(power, 0.0));
        ExpectAsStandard(std::nextafter(power, Max));
    }
}

// Numbers of every kind: any bit pattern, and the pixel coordinates and angles the vector
// pictures and graph files are made of.
TEST(DoubleText, ThePrintfWayWritesWhatToCharsWritesForManyNumbers)
{
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> side(0, 4096);
    std::uniform_real_distribution<double> angle(0, 2 * 3.141592653589793);
    for (int i = 0; i < 20000; ++i) {
        const double bits = std::bit_cast<double>(random());
        if (std::isfinite(bits))
            ExpectAsStandard(bits);
        const double centre = std::floor(side(random)) / 2;
        ExpectAsStandard(centre + side(random) * std::cos(angle(random)));
        ExpectAsStandard(angle(random));
        ExpectAsStandard(static_cast<double>(random() >> (random() % 64)));
    }
}

TEST(DoubleText, ABufferTooSmallIsSaidSo)
{
    char text[4];
    EXPECT_EQ(ShortestToCharsByPrintf(text, text + sizeof text, 0.125, false).ec, std::errc::value_too_large);
    EXPECT_EQ(ShortestToCharsByPrintf(text, text + sizeof text, 1e23, true).ec, std::errc::value_too_large);
    const auto [end, error] = ShortestToCharsByPrintf(text, text + sizeof text, 0.25, false);
    EXPECT_EQ(error, std::errc{});
    EXPECT_EQ(std::string(text, end), "0.25");
}
