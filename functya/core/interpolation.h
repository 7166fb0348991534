#pragma once
// Linear resampling of a table onto a grid of another step.

#include <vector>

#include "ranges.h"

namespace core {

// y holds the values on the grid x_i = i * h + s. Returns the values on the grid of
// step h_new over [s, e], each by linear interpolation between the two old nodes
// around it. A point beyond the last old node is extrapolated along the last old
// segment; a one-point table is constant; an empty table gives nan.
std::vector<double> resample(const std::vector<double>& y, double h, double s, double e,
                             double h_new, ForRanges ranges = in_one_range);

// Point i of that table, as resample computes it.
double resampled_at(const std::vector<double>& y, double h, double s, double h_new, int i);

// The same in pieces, for whoever does more with each piece: the count of the
// resampled table, and its points [first, last) into result[first ... last).
int resampled_count(double s, double e, double h_new);
void resample_points(const std::vector<double>& y, double h, double s, double h_new, int first,
                     int last, std::vector<double>& result);

}  // namespace core
