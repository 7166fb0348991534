#include "soft_extended.h"

#include <cstring>

// A 128-bit integer where the compiler has one and the runtime divides it: the MSVC
// runtime lacks __udivti3, which clang-cl would call, so MSVC targets take the
// portable forms below. So does WebAssembly, whose 128-bit products and quotients are
// calls of the runtime (__multi3, __udivti3), slower there than the forms in 64 bits.
#if defined(__SIZEOF_INT128__) && !defined(_MSC_VER) && !defined(__wasm__)
#define WIDE_INT128 1
#endif

// The common paths of the operations, inlined into the formulas in the WebAssembly
// build, where link-time optimisation sees both: a call there passes and returns the
// value through memory, which costs about as much as the operation.
#if defined(__wasm__)
#define INLINED_PATH __attribute__((always_inline))
#else
#define INLINED_PATH
#endif

namespace core {

namespace {

// The zero bits above the highest one of v, for v != 0: one instruction where the
// compiler has it, a binary search elsewhere (MSVC).
int leading_zeros(std::uint64_t v)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(v);
#else
    int n = 0;
    for (int half = 32; half > 0; half /= 2) {
        if (!(v >> (64 - half))) {
            n += half;
            v <<= half;
        }
    }
    return n;
#endif
}

constexpr std::uint64_t top = std::uint64_t(1) << 63;
constexpr std::uint64_t quiet = std::uint64_t(1) << 62;

// Shifts the 128-bit hi:lo right by n (any n >= 0), gathering what falls out in sticky.
void shift_right(std::uint64_t& hi, std::uint64_t& lo, int n, bool& sticky)
{
    if (n == 0) return;
    if (n >= 128) {
        sticky = sticky || hi || lo;
        hi = lo = 0;
        return;
    }
    if (n >= 64) {
        sticky = sticky || lo || (n > 64 && (hi << (128 - n)));
        lo = n == 64 ? hi : hi >> (n - 64);
        hi = 0;
        return;
    }
    sticky = sticky || (lo << (64 - n));
    lo = (lo >> n) | (hi << (64 - n));
    hi >>= n;
}

}  // namespace

// Four 32 x 32-bit products, for targets without a 128-bit integer (MSVC).
void multiply_wide_portable(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo)
{
    const std::uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    lo = (middle << 32) | (p00 & 0xFFFFFFFF);
    hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

void multiply_wide(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo)
{
#if defined(WIDE_INT128)
    __extension__ typedef unsigned __int128 u128;
    const u128 p = static_cast<u128>(a) * b;
    hi = static_cast<std::uint64_t>(p >> 64);
    lo = static_cast<std::uint64_t>(p);
#else
    multiply_wide_portable(a, b, hi, lo);
#endif
}

namespace {

// floor((u1 * 2^64 + u0) / d) for u1 < d and d >= 2^63, and its remainder: long division
// in base 2^32, each digit estimated from the divisor's high half and corrected at most
// twice (Knuth's algorithm D; d needs no normalising). Arithmetic wraps modulo 2^64
// where a true value is known to fit.
std::uint64_t divide_digits(std::uint64_t u1, std::uint64_t u0, std::uint64_t d, std::uint64_t& rest)
{
    constexpr std::uint64_t base = std::uint64_t(1) << 32;
    const std::uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFF;
    const std::uint64_t u0_hi = u0 >> 32, u0_lo = u0 & 0xFFFFFFFF;
    // One digit of the quotient of n * 2^32 + next by d, for n < d, and the remainder.
    const auto digit = [&](std::uint64_t n, std::uint64_t next, std::uint64_t& r) {
        std::uint64_t q = n / d1, rhat = n - q * d1;
        while (q >= base || q * d0 > (rhat << 32) + next) {
            --q;
            rhat += d1;
            if (rhat >= base) break;
        }
        r = (n << 32) + next - q * d;
        return q;
    };
    std::uint64_t middle;
    const std::uint64_t q1 = digit(u1, u0_hi, middle);
    const std::uint64_t q0 = digit(middle, u0_lo, rest);
    return (q1 << 32) | q0;
}

}  // namespace

// floor(r * 2^64 / d) for r < d and d >= 2^63, and the remainder: a 128-by-64-bit
// division in 64-bit arithmetic.
std::uint64_t divide_wide_portable(std::uint64_t r, std::uint64_t d, std::uint64_t& rest)
{
    return divide_digits(r, 0, d, rest);
}

std::uint64_t divide_wide(std::uint64_t r, std::uint64_t d, std::uint64_t& rest)
{
#if defined(WIDE_INT128)
    __extension__ typedef unsigned __int128 u128;
    const u128 n = static_cast<u128>(r) << 64;
    rest = static_cast<std::uint64_t>(n % d);
    return static_cast<std::uint64_t>(n / d);
#else
    return divide_wide_portable(r, d, rest);
#endif
}

INLINED_PATH SoftExtended::SoftExtended(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    negative_ = bits >> 63;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) {
        kind_ = mantissa ? Kind::nan : Kind::infinite;
        sig_ = top | (mantissa << 11);
        if (kind_ == Kind::nan) sig_ |= quiet;
    } else if (biased == 0) {
        if (mantissa == 0) return;  // zero
        kind_ = Kind::finite;
        const int shift = leading_zeros(mantissa);
        sig_ = mantissa << shift;
        exp_ = -1074 + 63 - shift;
    } else {
        kind_ = Kind::finite;
        sig_ = top | (mantissa << 11);
        exp_ = biased - 1023;
    }
}

