#pragma once
// The extended type truncated toward zero, the reference the program's faster
// truncate_index and the software type are tested against: the hardware's conversion,
// and the software type's from its 80-bit encoding. The value must lie within the range
// of long long.

#include <cstdint>

#include "soft_extended.h"
#include "soft_extended_encoding.h"

namespace core_test {

inline long long truncate(long double x) { return static_cast<long long>(x); }

inline long long truncate(const core::SoftExtended& x)
{
    using Encoding = core::SoftExtendedEncoding;
    const std::uint16_t sign_exponent = Encoding::sign_exponent(x);
    const int biased = sign_exponent & 0x7FFF;
    const int exponent = biased - 16383;
    if (biased == 0 || exponent < 0) return 0;  // zero, subnormal or below 1
    const std::uint64_t magnitude = exponent >= 63 ? Encoding::significand(x) : Encoding::significand(x) >> (63 - exponent);
    return sign_exponent & 0x8000 ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

}  // namespace core_test
