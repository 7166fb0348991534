#pragma once
// How a loop over the points of a table is run: its body over ranges [first, last) that
// cover [0, count) once, in any order and on any threads. The tables' point-wise
// operations take one; whoever calls them chooses it (the dialogues' edge puts the ranges
// on spare cores), and each point's value is the same whichever is chosen.

#include <functional>

namespace core {

using RangeBody = std::function<void(int first, int last)>;
using ForRanges = void (*)(int count, const RangeBody& body);

// The whole loop as one range, on this thread.
inline void in_one_range(int count, const RangeBody& body)
{
    if (count > 0) body(0, count);
}

}  // namespace core