INLINED_PATH SoftExtended::SoftExtended(long long v)
{
    if (v == 0) return;
    kind_ = Kind::finite;
    negative_ = v < 0;
    const std::uint64_t magnitude = negative_ ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const int shift = leading_zeros(magnitude);
    sig_ = magnitude << shift;
    exp_ = 63 - shift;
}

SoftExtended SoftExtended::default_nan() { return {Kind::nan, true, 0, top | quiet}; }

// An operation on nans gives the one with the larger significand, quieted.
SoftExtended SoftExtended::pick_nan(const SoftExtended& a, const SoftExtended& b)
{
    SoftExtended r = a.kind_ != Kind::nan                                     ? b
                     : b.kind_ != Kind::nan                                   ? a
                     : (b.sig_ | quiet) > (a.sig_ | quiet)                    ? b
                     : (b.sig_ | quiet) == (a.sig_ | quiet) && !b.negative_ ? b
                                                                              : a;
    r.sig_ |= quiet;
    return r;
}

// The value (hi * 2^64 + lo + sticky) * 2^(exponent - 127), with bit 63 of hi set,
// rounded to a 64-bit significand, ties to even.
INLINED_PATH SoftExtended SoftExtended::round(bool negative, int exponent, std::uint64_t hi, std::uint64_t lo,
                                 bool sticky)
{
    // Without a branch on the rounding, which the data decide and nothing predicts.
    const std::uint64_t half = lo >> 63;
    const std::uint64_t rest = (lo & ~top) != 0 || sticky;
    hi += half & (rest | (hi & 1));
    if (hi == 0) {  // carried out of the top bit
        hi = top;
        ++exponent;
    }
    return {Kind::finite, negative, exponent, hi};
}

INLINED_PATH int SoftExtended::compare_magnitude(const SoftExtended& b) const
{
    if (kind_ == Kind::zero || b.kind_ == Kind::zero)
        return (kind_ != Kind::zero) - (b.kind_ != Kind::zero);
    if (exp_ != b.exp_) return exp_ < b.exp_ ? -1 : 1;
    return sig_ < b.sig_ ? -1 : sig_ > b.sig_ ? 1 : 0;
}

INLINED_PATH SoftExtended SoftExtended::add(const SoftExtended& a, const SoftExtended& b_in, bool negate_b)
{
    if (a.kind_ == Kind::finite && b_in.kind_ == Kind::finite)
        return add_finite(a, b_in, negate_b != b_in.negative_);
    SoftExtended b = b_in;
    if (negate_b && b.kind_ != Kind::nan) b.negative_ = !b.negative_;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return pick_nan(a, b_in);
    if (a.kind_ == Kind::infinite || b.kind_ == Kind::infinite) {
        if (a.kind_ == Kind::infinite && b.kind_ == Kind::infinite && a.negative_ != b.negative_)
            return default_nan();
        return a.kind_ == Kind::infinite ? a : b;
    }
    if (b.kind_ == Kind::zero) {
        if (a.kind_ == Kind::zero) return {Kind::zero, a.negative_ && b.negative_, 0, 0};
        return a;
    }
    if (a.kind_ == Kind::zero) return b;
    return add_finite(a, b, b.negative_);
}

