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
    // Values the same to more than twelve digits are shown less a short decimal near
    // them, the axis's title saying so ("x − 1000000"): offset, and its text.
    double offset = 0;
    std::string offset_text;
    int exponent = 0;   // labels read mantissa·10^exponent; 0: plain numbers
    double low = 0;     // the range shown, in the axis's units
    double high = 1;
    double tick = 0.2;  // the interval of the labelled ticks, in the axis's units
    int decimals = 1;   // digits after the point in a label's mantissa

    // A table's value in the axis's units: (v − offset)·10^-exponent.
    double scaled(double v) const;
    // A distance between values in the axis's units: d·10^-exponent.
    double scaled_width(double d) const;
    // The label of the tick at `at`, in the axis's units: "0.2·10⁹", "-1.5·10³⁰⁸", "25".
    std::string label(double at) const;
    // The power of ten after a mantissa in the axis's units, as the labels write it:
    // "·10⁹", "·10⁻³¹⁰"; "" for plain numbers.
    std::string power() const;
};

// The axis that shows the finite values from low to high (low <= high) with a margin
// of `margin` of their width on each side; a single value gets a tenth of itself, at
// least `room`, on each side; values too close to be resolved (but different) get an
// offset. Throws BadRange when low or high is not finite. Ticks are at least
// `least_tick` apart where the labels are plain numbers (1 for point numbers, which
// have no halves).
Axis axis_for(double low, double high, double margin, double room, double least_tick = 0);

// Whether a double tells a and b apart well enough to draw and label points between
// them: their distance is not below 10^-12 of their magnitude.
bool resolvable(double a, double b);

}  // namespace plot
