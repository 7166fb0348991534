#pragma once
// The point-wise operation that made f3 from F1 and F2.

#include <cstdint>
#include <optional>
#include <vector>

#include "combine.h"

namespace plot {

// The operation with f3[i] = f1[i] ∘ f2[i] at every point, within the six digits the
// tables are printed with, when exactly one operation fits; none when no operation or
// more than one fits (tables of zeros), or the tables differ in length or are empty.
std::optional<core::Operation> infer_operation(const std::vector<double>& f1, const std::vector<double>& f2,
                                               const std::vector<double>& f3);

// The same, told the points one by one, so that the tables need not be kept.
class OperationInference {
public:
    void add(double f1, double f2, double f3);
    // The one operation that fits every point added; none before the first point.
    std::optional<core::Operation> result() const;

private:
    bool fit_[4] = {true, true, true, true};  // sum, difference, product, quotient
    std::uint64_t count_ = 0;
};

}  // namespace plot
