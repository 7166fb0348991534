#include "tabulate.h"

#include "extended.h"
#include "grid.h"

namespace core {

namespace {

template <class Power>
std::vector<double> tabulate(int n, double step, double start, Power power)
{
    std::vector<double> y(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) y[i] = power(abscissa(i, step, start));
    return y;
}

}  // namespace

std::vector<double> tabulate_cube(int n, double step, double start)
{
    return tabulate(n, step, start, [](double x) { return cube_rounded(x); });
}

std::vector<double> tabulate_square(int n, double step, double start)
{
    return tabulate(n, step, start, [](double x) { return product_rounded(x, x); });
}

}  // namespace core
