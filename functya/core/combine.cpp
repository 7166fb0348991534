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
    return 0;
}

std::vector<double> combine(Operation op, const std::vector<double>& left,
                            const std::vector<double>& right, ForRanges ranges)
{
    std::vector<double> c(left.size());
    ranges(static_cast<int>(c.size()), [&](int first, int last) {
        for (int i = first; i < last; ++i) c[i] = combine(op, left[i], right[i]);
    });
    return c;
}

}  // namespace core
