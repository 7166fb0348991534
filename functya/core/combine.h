#pragma once
// Point-wise arithmetic of two tables on the same grid.

#include <vector>

#include "ranges.h"

namespace core {

enum class Operation { sum, difference, product, quotient };

// Every operation, in the order of the menu.
inline constexpr Operation operations[] = {Operation::sum, Operation::difference, Operation::product,
                                           Operation::quotient};

double combine(Operation op, double left, double right);

// c_i = left_i op right_i for every point of left; right holds at least as many.
std::vector<double> combine(Operation op, const std::vector<double>& left,
                            const std::vector<double>& right, ForRanges ranges = in_one_range);
// The same into left itself, which then holds c: no table of its own to allocate.
void combine_into(Operation op, std::vector<double>& left, const std::vector<double>& right,
                  ForRanges ranges = in_one_range);

}  // namespace core
