#pragma once
// Whether a fitted table is the least-squares line of the values it was fitted to, told
// from the two tables as the files hold them: every value printed with six significant
// digits. The dialogues fit y = a·x + b on a grid x = i·h + s; the same line is a
// straight line in the point number i, so the check needs neither h nor s.

#include <cmath>
#include <cstdint>
#include <optional>

namespace plot {

// The least-squares line in the point number of values told one by one, with what the
// printing of those values may have moved it by. The sums are held in units of a power
// of two of the largest value so far, so that no value's size (up to DBL_MAX, down to
// the subnormals) overflows or loses them.
class ValuesLine {
public:
    // The value of point count().
    void add(double y);
    std::uint64_t count() const { return count_; }
    bool finite() const { return non_finite_ == 0; }
    // The first value; none before it.
    std::optional<double> first() const { return first_; }
    // The largest magnitude of the finite values, 0 for none.
    double largest() const;

private:
    friend class FitCheck;
    struct Sum {  // compensated (Neumaier): the rounding of each addition is summed apart
        double sum = 0, carry = 0;
        void add(double v);
        void scale(int by);
        double value() const { return sum + carry; }
    };
    void rescale(int exponent);
    double scaled(double y) const { return exponent_ >= -1023 ? y * factor_ : std::ldexp(y, -exponent_); }

    std::uint64_t count_ = 0, non_finite_ = 0;
    std::optional<double> first_;
    int exponent_ = 0;     // the sums are in units of 2^exponent_
    double factor_ = 1;    // 2^-exponent_, where a double holds it
    bool scaled_ = false;  // exponent_ set by a nonzero value
    Sum values_, weighted_;  // Σ y_i and Σ i·y_i
    double magnitudes_ = 0;  // Σ |y_i|
    double squares_ = 0;     // Σ y_i², in units of 2^(2·exponent_)
    double largest_ = 0;     // max |y_i|, in units of 2^exponent_
};

// A fitted table checked point by point against the least-squares line of the values
// it was fitted to (the first program's f3, the second program's resampled points).
//
// The bound. A printed value v stands for a number within u·|v| of it, u = 5·10⁻⁶ (half
// a unit in the sixth digit). The least-squares values are linear in the values fitted,
// ŷ = H·y with H_kj = 1/n + (k − c)(j − c)/S, c = (n − 1)/2, S = Σ(j − c)², so errors e_j
// of the values move ŷ_k by at most Σ_j |H_kj|·|e_j| ≤ u·(A + |k − c|·Q), where
// A = Σ|y_j|/n and, by Cauchy–Schwarz, Q = √(Σ y_j² / S). The fitted value itself is
// printed too: u·|ŷ_k| more. A subnormal read back is off by up to half the smallest
// subnormal, a few of which are allowed besides. u is taken larger by 2⁻²⁰ of itself,
// which covers this check's own rounding (compensated sums, at most n·2⁻⁵³ in A and Q).
//
// What it does not cover is the dialogues' own rounding of their sums (each rounded to
// double at every addition). It grows with the number of points and with the start's
// distance from 0 in lengths of the interval, and stays far below the printing's on
// the grids tried (10⁶ points on [123456, 123457], for one).
//
// Values that are not all finite make the dialogues' line nan or infinite at every
// point; so may an overflow of their sums of x·y, which needs values beyond 10¹⁰⁰.
// Where the values all lie below 10⁻¹⁵⁰, the dialogues' sums of x·y and x² fall among
// the subnormal numbers and lose the digits the check needs: there it is not made.
class FitCheck {
public:
    explicit FitCheck(const ValuesLine& values);
    // The fitted table's value of point count().
    void add(double printed);
    std::uint64_t count() const { return count_; }
    // Whether every point added lies on the line within the bound.
    bool fits() const { return !first_miss_; }
    // The first point that does not.
    std::optional<std::uint64_t> first_miss() const { return first_miss_; }
    // Where it does not fit: whether the fitted table is a straight line all the same
    // (another one), or its points lie on none, for the note. Told by how much of the
    // misses a line explains.
    bool straight() const;

    // The least-squares line of some values, in units of 2^exponent.
    struct Line {
        explicit Line(const ValuesLine& v);
        double at(std::uint64_t k) const { return mean + slope * (static_cast<double>(k) - centre); }
        // What printing may move the line's value at k by, with a fitted value v there.
        double allowance(std::uint64_t k, double v) const;
        // A value in the line's units: v * 2^-exponent.
        double scaled(double v) const { return factor ? v * factor : std::ldexp(v, -exponent); }
        std::uint64_t count;
        int exponent;
        double factor;  // 2^-exponent where a double holds it, else 0
        double tiny;    // the few smallest subnormals the allowance adds, in the line's units
        double mean = 0, slope = 0, centre = 0, magnitude = 0, spread = 0;
    };

private:
    Line line_;
    bool finite_;
    bool checked_;           // the dialogues' sums keep the digits the check needs
    bool overflow_ = false;  // the dialogues' sums may have overflowed
    std::uint64_t count_ = 0;
    std::optional<std::uint64_t> first_miss_;
    ValuesLine misses_;  // the fitted table less the values' line
};

}  // namespace plot