// a + b for finite nonzero a and b, b of the sign b_negative.
INLINED_PATH SoftExtended SoftExtended::add_finite(const SoftExtended& a, const SoftExtended& b, bool b_negative)
{
    const bool a_larger = a.exp_ > b.exp_ || (a.exp_ == b.exp_ && a.sig_ >= b.sig_);
    const SoftExtended& big = a_larger ? a : b;
    const SoftExtended& small = a_larger ? b : a;
    const bool big_negative = a_larger ? a.negative_ : b_negative;
    const bool small_negative = a_larger ? b_negative : a.negative_;
    std::uint64_t hi = small.sig_, lo = 0;
    bool sticky = false;
    shift_right(hi, lo, big.exp_ - small.exp_, sticky);

    int exponent = big.exp_;
    if (big_negative == small_negative) {
        std::uint64_t sum_lo = lo;  // big has no low half
        std::uint64_t sum_hi = big.sig_ + hi;
        const bool carry = sum_hi < big.sig_;
        if (carry) {
            sticky = sticky || (sum_lo & 1);
            sum_lo = (sum_lo >> 1) | (sum_hi << 63);
            sum_hi = (sum_hi >> 1) | top;
            ++exponent;
        }
        return round(big_negative, exponent, sum_hi, sum_lo, sticky);
    }

    // big - small - sticky, the sticky part taken as one unit less plus a remainder.
    std::uint64_t d_lo = 0 - lo;
    std::uint64_t d_hi = big.sig_ - hi - (lo != 0);
    if (sticky) {
        d_hi -= (d_lo == 0);
        --d_lo;
    }
    if (d_hi == 0 && d_lo == 0) return {Kind::zero, false, 0, 0};
    if (d_hi == 0) {
        d_hi = d_lo;
        d_lo = 0;
        exponent -= 64;
    }
    const int shift = leading_zeros(d_hi);
    if (shift) {
        d_hi = (d_hi << shift) | (d_lo >> (64 - shift));
        d_lo <<= shift;
        exponent -= shift;
    }
    return round(big_negative, exponent, d_hi, d_lo, sticky);
}

INLINED_PATH SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) { return SoftExtended::add(a, b, false); }

INLINED_PATH SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) { return SoftExtended::add(a, b, true); }

INLINED_PATH SoftExtended operator*(const SoftExtended& a, const SoftExtended& b)
{
    using Kind = SoftExtended::Kind;
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == Kind::finite && b.kind_ == Kind::finite) return SoftExtended::multiply_finite(a, b, negative);
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return SoftExtended::pick_nan(a, b);
    if (a.kind_ == Kind::infinite || b.kind_ == Kind::infinite) {
        if (a.kind_ == Kind::zero || b.kind_ == Kind::zero) return SoftExtended::default_nan();
        return {Kind::infinite, negative, 0, top};
    }
    return {Kind::zero, negative, 0, 0};
}

INLINED_PATH SoftExtended SoftExtended::multiply_finite(const SoftExtended& a, const SoftExtended& b, bool negative)
{
    std::uint64_t hi, lo;
    multiply_wide(a.sig_, b.sig_, hi, lo);
    int exponent = a.exp_ + b.exp_ + 1;
    if (!(hi & top)) {
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
        --exponent;
    }
    return round(negative, exponent, hi, lo, false);
}

SoftExtended operator/(const SoftExtended& a, const SoftExtended& b)
{
    using Kind = SoftExtended::Kind;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return SoftExtended::pick_nan(a, b);
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == Kind::infinite) {
        if (b.kind_ == Kind::infinite) return SoftExtended::default_nan();
        return {Kind::infinite, negative, 0, top};
    }
    if (b.kind_ == Kind::infinite) return {Kind::zero, negative, 0, 0};
    if (b.kind_ == Kind::zero) {
        if (a.kind_ == Kind::zero) return SoftExtended::default_nan();
        return {Kind::infinite, negative, 0, top};
    }
    if (a.kind_ == Kind::zero) return {Kind::zero, negative, 0, 0};

    // a/b lies in (1/2, 2): either 1 + r/b with r = a - b, or a/b itself below 1. The
    // rounding needs 64 bits of the quotient, the next one and whether any other is
    // set: the quotient's 64 bits and the remainder tell them.
    const std::uint64_t d = b.sig_;
    std::uint64_t rest;
    if (a.sig_ >= d) {
        const std::uint64_t q = divide_wide(a.sig_ - d, d, rest);
        return SoftExtended::round(negative, a.exp_ - b.exp_, top | (q >> 1), q << 63, rest != 0);
    }
    const std::uint64_t q = divide_wide(a.sig_, d, rest);
    // The next bit is set where 2 * rest >= d; what is left after it is 2 * rest or
    // 2 * rest - d.
    const bool next = rest >= d - rest;
    return SoftExtended::round(negative, a.exp_ - b.exp_ - 1, q, next ? top : 0,
                               rest != 0 && rest != d - rest);
}

