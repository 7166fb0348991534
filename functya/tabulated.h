#pragma once
// What the two programs' variants of the class share: the console their tables go to,
// the grid and its point count, the values, and the four point-wise operators, each the
// variant's combine with its operation (which prints and stores as that program does,
// and returns what the operator returns).

#include <vector>

#include "combine.h"
#include "console.h"
#include "grid.h"

namespace tabulated {

template <class Variant>
class Function {
public:
    auto operator+(const Variant& F) { return variant().combine(core::Operation::sum, F); }
    auto operator-(const Variant& F) { return variant().combine(core::Operation::difference, F); }
    auto operator*(const Variant& F) { return variant().combine(core::Operation::product, F); }
    auto operator/(const Variant& F) { return variant().combine(core::Operation::quotient, F); }

    int amount;

protected:
    // Stores the grid and computes the point count: (ending - start) / step + 1,
    // truncated toward zero.
    Function(edge::Console& con, double _start, double _ending, double _step)
        : con(&con), start(_start), ending(_ending), step(_step)
    {
        amountdouble = core::count_before_truncation(start, ending, step);
        amount = core::point_count(amountdouble);
    }

    edge::Console* con;
    std::vector<double> mass;
    double start;
    double ending;
    double step;
    double amountdouble;

private:
    Variant& variant() { return static_cast<Variant&>(*this); }
};

// The length of a table, as the table writers count lines.
inline int size_of(const std::vector<double>& values) { return static_cast<int>(values.size()); }

}  // namespace tabulated
