/*
 * Walks the points once, gathering neighbours that fall in one pixel column into a group and
 * remembering up to four positions of it. A group is written out when the column changes, at a
 * non-finite value and at the end, which keeps the result in ascending order.
 */
#include "m4.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

template <class Index>
std::vector<std::size_t> reduce(Index index, const std::vector<double>& y, double x0, double dx, double x_min,
                                double x_max, int columns)
{
    std::vector<std::size_t> drawn;
    const double last_column = std::max(columns, 1) - 1;
    // An empty range gives 0, so every point lands in column 0. For 100 columns over [0, 50] it is
    // 2: x = 12.3 falls in column 24, and x = 50 is clamped from 100 to 99.
    const double per_x = x_max > x_min ? (last_column + 1) / (x_max - x_min) : 0;
    // Column c covers [x_min + c/per_x, x_min + (c + 1)/per_x); the ends, and an x that is
    // not a number, fall in the first and last column.
    const auto column_of = [&](double x) {
        const double c = std::floor((x - x_min) * per_x);
        // Clamped while still a double, because converting one too large for a long is undefined.
        return static_cast<long>(c >= last_column ? last_column : c >= 0 ? c : 0);
    };
    bool in_group = false;
    long column = 0;
    std::size_t first = 0, last = 0, low = 0, high = 0;
    const auto close_group = [&] {
        if (!in_group) return;
        std::size_t four[] = {first, low, high, last};
        // The highest point may precede the lowest, and one point may hold several roles: 4, 6, 5,
        // 6 becomes 4, 5, 6.
        std::sort(four, four + 4);
        drawn.insert(drawn.end(), four, std::unique(four, four + 4));
        in_group = false;
    };
    bool in_break = false;
    for (std::size_t k = 0; k < y.size(); ++k) {
        if (!std::isfinite(y[k])) {
            close_group();
            if (!in_break) drawn.push_back(k);
            in_break = true;
            continue;
        }
        in_break = false;
        const long c = column_of(static_cast<double>(index(k)) * dx + x0);
        if (in_group && c == column) {
            last = k;
            if (y[k] < y[low]) low = k;
            if (y[k] > y[high]) high = k;
            continue;
        }
        close_group();
        in_group = true;
        column = c;
        first = last = low = high = k;
    }
    close_group();
    return drawn;
}

}  // namespace

std::vector<std::size_t> m4(const std::vector<std::uint64_t>& index, const std::vector<double>& y, double x0,
                            double dx, double x_min, double x_max, int columns)
{
    return reduce([&](std::size_t k) { return index[k]; }, y, x0, dx, x_min, x_max, columns);
}

}  // namespace plot
