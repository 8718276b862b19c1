#include "TPlotEvaluator.h"

#include <cmath>
#include <optional>

namespace {

constexpr double HalfPi = 1.5707963267948966;

// Error bounds, relative to the semi-axis s, against the exact cos(2pi_ext - a) * s:
// the double path errs by at most 2^-51 (sin and cos of a double within 1 ulp, 2^-53; the
// product's rounding, 2^-53; the constant's distance from 2pi, below 2^-62), the extended
// reference by at most 2^-59 (its subtraction, cosine and product each within 2^-62). A margin
// of 2^-40 is over a thousand times their sum, and products that close to a half are rare.
constexpr double MarginPerUnitSemiAxis = 0x1p-40;

// Quarter-turn boundaries computed in double lie within 1e-15 of the true ones for the angles
// certified (|a| up to MaxCertifiedAngle); an angle this close to one is not certified.
constexpr double QuarterGap = 0x1p-30;
constexpr double MaxCertifiedAngle = 1024;

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 in magnitude to an integer, halves
// to even, in the default rounding mode; much cheaper than a call to nearbyint.
constexpr double RoundingShift = 0x1.8p52;
constexpr double LargestShiftable = 0x1p51;

double NearestInteger(double value)
{
    if (!(std::fabs(value) < LargestShiftable))
        return std::nearbyint(value);
    const double shifted = value + RoundingShift;
    return shifted - RoundingShift;
}

// The nearest integer to the product, when the product lies at least margin away from every
// half; otherwise the double evaluation cannot decide it.
std::optional<double> DecidedRounding(double product, double margin)
{
    const double nearest = NearestInteger(product);
    const double distanceToHalf = 0.5 - std::fabs(product - nearest);
    if (distanceToHalf > margin)
        return nearest;
    return std::nullopt;
}

std::optional<std::int64_t> StrictQuarter(double angle)
{
    if (!(angle >= 0 && angle <= MaxCertifiedAngle))
        return std::nullopt;
    // Truncation is the floor here: the angle is not negative.
    const double quarter = static_cast<double>(static_cast<std::int64_t>(angle / HalfPi));
    const bool clearOfStart = angle - quarter * HalfPi > QuarterGap;
    const bool clearOfEnd = (quarter + 1) * HalfPi - angle > QuarterGap;
    if (!clearOfStart || !clearOfEnd)
        return std::nullopt;
    return static_cast<std::int64_t>(quarter);
}

} // namespace

namespace {

struct TOffset {
    long double X;
    long double Y;
};

// The point's offset from the centre before any rounding, every operation in extended precision.
TOffset ExtendedOffset(double angle, const TEllipse& ellipse)
{
    const long double t = TwoPiExtended - static_cast<long double>(angle);
    return {std::cos(t) * static_cast<long double>(ellipse.SemiAxisX),
            std::sin(t) * static_cast<long double>(ellipse.SemiAxisY)};
}

} // namespace

TPoint ReferencePlotPosition(double angle, const TEllipse& ellipse)
{
    const TOffset offset = ExtendedOffset(angle, ellipse);
    // rint rounds halves to the even neighbour in the default rounding mode.
    return {ellipse.CenterX + static_cast<std::int32_t>(std::rint(offset.X)),
            ellipse.CenterY + static_cast<std::int32_t>(std::rint(offset.Y))};
}

TRealPoint ExactPlotPosition(double angle, const TEllipse& ellipse)
{
    const TOffset offset = ExtendedOffset(angle, ellipse);
    return {static_cast<double>(ellipse.CenterX + offset.X), static_cast<double>(ellipse.CenterY + offset.Y)};
}

TPlotEvaluator::TPlotEvaluator(const TEllipse& ellipse)
    : Ellipse(ellipse), MarginX(std::fabs(ellipse.SemiAxisX) * MarginPerUnitSemiAxis),
      MarginY(std::fabs(ellipse.SemiAxisY) * MarginPerUnitSemiAxis)
{
}

TPlotEvaluator::TResult TPlotEvaluator::Evaluate(double angle) const
{
    return Evaluate(angle, std::cos(angle), std::sin(angle));
}

TPlotEvaluator::TResult TPlotEvaluator::Evaluate(double angle, double cosAngle, double sinAngle) const
{
    // cos(2pi - a) = cos a and sin(2pi - a) = -sin a; the constant's error is in the bound.
    const auto x = DecidedRounding(cosAngle * Ellipse.SemiAxisX, MarginX);
    const auto y = DecidedRounding(-sinAngle * Ellipse.SemiAxisY, MarginY);
    if (!x || !y)
        return {ReferencePlotPosition(angle, Ellipse), false, 0};
    const TPoint point{Ellipse.CenterX + static_cast<std::int32_t>(*x), Ellipse.CenterY + static_cast<std::int32_t>(*y)};
    const auto quarter = StrictQuarter(angle);
    return {point, quarter.has_value(), quarter.value_or(0)};
}
