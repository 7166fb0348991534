#include "tabulate.h"

#include "extended.h"
#include "grid.h"

namespace core {

namespace {

template <class Power>
std::vector<double> tabulate(int n, double step, double start, Power power, ForRanges ranges)
{
    std::vector<double> y(n > 0 ? n : 0);
    ranges(n, [&](int first, int last) {
        for (int i = first; i < last; ++i)
            y[i] = to_double(power(extended(abscissa(i, step, start))));
    });
    return y;
}

}  // namespace

std::vector<double> tabulate_cube(int n, double step, double start, ForRanges ranges)
{
    return tabulate(n, step, start, [](extended x) { return x * x * x; }, ranges);
}

std::vector<double> tabulate_square(int n, double step, double start, ForRanges ranges)
{
    return tabulate(n, step, start, [](extended x) { return x * x; }, ranges);
}

}  // namespace core
