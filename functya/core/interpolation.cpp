#include "interpolation.h"

#include <cmath>
#include <limits>

#include "extended.h"
#include "grid.h"

namespace core {

namespace {

// Value at x of the table y (n >= 2) on its old grid.
//   i0 = trunc((x - s) / h),  x0 = i0 * h + s,  x1 = h + x0,
//   y(x) = (x - x0) * (y[i1] - y[i0]) / (x1 - x0) + y[i0]
// A point on a node (x = x0) takes the node's value, also where a neighbour is nan or
// infinite. So does a point on the next node, x = x(i0 + 1), whose quotient fell just
// short of it, where the formula gives nan or an infinity; every finite result stands
// as computed. Past the last node i0 is held to
// the last segment, so that nothing past the table is read.
double interpolate(const std::vector<double>& y, double h, double s, double x)
{
    const long n = static_cast<long>(y.size());
    const extended q = (extended(x) - s) / h;
    long i0 = q >= extended(n) ? n : q > 0 ? truncate_index(q) : 0;
    // The node x_i of the grid; i is at most n, which a table keeps within int.
    const auto node = [&](long i) { return abscissa(static_cast<int>(i), h, s); };
    double x0 = 0;
    if (i0 < n) {
        x0 = node(i0);
        if (x == x0) return y[i0];
    }
    if (i0 > n - 2) {
        i0 = n - 2;
        x0 = node(i0);
    }
    const double x1 = sum_rounded(h, x0);
    const double v = to_double((extended(x) - x0) * (extended(y[i0 + 1]) - y[i0]) /
                                   (extended(x1) - x0) + y[i0]);
    if (!std::isfinite(v) && x == node(i0 + 1)) return y[i0 + 1];
    return v;
}

}  // namespace

double resampled_at(const std::vector<double>& y, double h, double s, double h_new, int i)
{
    if (y.empty()) return std::numeric_limits<double>::quiet_NaN();
    if (y.size() == 1) return y[0];
    return interpolate(y, h, s, abscissa(i, h_new, s));
}

int resampled_count(double s, double e, double h_new)
{
    return point_count(count_before_truncation(s, e, h_new));
}

void resample_points(const std::vector<double>& y, double h, double s, double h_new, int first,
                     int last, std::vector<double>& result)
{
    for (int i = first; i < last; ++i) result[i] = resampled_at(y, h, s, h_new, i);
}

std::vector<double> resample(const std::vector<double>& y, double h, double s, double e,
                             double h_new, ForRanges ranges)
{
    std::vector<double> result(resampled_count(s, e, h_new));
    ranges(static_cast<int>(result.size()),
           [&](int first, int last) { resample_points(y, h, s, h_new, first, last, result); });
    return result;
}

}  // namespace core
