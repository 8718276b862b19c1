// The doubles' text for libraries without a floating std::to_chars holds to std::to_chars itself,
// character for character, in both forms.

#include "platform/files/DecimalText.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Standard(double value)
{
    std::array<char, 400> text;
    return {text.data(), std::to_chars(text.data(), text.data() + text.size(), value).ptr};
}

std::string StandardFixed(double value)
{
    std::array<char, 400> text;
    return {text.data(), std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed).ptr};
}

void ExpectSameAsStandard(double value)
{
    EXPECT_EQ(ShortestDecimal(value), Standard(value)) << "bits " << std::bit_cast<std::uint64_t>(value);
    EXPECT_EQ(PlainDecimal(value), StandardFixed(value)) << "bits " << std::bit_cast<std::uint64_t>(value);
}

} // namespace

TEST(DecimalText, TheTableOfBordersIsWrittenAsToChars)
{
    // Where fixed and scientific notation trade places, zeros, signs, the extremes, and the
    // coordinates a picture is made of.
    const std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 120, 1200, 12000, 100000, 123456,
        1e6, 1234567, 1e7, 12000000, 1e15, 1e16, 1e17, 1e21, 1e22, 1e23, 0.001, 0.0001, 0.00012,
        0.00001, 0.000012, 9.5e-05, 1e-7, 5e-324, -5e-324, 2.2250738585072014e-308,
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), 9007199254740993.0, 4503599627370497.5, 127.5, 255.25,
        1919.5, 959.75, 539.3333333333334, 3.141592653589793, 6.283185307179586, 1e-10, 123.456,
    };
    for (const double value : values)
        ExpectSameAsStandard(value);
}

TEST(DecimalText, PowersOfTwoAreWrittenAsToChars)
{
    // Their neighbour below lies half as far as the one above: the shortest digits may sit on
    // the wide side only.
    for (int exponent = -1074; exponent <= 1023; ++exponent)
        ExpectSameAsStandard(std::ldexp(1.0, exponent));
}

TEST(DecimalText, RandomDoublesAreWrittenAsToChars)
{
    std::mt19937_64 random(20261218);
    constexpr int Count = 50000;
    for (int i = 0; i < Count; ++i) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value))
            ExpectSameAsStandard(value);
        // Numbers of a picture's size, with few digits, as the pictures' coordinates have.
        ExpectSameAsStandard(static_cast<double>(random() % 4000000) / 2048.0);
    }
}
