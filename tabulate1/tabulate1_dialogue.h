#pragma once

#include "console.h"

namespace tabulate1 {

// The whole dialogue of the first program: interval and two steps, the tables of x^3 and
// of x^2 resampled onto the first grid, the menu, the combination and its line fit.
void dialogue(edge::Console& con);

}  // namespace tabulate1
