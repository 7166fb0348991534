/*
 * Converts grid bounds to a point count and indices to abscissas, each computed directly from its
 * index so rounding errors don't accumulate.
 */
#include "grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "extended.h"

namespace core {

double count_before_truncation(double start, double ending, double step)
{
    return to_double((extended(ending) - start) / step + 1);
}

int point_count(double amountdouble)
{
    // The negated test also catches nan.
    if (!(amountdouble >= 0)) return 0;
    if (amountdouble >= 2147483648.0) return INT_MAX;
    return static_cast<int>(amountdouble);
}

int max_points()
{
    return static_cast<int>(std::min<std::size_t>(INT_MAX, std::vector<double>().max_size()));
}

bool count_fits(double amountdouble, int max_count)
{
    // The fraction gets truncated later: max_count 10 admits 10.9. Adding in double avoids
    // overflow at INT_MAX.
    return std::isfinite(amountdouble) && amountdouble < double(max_count) + 1;
}

double abscissa(int i, double step, double start)
{
    return sum_of_product_rounded(start, i, step);
}

}  // namespace core
