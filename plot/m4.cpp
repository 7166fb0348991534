#include "m4.h"

#include <algorithm>
#include <cmath>

namespace plot {

std::vector<std::size_t> m4(const std::vector<double>& y, double x0, double dx, double x_min,
                            double x_max, int columns)
{
    std::vector<std::size_t> kept;
    const double last_column = std::max(columns, 1) - 1;
    const double per_x = x_max > x_min ? (last_column + 1) / (x_max - x_min) : 0;
    bool in_group = false;
    long column = 0;
    std::size_t first = 0, last = 0, low = 0, high = 0;
    const auto close_group = [&] {
        if (!in_group) return;
        std::size_t four[] = {first, low, high, last};
        std::sort(four, four + 4);
        kept.insert(kept.end(), four, std::unique(four, four + 4));
        in_group = false;
    };
    bool in_break = false;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (!std::isfinite(y[i])) {
            close_group();
            if (!in_break) kept.push_back(i);
            in_break = true;
            continue;
        }
        in_break = false;
        // Column c covers [x_min + c/per_x, x_min + (c + 1)/per_x); the ends fall in the
        // first and last column.
        const double x = static_cast<double>(i) * dx + x0;
        const long c = static_cast<long>(std::clamp(std::floor((x - x_min) * per_x), 0.0, last_column));
        if (in_group && c == column) {
            last = i;
            if (y[i] < y[low]) low = i;
            if (y[i] > y[high]) high = i;
            continue;
        }
        close_group();
        in_group = true;
        column = c;
        first = last = low = high = i;
    }
    close_group();
    return kept;
}

}  // namespace plot
