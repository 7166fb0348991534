// The software extended type, bit for bit: known answers worked out by hand, which run
// on every platform; and, where the hardware x87 long double exists, every operation,
// conversion and comparison against it on a few million operands drawn from doubles
// across the whole exponent range and from chains of operations like the core's.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "double_bits.h"
#include "soft_extended.h"
#include "soft_extended_encoding.h"
#include "truncate.h"

#define HARDWARE_X87 (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384)

namespace {

using core::SoftExtended;

struct Bits {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    bool operator==(const Bits& o) const
    {
        return sign_exponent == o.sign_exponent && significand == o.significand;
    }
    friend void PrintTo(const Bits& b, std::ostream* os)
    {
        *os << std::hex << std::showbase << b.sign_exponent << ":" << b.significand;
    }
};

Bits bits(const SoftExtended& x)
{
    return {core::SoftExtendedEncoding::sign_exponent(x), core::SoftExtendedEncoding::significand(x)};
}

using double_bits::bits;
using double_bits::from_bits;

template <class T>
T apply(char op, const T& a, const T& b)
{
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
    }
}

// Two doubles, an operation, its result in the 80-bit encoding (sign and biased exponent,
// significand with the explicit leading bit) and that result rounded to double.
struct KnownAnswer {
    const char* what;
    std::uint64_t a;
    char op;
    std::uint64_t b;
    Bits result;
    std::uint64_t rounded;
    friend void PrintTo(const KnownAnswer& k, std::ostream* os) { *os << k.what; }
};

const KnownAnswer known_answers[] = {
    // 2^-64 is half a unit of the 64-bit significand of 1: a tie, kept even.
    {"1 + 2^-64, a tie: down to even", 0x3FF0000000000000, '+', 0x3BF0000000000000,
     {0x3FFF, 0x8000000000000000}, 0x3FF0000000000000},
    {"1 + 3*2^-64, a tie: up to even", 0x3FF0000000000000, '+', 0x3C08000000000000,
     {0x3FFF, 0x8000000000000002}, 0x3FF0000000000000},
    {"(1 + 2^-32)^2 = 1 + 2^-31 + 2^-64, a tie", 0x3FF0000000100000, '*', 0x3FF0000000100000,
     {0x3FFF, 0x8000000100000000}, 0x3FF0000000200000},
    // 1 + 2^-53 + 2^-65 rounds to 1 + 2^-53, a tie for double that goes to 1: twice
    // rounded, unlike the nearest double 1 + 2^-52.
    {"1 + (2^-53 + 2^-65), rounded twice", 0x3FF0000000000000, '+', 0x3CA0010000000000,
     {0x3FFF, 0x8000000000000400}, 0x3FF0000000000000},
    // Just below the tie between 1 - 2^-64 and 1, through the sticky bit of a difference.
    {"1 - (2^-65 + 2^-70)", 0x3FF0000000000000, '-', 0x3BE0800000000000,
     {0x3FFE, 0xFFFFFFFFFFFFFFFF}, 0x3FF0000000000000},
    // 1/3 = 0.0101...: 64 bits 1010...10, then 1010... above half: up.
    {"1/3, inexact: up", 0x3FF0000000000000, '/', 0x4008000000000000,
     {0x3FFD, 0xAAAAAAAAAAAAAAAB}, 0x3FD5555555555555},
    {"1/10, inexact: up", 0x3FF0000000000000, '/', 0x4024000000000000,
     {0x3FFB, 0xCCCCCCCCCCCCCCCD}, 0x3FB999999999999A},
    // 1/7 = 0.001001...: 64 bits 1001...1001, then 001... below half: down.
    {"1/7, inexact: down", 0x3FF0000000000000, '/', 0x401C000000000000,
     {0x3FFC, 0x9249249249249249}, 0x3FC2492492492492},
    // 7/3 = 10.0101...: the dividend's significand is the larger one.
    {"7/3, inexact: down", 0x401C000000000000, '/', 0x4008000000000000,
     {0x4000, 0x9555555555555555}, 0x4002AAAAAAAAAAAB},
    // Below the smallest double 2^-1074, normal in the 80-bit format, subnormal or zero
    // when rounded to double.
    {"2^-1074 * 0.5, subnormal tie: to zero", 0x0000000000000001, '*', 0x3FE0000000000000,
     {0x3BCC, 0x8000000000000000}, 0x0000000000000000},
    {"2^-1074 * 1.5, subnormal tie: to 2^-1073", 0x0000000000000001, '*', 0x3FF8000000000000,
     {0x3BCD, 0xC000000000000000}, 0x0000000000000002},
    {"-2^-1074 * 2.5, subnormal tie: to -2^-1073", 0x8000000000000001, '*', 0x4004000000000000,
     {0xBBCE, 0xA000000000000000}, 0x8000000000000002},
    {"0.1 * 2^-1020, subnormal with 51 bits", 0x3FB999999999999A, '*', 0x0030000000000000,
     {0x3BFF, 0xCCCCCCCCCCCCD000}, 0x0006666666666666},
    // A nan operand gives itself, quiet, with its sign and payload; of two nans the one
    // with the larger significand; an invalid operation the negative default nan.
    {"nan(0x123) + 1", 0x7FF8000000000123, '+', 0x3FF0000000000000,
     {0x7FFF, 0xC000000000091800}, 0x7FF8000000000123},
    {"2 * -nan(0x123)", 0x4000000000000000, '*', 0xFFF8000000000123,
     {0xFFFF, 0xC000000000091800}, 0xFFF8000000000123},
    {"nan(0x123) / -nan(0x456)", 0x7FF8000000000123, '/', 0xFFF8000000000456,
     {0xFFFF, 0xC00000000022B000}, 0xFFF8000000000456},
    {"-nan(0x456) - nan(0x123)", 0xFFF8000000000456, '-', 0x7FF8000000000123,
     {0xFFFF, 0xC00000000022B000}, 0xFFF8000000000456},
    {"inf - inf", 0x7FF0000000000000, '-', 0x7FF0000000000000,
     {0xFFFF, 0xC000000000000000}, 0xFFF8000000000000},
    {"0 / 0", 0x0000000000000000, '/', 0x0000000000000000,
     {0xFFFF, 0xC000000000000000}, 0xFFF8000000000000},
};

