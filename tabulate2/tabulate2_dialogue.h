#pragma once

#include "console.h"

namespace tabulate2 {

// The whole dialogue of the second program: interval and step, the tables of x^3 and
// x^2, the menu, and the chosen combination with its resampling and line fit.
void dialogue(edge::Console& con);

}  // namespace tabulate2
