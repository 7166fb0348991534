#pragma once
// The point-wise operation that made f3 from F1 and F2.

#include <cstdint>
#include <optional>

#include "combine.h"

namespace plot {

// The operation with f3[i] = f1[i] ∘ f2[i] at every point, within the six digits the
// tables are printed with, told the points one by one, so that the tables need not be
// held in memory: found when exactly one operation fits; none when no operation or more
// than one fits (tables of zeros), or before the first point.
class OperationInference {
public:
    void add(double f1, double f2, double f3);
    // The one operation that fits every point added; none before the first point.
    std::optional<core::Operation> result() const;
    // Whether the operation fits every point added (any does before the first point).
    bool fits(core::Operation op) const { return fit_[static_cast<int>(op)]; }
    bool any() const { return !no_fit_at_; }
    // The first point at which no operation fits any more.
    std::optional<std::uint64_t> no_fit_at() const { return no_fit_at_; }
    // The fewest points at which one operation does not fit, and how many were added: a
    // few of many is a table changed there, most of them another run's.
    std::uint64_t fewest_misses() const;
    std::uint64_t count() const { return count_; }

private:
    bool fit_[4] = {true, true, true, true};  // in the order of core::operations
    std::uint64_t misses_[4] = {0, 0, 0, 0};
    std::uint64_t count_ = 0;
    std::optional<std::uint64_t> no_fit_at_;
};

}  // namespace plot
