#pragma once
// The number type in which every formula is evaluated: the x87 extended format,
// 64-bit significand, round to nearest. Results are rounded to double only where
// they are stored, so the digits are those of the x86 floating-point unit everywhere.
// That is the hardware long double where it has this format (x86 with g++, clang or
// MinGW), and a software copy of it elsewhere (MSVC, AArch64) or when
// TABULATE_SOFT_EXTENDED is defined.

#include <cfloat>

#if !defined(TABULATE_SOFT_EXTENDED) && (LDBL_MANT_DIG != 64 || LDBL_MAX_EXP != 16384)
#define TABULATE_SOFT_EXTENDED 1
#endif

#if defined(TABULATE_SOFT_EXTENDED)
#include "extended_in_doubles.h"
#include "soft_extended.h"
#endif

namespace core {

#if defined(TABULATE_SOFT_EXTENDED)
using extended = SoftExtended;
#else
using extended = long double;

inline double to_double(extended x) { return static_cast<double>(x); }
#endif

// to_double(extended(a) + b), the same of a - b and a * b,
// to_double(extended(c) + extended(a) * b), the cube, the fitted line's value and the
// interpolation between two neighbours of resampling: with
// the software type, in double arithmetic where that tells the result
// (extended_in_doubles.h).
#if defined(TABULATE_SOFT_EXTENDED)
inline double sum_rounded(double a, double b)
{
    double r;
    return sum_in_doubles(a, b, r) ? r : to_double(extended(a) + b);
}
inline double difference_rounded(double a, double b)
{
    double r;
    return sum_in_doubles(a, -b, r) ? r : to_double(extended(a) - b);
}
inline double product_rounded(double a, double b)
{
    double r;
    return product_in_doubles(a, b, r) ? r : to_double(extended(a) * b);
}
inline double sum_of_product_rounded(double c, double a, double b)
{
    double r;
    return sum_of_product_in_doubles(c, a, b, r) ? r : to_double(extended(c) + extended(a) * b);
}
inline double cube_rounded(double x)
{
    double r;
    return cube_in_doubles(x, r) ? r : to_double(extended(x) * x * x);
}
inline double line_value_rounded(double a, int i, double step, double origin, double b)
{
    double r;
    return line_value_in_doubles(a, i, step, origin, b, r) ? r
                                                           : to_double(extended(a) * (extended(i) * step + origin) + b);
}
inline double interpolation_rounded(double x, double x0, double x1, double y0, double y1)
{
    double r;
    return interpolation_in_doubles(x, x0, x1, y0, y1, r)
               ? r
               : to_double((extended(x) - x0) * (extended(y1) - y0) / (extended(x1) - x0) + y0);
}
#else
inline double sum_rounded(double a, double b) { return to_double(extended(a) + b); }
inline double difference_rounded(double a, double b) { return to_double(extended(a) - b); }
inline double product_rounded(double a, double b) { return to_double(extended(a) * b); }
inline double sum_of_product_rounded(double c, double a, double b)
{
    return to_double(extended(c) + extended(a) * b);
}
inline double cube_rounded(double x) { return to_double(extended(x) * x * x); }
inline double line_value_rounded(double a, int i, double step, double origin, double b)
{
    return to_double(extended(a) * (extended(i) * step + origin) + b);
}
inline double interpolation_rounded(double x, double x0, double x1, double y0, double y1)
{
    return to_double((extended(x) - x0) * (extended(y1) - y0) / (extended(x1) - x0) + y0);
}
#endif

// x truncated toward zero, for 0 <= x < 2^31 (an index into a table), through the double
// nearest x: it lies within 2^-22 of x, so its truncation is x's or, where x lies just below
// an integer and rounds up to it, one more, which the comparison takes back. The x87's
// own truncation changes its control word twice, which costs more than the rest of a
// resampled point and more or less by where the code lies.
inline long truncate_index(extended x)
{
    long i = static_cast<long>(to_double(x));
    if (extended(i) > x) --i;
    return i;
}

// The neighbour index of resampling, from q = (extended(x) - s) / h: n where q >= n, q
// truncated where 0 < q < n, else 0 (nan too).
inline long node_index(double x, double s, double h, long n)
{
#if defined(TABULATE_SOFT_EXTENDED)
    long i;
    if (node_index_in_doubles(x, s, h, n, i)) return i;
#endif
    const extended q = (extended(x) - s) / h;
    return q >= extended(n) ? n : q > 0 ? truncate_index(q) : 0;
}

}  // namespace core