class KnownAnswers : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(KnownAnswers, SoftwareType)
{
    const KnownAnswer& k = GetParam();
    const SoftExtended r = apply<SoftExtended>(k.op, from_bits(k.a), from_bits(k.b));
    EXPECT_EQ(bits(r), k.result);
    EXPECT_EQ(bits(r.to_double()), k.rounded) << std::hex << bits(r.to_double());
}

#if HARDWARE_X87

Bits bits(long double x)
{
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof x);
    Bits b;
    std::memcpy(&b.significand, bytes, 8);
    std::memcpy(&b.sign_exponent, bytes + 8, 2);
    return b;
}

// The same answers from the x87 unit, operands read at run time so that nothing folds.
TEST_P(KnownAnswers, HardwareAgrees)
{
    const KnownAnswer& k = GetParam();
    volatile double a = from_bits(k.a), b = from_bits(k.b);
    const long double r = apply<long double>(k.op, a, b);
    EXPECT_EQ(bits(r), k.result);
    EXPECT_EQ(bits(static_cast<double>(r)), k.rounded) << std::hex << bits(static_cast<double>(r));
}

#endif

INSTANTIATE_TEST_SUITE_P(Cases, KnownAnswers, ::testing::ValuesIn(known_answers));

#if HARDWARE_X87

// Doubles of every kind: any bit pattern, short decimals like grid values, powers of two
// and their neighbours, values one ulp from the previous one, and the special values.
class Operands {
public:
    double next()
    {
        double v;
        switch (random_() % 10) {
        case 0:
        case 1:
        case 2:
        case 3: {
            std::uint64_t b = random_();
            std::memcpy(&v, &b, sizeof v);
            break;
        }
        case 4:
        case 5:
            v = static_cast<double>(static_cast<int>(random_() % 20001) - 10000) /
                std::pow(10.0, static_cast<int>(random_() % 8));
            break;
        case 6:
            v = std::ldexp(1.0, static_cast<int>(random_() % 2100) - 1075);
            if (random_() % 2) v = std::nextafter(v, random_() % 2 ? 0.0 : HUGE_VAL);
            break;
        case 7:
        case 8:
            v = std::nextafter(last_, random_() % 2 ? -HUGE_VAL : HUGE_VAL);
            break;
        default: {
            const double special[] = {0.0, -0.0, HUGE_VAL, -HUGE_VAL,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      -std::numeric_limits<double>::quiet_NaN(), DBL_MIN, -DBL_MIN,
                                      DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MAX, -DBL_MAX, 1.0, -1.0, 0.1, 3.0};
            v = special[random_() % (sizeof special / sizeof *special)];
        }
        }
        if (std::isnan(v)) {  // signaling nans never arise in the programs
            std::uint64_t b = bits(v) | (std::uint64_t(1) << 51);
            std::memcpy(&v, &b, sizeof v);
        }
        last_ = v;
        return v;
    }

private:
    std::mt19937_64 random_{1234567};
    double last_ = 1.0;
};

// Counts mismatches and reports the first few.
class Compare {
public:
    void extended(const char* what, const SoftExtended& soft, long double hard, double a, double b)
    {
        ++checked;
        if (bits(soft) == bits(hard)) return;
        fail(what, a, b);
    }
    void exact(const char* what, bool same, double a, double b)
    {
        ++checked;
        if (!same) fail(what, a, b);
    }
    long long checked = 0;
    long long mismatches = 0;

private:
    void fail(const char* what, double a, double b)
    {
        if (++mismatches <= 10) ADD_FAILURE() << what << " of " << std::hexfloat << a << ", " << b;
    }
};

