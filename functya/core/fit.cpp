/*
 * Gathers four sums in one pass over the table, solves them for slope and intercept, and evaluates
 * the resulting line over index ranges handed out by the caller's runner.
 */
#include "fit.h"

#include "extended.h"
#include "grid.h"

namespace core {

// With the four sums over the N points, each rounded to double after every addition,
//   a = (N*sumXY - sumX*sumY) / (N*sum_Xkv - sumX*sumX),
//   b = (sumY - a*sumX) / N.
Line fit_line(const std::vector<double>& y, double step, double origin)
{
    const int n = static_cast<int>(y.size());
    // With one point the denominator would be x*x - x*x, zero up to rounding.
    if (n == 1) return {0, y[0]};

    double sumX = 0, sumY = 0, sumXY = 0, sum_Xkv = 0;
    for (int i = 0; i < n; ++i) {
        const double Xi = abscissa(i, step, origin);
        sumX = sum_rounded(sumX, Xi);
        sumY = sum_rounded(sumY, y[i]);
        sumXY = sum_of_product_rounded(sumXY, y[i], Xi);
        sum_Xkv = sum_of_product_rounded(sum_Xkv, Xi, Xi);
    }
    const extended N = n;
    const double a =
        to_double((N * sumXY - extended(sumX) * sumY) / (N * sum_Xkv - extended(sumX) * sumX));
    // Uses a as already rounded to double. For y = {1, 3}, step 1, origin 0: a = (6 - 4) / (2 - 1)
    // = 2, b = (4 - 2) / 2 = 1.
    const double b = to_double((extended(sumY) - extended(a) * sumX) / N);
    return {a, b};
}

std::vector<double> line_table(const Line& line, int n, double step, double origin, ForRanges ranges)
{
    std::vector<double> f(n > 0 ? n : 0);
    line_table_into(line, step, origin, f, ranges);
    return f;
}

void line_table_into(const Line& line, double step, double origin, std::vector<double>& f, ForRanges ranges)
{
    // Each value depends on its index alone, so the split into ranges cannot change it.
    ranges(static_cast<int>(f.size()), [&](int first, int last) {
        for (int i = first; i < last; ++i) f[i] = line_value_rounded(line.a, i, step, origin, line.b);
    });
}

}  // namespace core
