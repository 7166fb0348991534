#include "axis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "read_number.h"

namespace plot {

namespace {

// v·10^k for every k between a double's extreme exponents: 10^k is applied in two
// halves, each a finite normal double (10^-320 alone is not), so that neither overflows.
double times_power_of_ten(double v, int k)
{
    const int half = k / 2;
    return v * std::pow(10.0, half) * std::pow(10.0, k - half);
}

// The exponent in superscript digits: "⁻¹⁰".
std::string superscript(int k)
{
    static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string s = k < 0 ? "⁻" : "";
    const std::string decimal = std::to_string(k < 0 ? -k : k);
    for (char c : decimal) s += digits[c - '0'];
    return s;
}

}  // namespace

double Axis::scaled(double v) const { return times_power_of_ten(v - offset, -exponent); }

double Axis::scaled_width(double d) const { return times_power_of_ten(d, -exponent); }

std::string Axis::label(double at) const
{
    const long long n = std::llround(at / tick);
    if (n == 0) return "0";
    char mantissa[64];
    std::snprintf(mantissa, sizeof mantissa, "%.*f", decimals, static_cast<double>(n) * tick);
    return mantissa + power();
}

std::string Axis::power() const { return exponent == 0 ? "" : "·10" + superscript(exponent); }

bool resolvable(double a, double b)
{
    return std::fabs(b - a) >= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

Axis axis_for(double low, double high, double margin, double room, double least_tick)
{
    if (!std::isfinite(low) || !std::isfinite(high)) throw BadRange("значения не конечны");
    if (low == high) {
        // Room around a single value, within the doubles.
        const double around = std::max(room, std::fabs(low) * 0.1);
        return axis_for(std::max(-DBL_MAX, low - around), std::min(DBL_MAX, high + around), 0, room, least_tick);
    }
    if (!resolvable(low, high)) {
        // The offset: the shortest decimal within the width of low (its integer digits
        // all written, where it has fewer than 17), so that the values less it are exact
        // (they are within a factor of two of it) and show every digit that differs.
        const int integer_digits = static_cast<int>(std::floor(std::log10(std::fabs(low)))) + 1;
        char text[64];
        double offset = low;
        for (int digits = integer_digits <= 17 ? std::max(integer_digits, 1) : 1; digits <= 17; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, low);
            if (core::read_number(text, offset) && std::fabs(offset - low) <= high - low) break;
        }
        Axis a = axis_for(low - offset, high - offset, margin, room, least_tick);
        a.offset = offset;
        a.offset_text = text;
        return a;
    }
    Axis a;
    // Plain numbers from 0.001 to 99999, a power of ten beside the mantissas elsewhere.
    const double magnitude = std::max(std::fabs(low), std::fabs(high));
    const int k = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
    a.exponent = k >= -3 && k <= 4 ? 0 : k;
    // In the axis's units every value is below 10 in magnitude (below 100 000 when
    // plain), so that no width overflows.
    const double l = a.scaled(low), h = a.scaled(high);
    if (!resolvable(l, h)) throw BadRange("значения слишком близки, чтобы их различить");
    a.low = l - (h - l) * margin;
    a.high = h + (h - l) * margin;
    // Labelled ticks 1, 2 or 5 times a power of ten apart, some 4 to 8 of them.
    const double raw = (a.high - a.low) / 8;
    const int p = static_cast<int>(std::floor(std::log10(raw)));
    const double f = raw / std::pow(10.0, p);
    const int nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10;
    const int q = nice == 10 ? p + 1 : p;
    a.tick = (nice == 10 ? 1 : nice) * std::pow(10.0, q);
    a.decimals = std::max(0, -q);
    if (a.exponent == 0 && a.tick < least_tick) {
        a.tick = least_tick;
        a.decimals = 0;
    }
    return a;
}

}  // namespace plot
