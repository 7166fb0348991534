#include "plot/operation.h"

#include <cfloat>
#include <cmath>

namespace plot {

namespace {

// A printed value v stands for a number within u·|v| of it: half a unit in the sixth
// significant digit.
constexpr double u = 5e-6;

double combine(Operation op, double a, double b)
{
    switch (op) {
    case Operation::sum: return a + b;
    case Operation::difference: return a - b;
    case Operation::product: return a * b;
    case Operation::quotient: return a / b;
    }
    return NAN;
}

// Whether c = a ∘ b, computed from the printed a and b, may print as f: the error of a
// and b carries over as u(|a| + |b|) into a sum or a difference and as about 2u|c| into a
// product or a quotient; f itself is off by u|f|. Non-finite values agree only with the
// same non-finite value.
bool fits(Operation op, double a, double b, double f)
{
    const double c = combine(op, a, b);
    if (std::isnan(c) || std::isnan(f)) return std::isnan(c) && std::isnan(f);
    if (std::isinf(c) || std::isinf(f)) return c == f;
    const double carried = op == Operation::sum || op == Operation::difference
                               ? u * (std::fabs(a) + std::fabs(b))
                               : 3 * u * std::fabs(c);
    return std::fabs(c - f) <= carried + u * std::fabs(f) + DBL_MIN;
}

}  // namespace

std::optional<Operation> infer_operation(const std::vector<double>& f1, const std::vector<double>& f2,
                                         const std::vector<double>& f3)
{
    const std::size_t n = f3.size();
    if (n == 0 || f1.size() != n || f2.size() != n) return std::nullopt;
    std::optional<Operation> found;
    for (Operation op : {Operation::sum, Operation::difference, Operation::product, Operation::quotient}) {
        std::size_t i = 0;
        while (i < n && fits(op, f1[i], f2[i], f3[i])) ++i;
        if (i < n) continue;
        if (found) return std::nullopt;  // two operations fit: the tables cannot tell
        found = op;
    }
    return found;
}

}  // namespace plot
