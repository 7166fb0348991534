#pragma once
// A software copy of the x87 extended format, for platforms whose long double is
// another one: 64-bit significand with an explicit leading bit, round to nearest even
// after every operation, and x87's infinities, signed zeros and nans. Only what the
// core's formulas use is here: exact construction from double and integers, + - * /,
// comparisons, rounding to double and truncation to an integer.
//
// The exponent is held in an int, wider than x87's 15 bits: formulas of a few
// operations on doubles stay far inside both ranges, so no result differs.

#include <cstdint>

namespace core {

class SoftExtended {
public:
    SoftExtended() = default;
    SoftExtended(double v);
    SoftExtended(int v) : SoftExtended(static_cast<long long>(v)) {}
    SoftExtended(long v) : SoftExtended(static_cast<long long>(v)) {}
    SoftExtended(long long v);

    friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b);
    friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b);

    friend bool operator<(const SoftExtended& a, const SoftExtended& b);
    friend bool operator>(const SoftExtended& a, const SoftExtended& b) { return b < a; }
    friend bool operator<=(const SoftExtended& a, const SoftExtended& b);
    friend bool operator>=(const SoftExtended& a, const SoftExtended& b) { return b <= a; }
    friend bool operator==(const SoftExtended& a, const SoftExtended& b);
    friend bool operator!=(const SoftExtended& a, const SoftExtended& b) { return !(a == b); }

    // Rounds to the nearest double, ties to even, subnormals and overflow included.
    double to_double() const;

private:
    friend struct SoftExtendedEncoding;  // the tests' view of the 80-bit encoding

    enum class Kind : std::uint8_t { zero, finite, infinite, nan };

    SoftExtended(Kind kind, bool negative, int exponent, std::uint64_t sig)
        : kind_(kind), negative_(negative), exp_(exponent), sig_(sig)
    {
    }
    static SoftExtended default_nan();
    static SoftExtended pick_nan(const SoftExtended& a, const SoftExtended& b);
    static SoftExtended round(bool negative, int exponent, std::uint64_t hi, std::uint64_t lo,
                              bool sticky);
    static SoftExtended add(const SoftExtended& a, const SoftExtended& b, bool negate_b);
    // The common paths, for finite nonzero operands.
    static SoftExtended add_finite(const SoftExtended& a, const SoftExtended& b, bool b_negative);
    static SoftExtended multiply_finite(const SoftExtended& a, const SoftExtended& b, bool negative);
    int compare_magnitude(const SoftExtended& b) const;

    // Finite nonzero values are sig * 2^(exp - 63) with bit 63 of sig set; nans keep
    // their significand (quiet bit 62 set) as x87 does.
    Kind kind_ = Kind::zero;
    bool negative_ = false;
    int exp_ = 0;
    std::uint64_t sig_ = 0;
};

inline double to_double(const SoftExtended& x) { return x.to_double(); }

// 64 x 64 -> 128-bit product, high and low halves; the portable form serves MSVC
// targets and compilers without a 128-bit integer.
void multiply_wide(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo);
void multiply_wide_portable(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo);

// floor(r * 2^64 / d) for r < d and d >= 2^63, and the remainder in rest.
std::uint64_t divide_wide(std::uint64_t r, std::uint64_t d, std::uint64_t& rest);
std::uint64_t divide_wide_portable(std::uint64_t r, std::uint64_t d, std::uint64_t& rest);

}  // namespace core
