#pragma once
// What the two programs' variants of the class share: the console their tables go to,
// the grid and its point count, and the values.

#include <vector>

#include "console.h"

namespace tabulated {

class Function {
public:
    int amount;

protected:
    // Stores the grid and computes the point count: (ending - start) / step + 1,
    // truncated toward zero.
    Function(edge::Console& con, double _start, double _ending, double _step);

    edge::Console* con;
    std::vector<double> mass;
    double start;
    double ending;
    double step;
    double amountdouble;
};

// The length of a table, as the table writers count lines.
inline int size_of(const std::vector<double>& values) { return static_cast<int>(values.size()); }

}  // namespace tabulated
