#include "operation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "format.h"

namespace plot {

namespace {

// A printed value v stands for a number within u·|v| of it.
constexpr double u = core::half_unit;

// How far off, relative to it, a printed v read back may be from the value printed: a
// subnormal is read back to the nearest of its few bits.
double read_back(double v) { return v == 0 ? 0 : DBL_TRUE_MIN / std::fabs(v); }

// Whether c = a ∘ b, computed from the printed a and b, may print as f: the error of a
// and b carries over as u(|a| + |b|) into a sum or a difference and as about 2u|c| into a
// product or a quotient; f itself is off by u|f|. A nan agrees only with a nan; an
// infinity with the same infinity, or with a value that only the rounding of a and b
// takes past the largest double.
bool agrees(core::Operation op, double a, double b, double f)
{
    const double c = core::combine(op, a, b);
    if (std::isnan(c) || std::isnan(f)) return std::isnan(c) && std::isnan(f);
    const bool sum = op == core::Operation::sum || op == core::Operation::difference;
    const double relative = sum ? 2 * u : 3 * u + read_back(a) + read_back(b);
    if (std::isinf(c) || std::isinf(f)) {
        const double finite = std::isinf(c) ? f : c;
        return c == f || (!std::isinf(finite) && std::signbit(c) == std::signbit(f) &&
                          std::fabs(finite) * (1 + relative) >= DBL_MAX);
    }
    const double carried = sum ? u * (std::fabs(a) + std::fabs(b)) : relative * std::fabs(c);
    return std::fabs(c - f) <= carried + u * std::fabs(f) + DBL_MIN;
}

}  // namespace

void OperationInference::add(double f1, double f2, double f3)
{
    const std::uint64_t i = count_++;
    bool any = false;
    for (std::size_t k = 0; k < std::size(core::operations); ++k) {
        if (!agrees(core::operations[k], f1, f2, f3)) {
            fit_[k] = false;
            ++misses_[k];
        }
        any = any || fit_[k];
    }
    if (!any && !no_fit_at_) no_fit_at_ = i;
}

std::uint64_t OperationInference::fewest_misses() const
{
    std::uint64_t fewest = count_;
    for (std::uint64_t m : misses_) fewest = std::min(fewest, m);
    return fewest;
}

std::optional<core::Operation> OperationInference::result() const
{
    if (count_ == 0) return std::nullopt;
    std::optional<core::Operation> found;
    for (std::size_t k = 0; k < std::size(core::operations); ++k) {
        if (!fit_[k]) continue;
        if (found) return std::nullopt;  // two operations fit: the tables cannot tell
        found = core::operations[k];
    }
    return found;
}

}  // namespace plot
