#pragma once
// Reduction of a long series to the points that change its picture (the M4 method).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plot {

// The positions, in order, of the points to draw, of the points (index[k], y[k]) with
// increasing indices, when point i lies at x = i·dx + x0 and [x_min, x_max] spans
// `columns` pixel columns: in each column its first, last, lowest and highest point, so
// that the line drawn through them covers the same pixels as the line through all
// points. A non-finite value breaks the line; the first of each run of them is given
// where the break is.
std::vector<std::size_t> m4(const std::vector<std::uint64_t>& index, const std::vector<double>& y, double x0,
                            double dx, double x_min, double x_max, int columns);

}  // namespace plot
