#pragma once
// Least-squares straight line y = a*x + b through a table.

#include <vector>

#include "ranges.h"

namespace core {

struct Line {
    double a;
    double b;
};

// Fits y, given on the grid x_i = i * step + origin. One point is fitted by the
// horizontal line through it; an empty table gives a = b = nan.
Line fit_line(const std::vector<double>& y, double step, double origin);

// The line's values a * (i * step + origin) + b at n points.
std::vector<double> line_table(const Line& line, int n, double step, double origin,
                               ForRanges ranges = in_one_range);
// The same at the points of f, written over its values.
void line_table_into(const Line& line, double step, double origin, std::vector<double>& f,
                     ForRanges ranges = in_one_range);

}  // namespace core
