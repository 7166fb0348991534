#pragma once
// The axes of the picture. PLplot is handed every coordinate in an axis's own units,
// the value times 10^-exponent, so that ranges near the ends of a double (whose width
// does not fit in one) stay finite, and the tick labels carry the power of ten
// ("0.2·10⁹"), so that what a reader sees on the axis is the tables' value.

#include <stdexcept>
#include <string>

namespace plot {

// A range of values that no axis can show: not finite, or too narrow for a double to
// tell its ends apart.
struct BadRange : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Axis {
    int exponent = 0;   // labels read mantissa·10^exponent; 0: plain numbers
    double low = 0;     // the range shown, in the axis's units
    double high = 1;
    double tick = 0.2;  // the interval of the labelled ticks, in the axis's units
    int decimals = 1;   // digits after the point in a label's mantissa

    // A table's value in the axis's units: v·10^-exponent.
    double scaled(double v) const;
    // The label of the tick at `at`, in the axis's units: "0.2·10⁹", "-1.5·10³⁰⁸", "25".
    std::string label(double at) const;
};

// The axis that shows the finite values from low to high (low <= high) with a margin
// of `margin` of their width on each side; a single value gets a tenth of itself, at
// least `room`, on each side. Throws BadRange when low or high is not finite, or when
// they differ by too little to be resolved. Ticks are at least `least_tick` apart
// where the labels are plain numbers (1 for point numbers, which have no halves).
Axis axis_for(double low, double high, double margin, double room, double least_tick = 0);

// Whether a double tells a and b apart well enough to draw and label points between
// them: their distance is not below 10^-12 of their magnitude.
bool resolvable(double a, double b);

}  // namespace plot
