/*
 * Fits a least-squares line to a stream of values, then tests a second stream against it point by
 * point. ValuesLine gathers compensated sums in units of a power of two. FitCheck turns them into
 * a Line once, in its constructor, so the values must all be added before that. The differences
 * from that line feed a second ValuesLine, from which straight() judges their shape.
 */
#include "least_squares.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "format.h"

namespace plot {

namespace {

// Half a unit in the sixth significant digit, and a little more for the rounding of the
// check itself (least_squares.h).
constexpr double u = core::half_unit * (1 + 0x1p-20);

}  // namespace

void ValuesLine::Sum::add(double v)
{
    // What t loses of the smaller operand goes to carry: with sum = 1 and v = 2^-60, t is 1 and
    // carry gains 2^-60.
    const double t = sum + v;
    carry += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
}

void ValuesLine::Sum::scale(int by)
{
    sum = std::ldexp(sum, by);
    carry = std::ldexp(carry, by);
}

void ValuesLine::rescale(int exponent)
{
    const int by = exponent_ - exponent;
    values_.scale(by);
    weighted_.scale(by);
    magnitudes_ = std::ldexp(magnitudes_, by);
    squares_ = std::ldexp(squares_, 2 * by);
    largest_ = std::ldexp(largest_, by);
    exponent_ = exponent;
    factor_ = exponent >= -1023 ? std::ldexp(1.0, -exponent) : 0;
}

void ValuesLine::add(double y)
{
    if (!first_) first_ = y;
    const std::uint64_t i = count_++;
    if (!std::isfinite(y)) {
        ++non_finite_;
        return;
    }
    // A zero is already counted and changes no sum; letting it set the exponent would fix the
    // units at 2^0, too coarse for tiny values after it.
    if (y == 0) return;
    if (!scaled_) {
        int e = 0;
        std::frexp(y, &e);  // |y| < 2^e
        rescale(e);
        scaled_ = true;
    }
    double s = scaled(y);
    // The units only grow: 5 sets 2^3 and is held as 0.625; a following 8 would be 1, so the units
    // become 2^4, the sum 0.3125, and 8 is added as 0.5.
    if (std::fabs(s) >= 1) {
        int e = 0;
        std::frexp(y, &e);
        rescale(e);
        s = scaled(y);
    }
    values_.add(s);
    weighted_.add(static_cast<double>(i) * s);
    magnitudes_ += std::fabs(s);
    squares_ += s * s;
    largest_ = std::max(largest_, std::fabs(s));
}

double ValuesLine::largest() const { return std::ldexp(largest_, exponent_); }

FitCheck::Line::Line(const ValuesLine& v)
    : count(v.count_),
      exponent(v.exponent_),
      factor(exponent >= -1023 && exponent <= 1074 ? std::ldexp(1.0, -exponent) : 0),
      tiny(std::ldexp(4 * DBL_TRUE_MIN, -exponent))
{
    if (count == 0) return;
    const double n = static_cast<double>(count);
    mean = v.values_.value() / n;
    magnitude = v.magnitudes_ / n;
    centre = (n - 1) / 2;
    if (count < 2) return;
    const double s = n * (n * n - 1) / 12;  // Σ (j − c)²
    slope = (v.weighted_.value() - centre * v.values_.value()) / s;
    spread = std::sqrt(v.squares_ / s);
}

double FitCheck::Line::allowance(std::uint64_t k, double v) const
{
    const double from_centre = std::fabs(static_cast<double>(k) - centre);
    return u * (std::fabs(v) + magnitude + from_centre * spread) + tiny;
}

FitCheck::FitCheck(const ValuesLine& values)
    : line_(values),
      finite_(values.finite()),
      checked_(!finite_ || values.largest() == 0 || values.largest() >= 1e-150),
      overflow_(finite_ && values.largest() >= 1e100)
{
}

void FitCheck::add(double printed)
{
    const std::uint64_t k = count_++;
    bool near = !checked_;
    if (!finite_) {
        near = !std::isfinite(printed);
    } else if (!std::isfinite(printed)) {
        near = near || overflow_;
    } else {
        const double v = line_.scaled(printed);
        misses_.add(v - line_.at(k));
        // Scaling can overflow v to infinity, which makes the allowance infinite too; without the
        // isfinite test such a value would pass.
        near = near || (std::isfinite(v) && std::fabs(v - line_.at(k)) <= line_.allowance(k, v));
    }
    // The NaN leaves misses_ non-finite, so straight() answers true.
    if (!finite_ || !std::isfinite(printed)) misses_.add(NAN);
    if (!near && !first_miss_) first_miss_ = k;
}

bool FitCheck::straight() const
{
    // The misses' sum of squares, and what is left of it about their own line.
    if (!misses_.finite() || misses_.count() < 3) return true;
    const Line m(misses_);
    const double n = static_cast<double>(misses_.count());
    const double s = n * (n * n - 1) / 12;
    const double all = misses_.squares_;
    // Misses 1, 2, 3 give all = 14 and along = 6·2 + 1·2 = 14, a straight line; 1, -1, 1 give 3
    // and 1/3, which is not.
    const double along = misses_.values_.value() * m.mean + m.slope * m.slope * s;
    return all - along <= 0.01 * all;
}

}  // namespace plot
