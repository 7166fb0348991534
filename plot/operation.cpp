#include "operation.h"

#include <cfloat>
#include <cmath>
#include <iterator>

namespace plot {

namespace {

constexpr core::Operation operations[] = {core::Operation::sum, core::Operation::difference, core::Operation::product,
                                          core::Operation::quotient};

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

void OperationInference::add(double f1, double f2, double f3)
{
    ++count_;
    for (std::size_t k = 0; k < std::size(operations); ++k)
        if (fit_[k] && !fits(operations[k], f1, f2, f3)) fit_[k] = false;
}

std::optional<core::Operation> OperationInference::result() const
{
    if (count_ == 0) return std::nullopt;
    std::optional<core::Operation> found;
    for (std::size_t k = 0; k < std::size(operations); ++k) {
        if (!fit_[k]) continue;
        if (found) return std::nullopt;  // two operations fit: the tables cannot tell
        found = operations[k];
    }
    return found;
}

std::optional<core::Operation> infer_operation(const std::vector<double>& f1, const std::vector<double>& f2,
                                               const std::vector<double>& f3)
{
    const std::size_t n = f3.size();
    if (f1.size() != n || f2.size() != n) return std::nullopt;
    OperationInference inference;
    for (std::size_t i = 0; i < n; ++i) inference.add(f1[i], f2[i], f3[i]);
    return inference.result();
}

}  // namespace plot
