#pragma once
// Tabulation of the exercise's two functions on a grid of n points.

#include <vector>

#include "ranges.h"

namespace core {

std::vector<double> tabulate_cube(int n, double step, double start, ForRanges ranges = in_one_range);
std::vector<double> tabulate_square(int n, double step, double start, ForRanges ranges = in_one_range);

// Point i of those tables, as they compute it.
double cube_at(int i, double step, double start);
double square_at(int i, double step, double start);

}  // namespace core
