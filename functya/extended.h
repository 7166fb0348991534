#pragma once
// The number type in which every formula is evaluated: the x87 extended format,
// 64-bit significand, round to nearest. Results are rounded to double only where
// they are stored, so the digits match those of the x87 floating-point unit.

#include <limits>

namespace core {

using extended = long double;

static_assert(std::numeric_limits<extended>::digits == 64 &&
                  std::numeric_limits<extended>::max_exponent == 16384,
              "long double is not the x87 80-bit extended type on this platform, "
              "and no software extended type is available: the counts and digits "
              "would differ from the x87 ones");

}  // namespace core
