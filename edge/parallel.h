#pragma once
// The spare cores of the machine, for the tables' work: where the platform has threads,
// a few beside the calling one; where it has none (the WebAssembly build), none.

#include "ranges.h"

namespace edge {

// How many threads may work beside the calling one.
int spare_threads();

// core's ForRanges on the spare cores: [0, count) cut into one range for each thread and
// the calling one, which does the first and then waits for the others. A short loop, or
// one without spare cores, runs as one range on the calling thread. An exception thrown
// by the body is thrown here once every range is done.
void in_parallel(int count, const core::RangeBody& body);

}  // namespace edge
