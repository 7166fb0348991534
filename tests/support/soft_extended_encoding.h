#pragma once
// The software extended type's 80-bit encoding, which the tests compare bit for bit
// with the hardware's: sign and biased exponent, and the significand with its explicit
// leading bit.

#include <cstdint>

#include "soft_extended.h"

namespace core {

struct SoftExtendedEncoding {
    static std::uint16_t sign_exponent(const SoftExtended& x)
    {
        using Kind = SoftExtended::Kind;
        const int biased = x.kind_ == Kind::zero ? 0 : x.kind_ == Kind::finite ? x.exp_ + 16383 : 0x7FFF;
        return static_cast<std::uint16_t>((x.negative_ ? 0x8000 : 0) | (biased & 0x7FFF));
    }
    static std::uint64_t significand(const SoftExtended& x) { return x.sig_; }
};

}  // namespace core