INLINED_PATH bool operator<(const SoftExtended& a, const SoftExtended& b)
{
    using Kind = SoftExtended::Kind;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return false;
    if (a.kind_ == Kind::zero && b.kind_ == Kind::zero) return false;
    const bool a_neg = a.kind_ != Kind::zero && a.negative_;
    const bool b_neg = b.kind_ != Kind::zero && b.negative_;
    if (a_neg != b_neg) return a_neg;
    const auto magnitude = [](const SoftExtended& x) {
        return x.kind_ == Kind::infinite ? 2 : x.kind_ == Kind::zero ? 0 : 1;
    };
    int c;
    if (magnitude(a) != magnitude(b))
        c = magnitude(a) < magnitude(b) ? -1 : 1;
    else
        c = a.kind_ == Kind::infinite ? 0 : a.compare_magnitude(b);
    return a_neg ? c > 0 : c < 0;
}

INLINED_PATH bool operator==(const SoftExtended& a, const SoftExtended& b)
{
    using Kind = SoftExtended::Kind;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return false;
    return !(a < b) && !(b < a);
}

INLINED_PATH bool operator<=(const SoftExtended& a, const SoftExtended& b)
{
    return a.kind_ != SoftExtended::Kind::nan && b.kind_ != SoftExtended::Kind::nan && !(b < a);
}

INLINED_PATH double SoftExtended::to_double() const
{
    std::uint64_t bits = static_cast<std::uint64_t>(negative_) << 63;
    // A normal double, as nearly every result is: 53 bits kept, the 11 below rounded.
    if (kind_ == Kind::finite && exp_ >= -1022 && exp_ <= 1023) {
        std::uint64_t kept = sig_ >> 11;
        const std::uint64_t dropped = sig_ & 0x7FF;
        if (dropped > 0x400 || (dropped == 0x400 && (kept & 1))) ++kept;
        int exponent = exp_;
        if (kept >> 53) {  // carried into a new bit
            kept >>= 1;
            ++exponent;
        }
        if (exponent <= 1023) {
            bits |= (static_cast<std::uint64_t>(exponent + 1023) << 52) | (kept & ((std::uint64_t(1) << 52) - 1));
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
    }
    if (kind_ == Kind::zero) {
    } else if (kind_ == Kind::infinite) {
        bits |= std::uint64_t(0x7FF) << 52;
    } else if (kind_ == Kind::nan) {
        bits |= (std::uint64_t(0x7FF) << 52) | ((sig_ >> 11) & ((std::uint64_t(1) << 52) - 1));
    } else {
        // Keep 53 bits, or fewer for a subnormal result: the value in units of 2^-1074.
        const int drop = exp_ >= -1022 ? 11 : 11 + (-1022 - exp_);
        std::uint64_t kept = sig_, lo = 0;
        bool sticky = false;
        shift_right(kept, lo, drop, sticky);
        const bool half = lo & top;
        const bool rest = (lo & ~top) || sticky;
        if (half && (rest || (kept & 1))) ++kept;
        int exponent = exp_;
        if (exp_ >= -1022) {
            if (kept >> 53) {  // carried into a new bit
                kept >>= 1;
                ++exponent;
            }
            if (exponent > 1023) {
                bits |= std::uint64_t(0x7FF) << 52;
            } else {
                bits |= (static_cast<std::uint64_t>(exponent + 1023) << 52) | (kept & ((std::uint64_t(1) << 52) - 1));
            }
        } else {
            bits |= kept;  // 2^52 here is the smallest normal, encoded the same way
        }
    }
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace core
