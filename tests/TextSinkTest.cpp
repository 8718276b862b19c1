#include "platform/files/TMemorySink.h"
#include "platform/files/TTextSink.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <numbers>
#include <string>

namespace {

std::string PlainText(double value)
{
    TMemorySink bytes;
    TTextSink out(bytes);
    out << TPlainDouble{value};
    out.Flush();
    return std::string(bytes.Bytes().begin(), bytes.Bytes().end());
}

// Plain doubles have digits, a sign and a point only, and read back as the same double: the
// small angles of large figures, and the longest texts any double gives.
TEST(TextSinkTest, PlainDoublesHaveNoExponentAndReadBackExactly)
{
    const double values[] = {std::numbers::pi / (1 << 15), std::numbers::pi / (1 << 26), 4.0 / 72, 72, 0, 0.1, 1e22,
                             std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    for (const double value : values) {
        const std::string text = PlainText(value);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find_first_not_of("-.0123456789"), std::string::npos);
        double back = 1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(error, std::errc());
        EXPECT_EQ(end, text.data() + text.size());
        EXPECT_EQ(back, value);
    }
    EXPECT_EQ(PlainText(std::numbers::pi / (1 << 15)), "0.00009587379924285257");
    EXPECT_EQ(PlainText(72), "72");
}

} // namespace
