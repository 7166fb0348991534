/*
 * Combines two doubles, or two tables point by point, with each result rounded to double as from
 * the extended format; both table forms share one loop, which the caller's ranges divides up.
 */
#include "combine.h"

#include "extended.h"

namespace core {

double combine(Operation op, double left, double right)
{
    switch (op) {
    case Operation::sum: return sum_rounded(left, right);
    case Operation::difference: return difference_rounded(left, right);
    case Operation::product: return product_rounded(left, right);
    case Operation::quotient: return to_double(extended(left) / right);
    }
    // Reached only by a value that is none of the enumerators.
    return 0;
}

namespace {

// c may be left itself: each point is read before it is written.
void combine(Operation op, const std::vector<double>& left, const std::vector<double>& right,
             std::vector<double>& c, ForRanges ranges)
{
    // The ranges may run on different threads: point i reads and writes index i alone, so disjoint
    // ranges share no element, even when c is left.
    ranges(static_cast<int>(c.size()), [&](int first, int last) {
        for (int i = first; i < last; ++i) c[i] = combine(op, left[i], right[i]);
    });
}

}  // namespace

std::vector<double> combine(Operation op, const std::vector<double>& left,
                            const std::vector<double>& right, ForRanges ranges)
{
    std::vector<double> c(left.size());
    combine(op, left, right, c, ranges);
    return c;
}

void combine_into(Operation op, std::vector<double>& left, const std::vector<double>& right,
                  ForRanges ranges)
{
    combine(op, left, right, left, ranges);
}

}  // namespace core
