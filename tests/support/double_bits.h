#pragma once
// A double's 64 bits, and the double of 64 bits, for tests that compare results to the bit.

#include <cstdint>
#include <cstring>

namespace double_bits {

inline std::uint64_t bits(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double from_bits(std::uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

}  // namespace double_bits
