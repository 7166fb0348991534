#pragma once
// The extended type truncated toward zero, the reference the program's faster
// truncate_index and the software type are tested against: the hardware's conversion,
// and the software type's from its 80-bit encoding. The value must lie within the range
// of long long.

#include <cstdint>

#include "soft_extended.h"

namespace core_test {

inline long long truncate(long double x) { return static_cast<long long>(x); }

inline long long truncate(const core::SoftExtended& x)
{
    const int biased = x.sign_exponent() & 0x7FFF;
    const int exponent = biased - 16383;
    if (biased == 0 || exponent < 0) return 0;  // zero, subnormal or below 1
    const std::uint64_t magnitude = exponent >= 63 ? x.significand() : x.significand() >> (63 - exponent);
    return x.sign_exponent() & 0x8000 ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

}  // namespace core_test