TEST(SoftExtended, AgreesWithTheX87BitForBit)
{
    Operands operands;
    Compare c;
    std::mt19937_64 integers(99);
    long long operand_count = 0;
    for (int i = 0; i < 700000; ++i) {
        const double a = operands.next(), b = operands.next(), x = operands.next(), y = operands.next();
        operand_count += 4;
        const SoftExtended sa = a, sb = b, sx = x, sy = y;
        const long double ha = a, hb = b, hx = x, hy = y;
        c.extended("from double", sa, ha, a, a);
        c.exact("to double", bits(sa.to_double()) == bits(a), a, a);

        c.extended("+", sa + sb, ha + hb, a, b);
        c.extended("-", sa - sb, ha - hb, a, b);
        c.extended("*", sa * sb, ha * hb, a, b);
        c.extended("/", sa / sb, ha / hb, a, b);

        // Chains as in the formulas: products and sums left unrounded, then rounded.
        const SoftExtended sp = sa * sb, sq = sx * sy, ss = sp + sq, sd = sp - sq;
        const SoftExtended st = (sa - sb) / (sx - sy), su = sp / sq, sw = ss * st;
        const long double hp = ha * hb, hq = hx * hy, hs = hp + hq, hd = hp - hq;
        const long double ht = (ha - hb) / (hx - hy), hu = hp / hq, hw = hs * ht;
        const SoftExtended soft[] = {sp, sq, ss, sd, st, su, sw, ss / sd, sp * sq, sd + sp};
        const long double hard[] = {hp, hq, hs, hd, ht, hu, hw, hs / hd, hp * hq, hd + hp};
        operand_count += 10;
        for (std::size_t k = 0; k < sizeof soft / sizeof *soft; ++k) {
            c.extended("chain", soft[k], hard[k], a, b);
            c.exact("chain to double", bits(soft[k].to_double()) == bits(static_cast<double>(hard[k])), a, b);
        }

        c.exact("<", (sp < sq) == (hp < hq), a, b);
        c.exact("<=", (sp <= sq) == (hp <= hq), a, b);
        c.exact("==", (sp == sq) == (hp == hq), a, b);
        c.exact(">", (sa > sb) == (ha > hb), a, b);
        c.exact(">=", (sa >= sb) == (ha >= hb), a, b);
        c.exact("!=", (sa != sb) == (ha != hb), a, b);
        if (std::fabs(ht) < 0x1p62L) c.exact("truncate", core_test::truncate(st) == static_cast<long long>(ht), a, b);

        const long long n = static_cast<long long>(integers()) >> (integers() % 64);
        c.extended("from integer", SoftExtended(n), static_cast<long double>(n), double(n), 0);
        c.extended("index * step + start", SoftExtended(static_cast<int>(n)) * sa + sb,
                   static_cast<long double>(static_cast<int>(n)) * ha + hb, a, b);
    }
    EXPECT_EQ(c.mismatches, 0) << "of " << c.checked << " checks on " << operand_count << " operands";
    std::printf("%lld checks on %lld operands, %lld mismatches\n", c.checked, operand_count, c.mismatches);
}

TEST(SoftExtended, WideArithmeticWithoutInt128)
{
    // The forms used where there is no 128-bit integer, against it.
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t a = random() >> (random() % 64), b = random() >> (random() % 64);
        std::uint64_t hi, lo;
        core::multiply_wide_portable(a, b, hi, lo);
        __extension__ typedef unsigned __int128 u128;
        const u128 p = static_cast<u128>(a) * b;
        ASSERT_EQ(hi, static_cast<std::uint64_t>(p >> 64));
        ASSERT_EQ(lo, static_cast<std::uint64_t>(p));

        // Random divisors, then the edges of the quotient digits' estimates.
        const std::uint64_t edges[][2] = {
            {~std::uint64_t(0), ~std::uint64_t(0) - 1}, {std::uint64_t(1) << 63, (std::uint64_t(1) << 63) - 1},
            {(std::uint64_t(1) << 63) | 1, std::uint64_t(1) << 63}, {~std::uint64_t(0) << 31, ~std::uint64_t(0) << 32},
            {(std::uint64_t(1) << 63) | 0xFFFFFFFF, (std::uint64_t(1) << 63) | 0xFFFFFFFE}, {~std::uint64_t(0), 1}};
        const bool edge = i < static_cast<int>(sizeof edges / sizeof *edges);
        const std::uint64_t d = edge ? edges[i][0] : random() | (std::uint64_t(1) << 63);
        const std::uint64_t r = edge ? edges[i][1] : random() % d;
        const u128 n = static_cast<u128>(r) << 64;
        std::uint64_t rest;
        ASSERT_EQ(core::divide_wide_portable(r, d, rest), static_cast<std::uint64_t>(n / d));
        ASSERT_EQ(rest, static_cast<std::uint64_t>(n % d));
    }
}

#endif

}  // namespace
