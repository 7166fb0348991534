#include "operation.h"

#include <cfloat>
#include <cmath>

namespace plot {

namespace {

// A printed value v stands for a number within u·|v| of it: half a unit in the sixth
// significant digit.
constexpr double u = 5e-6;

// Whether c = a ∘ b, computed from the printed a and b, may print as f: the error of a
// and b carries over as u(|a| + |b|) into a sum or a difference and as about 2u|c| into a
// product or a quotient; f itself is off by u|f|. Non-finite values agree only with the
// same non-finite value.
bool fits(core::Operation op, double a, double b, double f)
{
    const double c = core::combine(op, a, b);
    if (std::isnan(c) || std::isnan(f)) return std::isnan(c) && std::isnan(f);
    if (std::isinf(c) || std::isinf(f)) return c == f;
    const double carried = op == core::Operation::sum || op == core::Operation::difference
                               ? u * (std::fabs(a) + std::fabs(b))
                               : 3 * u * std::fabs(c);
    return std::fabs(c - f) <= carried + u * std::fabs(f) + DBL_MIN;
}

}  // namespace

std::optional<core::Operation> infer_operation(const std::vector<double>& f1, const std::vector<double>& f2,
                                         const std::vector<double>& f3)
{
    const std::size_t n = f3.size();
    if (n == 0 || f1.size() != n || f2.size() != n) return std::nullopt;
    std::optional<core::Operation> found;
    for (core::Operation op : {core::Operation::sum, core::Operation::difference, core::Operation::product, core::Operation::quotient}) {
        std::size_t i = 0;
        while (i < n && fits(op, f1[i], f2[i], f3[i])) ++i;
        if (i < n) continue;
        if (found) return std::nullopt;  // two operations fit: the tables cannot tell
        found = op;
    }
    return found;
}

}  // namespace plot
