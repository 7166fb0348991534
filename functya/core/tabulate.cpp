/*
 * Fills a table by computing each point from its index alone, through the same value_at that
 * serves single-point queries, so both give equal values.
 */
#include "tabulate.h"

#include "extended.h"
#include "grid.h"

namespace core {

namespace {

// As types, so that each is inlined into the loops.
struct Cube {
    double operator()(double x) const { return cube_rounded(x); }
};
struct Square {
    double operator()(double x) const { return product_rounded(x, x); }
};

template <class Power>
double value_at(int i, double step, double start, Power power)
{
    return power(abscissa(i, step, start));
}

template <class Power>
std::vector<double> tabulate(int n, double step, double start, Power power, ForRanges ranges)
{
    // A negative n gives an empty table, as zero does.
    std::vector<double> y(n > 0 ? n : 0);
    // The ranges may run on several threads without a lock, since each writes its own elements;
    // all must finish before this call returns, as the body refers to locals.
    ranges(n, [&](int first, int last) {
        for (int i = first; i < last; ++i) y[i] = value_at(i, step, start, power);
    });
    return y;
}

}  // namespace

std::vector<double> tabulate_cube(int n, double step, double start, ForRanges ranges)
{
    return tabulate(n, step, start, Cube(), ranges);
}

std::vector<double> tabulate_square(int n, double step, double start, ForRanges ranges)
{
    return tabulate(n, step, start, Square(), ranges);
}

double cube_at(int i, double step, double start) { return value_at(i, step, start, Cube()); }

double square_at(int i, double step, double start) { return value_at(i, step, start, Square()); }

}  // namespace core
