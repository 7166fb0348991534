#pragma once
// The uniform grid of a tabulated function: point count and abscissas.

namespace core {

// (ending - start) / step + 1, evaluated in extended precision and rounded once.
double count_before_truncation(double start, double ending, double step);

// The point count: the value above truncated toward zero. Below zero (ending - start
// and step of opposite signs) there are no points. Values that are not finite or
// exceed the largest int are refused by the dialogue before they get here; they give
// 0 and the largest int respectively.
int point_count(double amountdouble);

// The most points a table may have: the largest int, or fewer where an array of doubles
// cannot be that long (32-bit platforms).
int max_points();

// Whether a grid with this count may be built: finite, and at most max_count points.
bool count_fits(double amountdouble, int max_count);

// x_i = i * step + start, the product carried unrounded into the sum.
double abscissa(int i, double step, double start);

}  // namespace core
