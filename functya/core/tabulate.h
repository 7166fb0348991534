#pragma once
// Tabulation of the exercise's two functions on a grid of n points.

#include <vector>

namespace core {

std::vector<double> tabulate_cube(int n, double step, double start);
std::vector<double> tabulate_square(int n, double step, double start);

}  // namespace core
