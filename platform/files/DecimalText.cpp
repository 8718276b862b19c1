#include "DecimalText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// value = 0.d1 d2 ... dn x 10^(Exponent + 1): Digits "15" with Exponent 2 is 150.
struct TDecimalDigits {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

// The most significant digits a double needs to read back exactly.
constexpr int MaxSignificantDigits = 17;

// "[-]d[.ddd]e±xx", as printf's %e writes it.
TDecimalDigits ParseScientific(std::string_view text)
{
    TDecimalDigits decimal;
    if (text.front() == '-') {
        decimal.Negative = true;
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    for (const char c : text.substr(0, e))
        if (c != '.')
            decimal.Digits += c;
    decimal.Exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return decimal;
}

std::string ScientificText(const TDecimalDigits& decimal);

bool ReadsBackAs(const TDecimalDigits& decimal, double value)
{
    return std::strtod(ScientificText(decimal).c_str(), nullptr) == value;
}

// The same number of digits one unit in the last place further from zero.
TDecimalDigits NextUp(TDecimalDigits decimal)
{
    std::size_t at = decimal.Digits.size();
    while (at > 0 && decimal.Digits[at - 1] == '9')
        decimal.Digits[--at] = '0';
    if (at > 0) {
        ++decimal.Digits[at - 1];
    } else {
        decimal.Digits.insert(decimal.Digits.begin(), '1');
        decimal.Digits.pop_back();
        ++decimal.Exponent;
    }
    return decimal;
}

// The shortest digits that read back as the value, the closest such to it. printf rounds
// correctly to each length, so the first length whose rounding reads back gives them; only a
// power of two, whose neighbour below lies half as far as the one above, may read back from
// the digits above its rounding at a length where the rounding does not.
TDecimalDigits ShortestDigits(double value)
{
    int exponent = 0;
    const bool powerOfTwo = std::frexp(value, &exponent) == 0.5 || std::frexp(value, &exponent) == -0.5;
    TDecimalDigits decimal;
    for (int digits = 1; digits <= MaxSignificantDigits; ++digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
        decimal = ParseScientific(text);
        if (ReadsBackAs(decimal, value))
            break;
        if (powerOfTwo && ReadsBackAs(NextUp(decimal), value)) {
            decimal = NextUp(decimal);
            break;
        }
    }
    while (decimal.Digits.size() > 1 && decimal.Digits.back() == '0')
        decimal.Digits.pop_back();
    return decimal;
}

std::string FixedText(const TDecimalDigits& decimal, double value)
{
    const int count = static_cast<int>(decimal.Digits.size());
    const int e = decimal.Exponent;
    if (e >= count - 1) {
        // A whole number: std::to_chars writes its exact digits, which differ from the shortest
        // ones followed by zeros from 2^53 on. The longest, the largest double's, are 309.
        char text[320];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    std::string text = decimal.Negative ? "-" : "";
    if (e >= 0)
        text += decimal.Digits.substr(0, static_cast<std::size_t>(e + 1)) + "." + decimal.Digits.substr(static_cast<std::size_t>(e + 1));
    else
        text += "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + decimal.Digits;
    return text;
}

std::string ScientificText(const TDecimalDigits& decimal)
{
    std::string text = decimal.Negative ? "-" : "";
    text += decimal.Digits.front();
    if (decimal.Digits.size() > 1)
        text += "." + decimal.Digits.substr(1);
    const int magnitude = decimal.Exponent < 0 ? -decimal.Exponent : decimal.Exponent;
    text += decimal.Exponent < 0 ? "e-" : "e+";
    // At least two exponent digits.
    if (magnitude < 10)
        text += '0';
    text += std::to_string(magnitude);
    return text;
}

} // namespace

std::string ShortestDecimal(double value)
{
    const TDecimalDigits decimal = ShortestDigits(value);
    std::string fixed = FixedText(decimal, value);
    std::string scientific = ScientificText(decimal);
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

std::string PlainDecimal(double value)
{
    return FixedText(ShortestDigits(value), value);
}
