#include "DoubleText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// A double's shortest decimal: Digits (no leading or trailing zero) times ten to the power
// Exponent minus the digits after the first, as in scientific notation.
struct TDecimal {
    std::string Digits;
    int Exponent = 0;
};

constexpr int MaxDigits = 17; // enough for every double to read back

// The decimal read back as a double, written without a decimal point so that the locale's
// own point does not matter: 12345e-4.
double ReadBack(const TDecimal& decimal)
{
    const std::string text = decimal.Digits + "e" + std::to_string(decimal.Exponent - static_cast<int>(decimal.Digits.size()) + 1);
    return std::strtod(text.c_str(), nullptr);
}

// The value, positive and finite, rounded to that many significant digits, as printf does it.
TDecimal Rounded(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    TDecimal decimal;
    const char* p = text;
    // The digits, across the locale's decimal point, whatever it is, up to the exponent.
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            decimal.Digits += *p;
    decimal.Exponent = std::atoi(p + 1);
    return decimal;
}

// The neighbour of the decimal, one unit in its last digit up or down, with as many digits.
TDecimal Neighbour(TDecimal decimal, bool up)
{
    std::string& d = decimal.Digits;
    int i = static_cast<int>(d.size()) - 1;
    if (up) {
        for (; i >= 0 && d[i] == '9'; --i)
            d[i] = '0';
        if (i >= 0) {
            ++d[i];
        } else { // 999 + 1 = 1000: one more power of ten
            d.insert(d.begin(), '1');
            d.pop_back();
            ++decimal.Exponent;
        }
    } else {
        for (; i >= 0 && d[i] == '0'; --i)
            d[i] = '9';
        --d[i];
        if (d[0] == '0') { // 1000 - 1 = 999, finer below the power of ten: 9999 one down
            d.erase(d.begin());
            d.push_back('9');
            --decimal.Exponent;
        }
    }
    return decimal;
}

// The decimal of that many digits that reads back as the value, the nearest if two do; false
// when none does. The nearest of all is printf's rounding; failing that only its neighbour on
// the value's other side can, where the value is a power of two and the doubles below it lie
// closer together than those above.
bool DecimalOfDigits(double value, int digits, TDecimal& found)
{
    TDecimal rounded = Rounded(value, digits);
    const double back = ReadBack(rounded);
    if (back == value) {
        found = rounded;
        return true;
    }
    TDecimal other = Neighbour(rounded, back < value);
    if (ReadBack(other) != value)
        return false;
    found = other;
    return true;
}

// The shortest decimal that reads back as the value: a decimal of n digits that does has one of
// n + 1 digits that does too (a zero more), so the fewest digits are found by halving.
TDecimal ShortestDecimal(double value)
{
    TDecimal best;
    DecimalOfDigits(value, MaxDigits, best);
    int low = 1;
    int high = MaxDigits;
    while (low < high) {
        const int middle = (low + high) / 2;
        TDecimal candidate;
        if (DecimalOfDigits(value, middle, candidate)) {
            best = candidate;
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    while (best.Digits.size() > 1 && best.Digits.back() == '0')
        best.Digits.pop_back();
    return best;
}

std::string Scientific(const TDecimal& decimal)
{
    std::string text = decimal.Digits.substr(0, 1);
    if (decimal.Digits.size() > 1)
        text += "." + decimal.Digits.substr(1);
    const int exponent = std::abs(decimal.Exponent);
    text += decimal.Exponent < 0 ? "e-" : "e+";
    if (exponent < 10)
        text += '0';
    return text + std::to_string(exponent);
}

// The value, a whole number, in all its digits: printf's are exact.
std::string WholeNumber(double value)
{
    const int size = std::snprintf(nullptr, 0, "%.0f", value);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.0f", value);
    text.pop_back();
    return text;
}

std::string Fixed(const TDecimal& decimal, double value)
{
    const int digits = static_cast<int>(decimal.Digits.size());
    // Zeros after the digits would not be the value's own: a whole number is written exactly.
    if (decimal.Exponent >= digits)
        return WholeNumber(value);
    if (decimal.Exponent < 0)
        return "0." + std::string(static_cast<std::size_t>(-decimal.Exponent - 1), '0') + decimal.Digits;
    std::string text = decimal.Digits;
    if (decimal.Exponent + 1 < digits)
        text.insert(static_cast<std::size_t>(decimal.Exponent + 1), 1, '.');
    return text;
}

std::to_chars_result Put(char* first, char* last, std::string_view text)
{
    if (static_cast<std::size_t>(last - first) < text.size())
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc{}};
}

} // namespace

std::to_chars_result ShortestToCharsByPrintf(char* first, char* last, double value, bool fixed)
{
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value))
        return Put(first, last, sign + "nan");
    if (std::isinf(value))
        return Put(first, last, sign + "inf");
    if (value == 0)
        return Put(first, last, sign + "0");
    const double size = std::fabs(value);
    const TDecimal decimal = ShortestDecimal(size);
    const std::string plain = Fixed(decimal, size);
    if (fixed)
        return Put(first, last, sign + plain);
    const std::string scientific = Scientific(decimal);
    return Put(first, last, sign + (plain.size() <= scientific.size() ? plain : scientific));
}

std::to_chars_result ShortestToChars(char* first, char* last, double value)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return ShortestToCharsByPrintf(first, last, value, false);
#endif
}

std::to_chars_result ShortestFixedToChars(char* first, char* last, double value)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, std::chars_format::fixed);
#else
    return ShortestToCharsByPrintf(first, last, value, true);
#endif
}
