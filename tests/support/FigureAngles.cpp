/*
 * Grows a list of angles from one start value by two in-place steps, halving and mirrored
 * appending, so each cycle doubles its length. Both public functions run these steps in the same
 * order; one returns the last list, the other the lists of every cycle joined.
 */
#include "FigureAngles.h"

#include "model/construction/TwoPi.h"

#include <cstddef>

namespace {

// The one vertex's angle at the start: the double nearest pi.
constexpr double FirstAngle = 3.141592653589793;

void ScaleAngles(std::vector<double>& angles)
{
    for (auto& angle : angles)
        angle *= 0.5;
}

void ReflectAngles(std::vector<double>& angles)
{
    const std::size_t count = angles.size();
    angles.reserve(2 * count);
    // Reads only the old half, from its end: {a, b} becomes {a, b, 2pi - b, 2pi - a}.
    for (std::size_t i = 0; i < count; ++i)
        angles.push_back(static_cast<double>(TwoPiExtended - static_cast<long double>(angles[count - 1 - i])));
}

} // namespace

std::vector<double> FigureAngles(int n)
{
    std::vector<double> angles{FirstAngle};
    for (int cycle = 0; cycle < n; ++cycle) {
        ScaleAngles(angles);
        ReflectAngles(angles);
    }
    return angles;
}

std::vector<double> AllFigureAnglesUpTo(int n)
{
    std::vector<double> all;
    std::vector<double> angles{FirstAngle};
    for (int cycle = 0;; ++cycle) {
        all.insert(all.end(), angles.begin(), angles.end());
        // Leaves only on equality, so n must not be negative; n = 0 gives just the first angle.
        if (cycle == n)
            return all;
        ScaleAngles(angles);
        ReflectAngles(angles);
    }
}
