// The formulas rounded through the extended format in double arithmetic, bit for bit
// against the extended type itself: the hardware x87 long double where it exists (some
// 2 * 10^7 operands), the software type elsewhere (fewer, as it is slower). Operands
// from doubles of every exponent and from the grids and sums the core evaluates, and
// operands made to land on or next to a midpoint between doubles after the rounding to
// 64 bits, where the double-only answer must step aside.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>

#include "double_bits.h"
#include "extended_in_doubles.h"
#include "soft_extended.h"

#define HARDWARE_X87 (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384)

namespace {

#if HARDWARE_X87
using Reference = long double;
constexpr int cases = 4000000;  // per formula
double rounded(long double x) { return static_cast<double>(x); }
#else
using Reference = core::SoftExtended;
constexpr int cases = 200000;
double rounded(const core::SoftExtended& x) { return x.to_double(); }
#endif

using double_bits::bits;
using double_bits::from_bits;

// The reference computed from operands the compiler cannot fold or reorder.
double sum(double a, double b)
{
    volatile double va = a, vb = b;
    return rounded(Reference(va) + vb);
}

double product(double a, double b)
{
    volatile double va = a, vb = b;
    return rounded(Reference(va) * vb);
}

double sum_of_product(double c, double a, double b)
{
    volatile double vc = c, va = a, vb = b;
    return rounded(Reference(vc) + Reference(va) * vb);
}

double cube(double x)
{
    volatile double vx = x;
    return rounded(Reference(vx) * vx * vx);
}

double line_value(double a, int i, double step, double origin, double b)
{
    volatile double va = a, vstep = step, vorigin = origin, vb = b;
    volatile int vi = i;
    return rounded(Reference(va) * (Reference(vi) * vstep + vorigin) + vb);
}

// Operands of the kinds named above, drawn in turn.
class Operands {
public:
    // A double of any bits: every exponent, subnormals, infinities and nans.
    double any() { return from_bits(random_()); }
    // A double of the magnitudes the tables hold, 2^-40 to 2^40, either sign.
    double ordinary()
    {
        return std::ldexp(unit_(random_), static_cast<int>(random_() % 81) - 40) * sign();
    }
    // A double with few significant bits (an integer of up to `bits` bits, scaled): its
    // sums and products fill few bits too, and fall on midpoints exactly or nearly.
    double short_bits(int bits)
    {
        const std::uint64_t n = (random_() >> (64 - bits)) | 1;
        return std::ldexp(static_cast<double>(n), static_cast<int>(random_() % 41) - 20 - bits) * sign();
    }
    // The double below or above x, or x, by chance.
    double near(double x)
    {
        switch (random_() % 3) {
        case 0: return std::nextafter(x, -INFINITY);
        case 1: return std::nextafter(x, INFINITY);
        default: return x;
        }
    }
    // A step of a grid, like those the dialogues are given.
    double step()
    {
        static const double steps[] = {1e-6, 2e-6, 5e-7, 1e-7, 0.1, 0.01, 1.0 / 3, 0.3, 1e-3};
        return steps[random_() % (sizeof steps / sizeof steps[0])];
    }
    int index() { return static_cast<int>(random_() % 10000001); }
    std::uint64_t next() { return random_(); }
    double sign() { return random_() & 1 ? -1.0 : 1.0; }

private:
    std::mt19937_64 random_{20261229};
    std::uniform_real_distribution<double> unit_{1.0, 2.0};
};

// The first operands where a formula differs from the reference, and how often the
// double-only answer was given.
struct Tally {
    long fast = 0;
    long all = 0;
    int shown = 0;
    template <class... Args>
    void check(bool fast_path, double r, double reference, const char* what, Args... operands)
    {
        ++all;
        if (!fast_path) return;
        ++fast;
        if (bits(r) != bits(reference) && shown++ < 5) {
            std::ostringstream text;
            text << std::hexfloat << what << " gives " << r << ", not " << reference << ", for";
            ((text << " " << operands), ...);
            ADD_FAILURE() << text.str();
        }
    }
};

// A power of two, either sign, and a term that takes it toward zero by about a quarter or
// a half of a unit above it (the unit below is half as large), give or take a few units
// of the 64-bit rounding.
double binade_edge(Operands& o, double& term)
{
    const int e = static_cast<int>(o.next() % 81) - 40;
    const double edge = std::ldexp(1.0, e) * o.sign();
    const double part = o.next() & 1 ? 0x1p-54 : 0x1p-53;
    const double offset = std::ldexp(static_cast<double>(static_cast<int>(o.next() % 9) - 4), -65);
    term = -std::copysign(std::ldexp(part + offset, e), edge);
    return edge;
}

// A term that puts s + t next to a midpoint between doubles.
double tie_for_sum(Operands& o, double s)
{
    // s + t with t half a unit of s, give or take a few units of the 64-bit rounding.
    int e = 0;
    std::frexp(s, &e);
    const double half = std::ldexp(1.0, e - 54);
    const double offset = std::ldexp(static_cast<double>(static_cast<int>(o.next() % 9) - 4), e - 65);
    return (half + offset) * o.sign();
}

TEST(ExtendedInDoubles, SumsAsTheExtendedTypeRoundsThem)
{
    Operands o;
    Tally tally;
    for (int k = 0; k < cases; ++k) {
        double a, b;
        switch (k % 7) {
        case 0: a = o.any(); b = o.any(); break;
        case 6: a = binade_edge(o, b); break;
        case 1: a = o.ordinary(); b = o.ordinary(); break;
        case 2: a = o.ordinary(); b = std::ldexp(o.ordinary(), -static_cast<int>(o.next() % 72)); break;
        case 3: a = o.ordinary(); b = tie_for_sum(o, a); break;
        case 4: a = o.short_bits(53); b = o.short_bits(static_cast<int>(1 + o.next() % 40)); break;
        default: a = o.near(o.ordinary()); b = o.near(tie_for_sum(o, a)); break;
        }
        double r;
        const bool fast = core::sum_in_doubles(a, b, r);
        tally.check(fast, r, sum(a, b), "a + b", a, b);
    }
    // The double-only answer is the common one.
    EXPECT_GT(tally.fast, tally.all / 2);
}

TEST(ExtendedInDoubles, ProductsAsTheExtendedTypeRoundsThem)
{
    Operands o;
    Tally tally;
    for (int k = 0; k < cases; ++k) {
        double a, b;
        switch (k % 5) {
        case 0: a = o.any(); b = o.any(); break;
        case 1: a = o.ordinary(); b = o.ordinary(); break;
        case 2: a = o.ordinary(); b = a; break;
        // 54 to 66 bits in all: exact in 64 bits or rounded there, often to a midpoint.
        case 3: {
            const int bits = static_cast<int>(20 + o.next() % 14);
            a = o.short_bits(bits);
            b = o.short_bits(static_cast<int>(54 + o.next() % 13) - bits);
            break;
        }
        default: a = o.near(o.short_bits(27)); b = o.near(o.short_bits(28)); break;
        }
        double r;
        const bool fast = core::product_in_doubles(a, b, r);
        tally.check(fast, r, product(a, b), "a * b", a, b);
    }
    EXPECT_GT(tally.fast, tally.all / 2);
}

TEST(ExtendedInDoubles, SumsOfProductsAsTheExtendedTypeRoundsThem)
{
    Operands o;
    Tally tally;
    for (int k = 0; k < cases; ++k) {
        double c, a, b;
        switch (k % 10) {
        // A product next to a power of two, whose error may take it below.
        case 9:
            a = o.ordinary();
            b = o.near(std::ldexp(1.0, static_cast<int>(o.next() % 41) - 20) / a);
            c = o.next() & 1 ? o.near(tie_for_sum(o, a * b)) : o.near(-(a * b));
            break;
        case 0: c = o.any(); a = o.any(); b = o.any(); break;
        case 8: {
            double term;
            c = binade_edge(o, term);
            a = o.short_bits(20);
            b = o.near(term / a);
            break;
        }
        case 1: c = o.ordinary(); a = o.ordinary(); b = o.ordinary(); break;
        // A grid's abscissa, i * step + start.
        case 2: c = o.ordinary() * (o.next() % 4 == 0 ? 0 : 1); a = o.index(); b = o.step(); break;
        // A sum of x*y or x^2 along a table: c much larger than the term.
        case 3: {
            a = o.ordinary();
            b = o.next() & 1 ? a : o.ordinary();
            c = std::fabs(a * b) * std::ldexp(1.0, static_cast<int>(o.next() % 60)) * o.sign();
            break;
        }
        // Short operands, the product rounded in 64 bits onto or next to a midpoint.
        case 4: {
            const int bits = static_cast<int>(20 + o.next() % 14);
            a = o.short_bits(bits);
            b = o.short_bits(static_cast<int>(54 + o.next() % 13) - bits);
            c = o.short_bits(static_cast<int>(1 + o.next() % 53));
            break;
        }
        // The sum made to tie after an exact product.
        case 5: {
            a = o.short_bits(26);
            b = o.short_bits(26);
            c = o.near(tie_for_sum(o, a * b));
            break;
        }
        // Cancellation: c close to -a*b.
        case 6: {
            a = o.ordinary();
            b = o.ordinary();
            c = o.near(-(a * b));
            break;
        }
        default: c = o.near(o.ordinary()); a = o.short_bits(32); b = o.near(tie_for_sum(o, c) / a); break;
        }
        double r;
        const bool fast = core::sum_of_product_in_doubles(c, a, b, r);
        tally.check(fast, r, sum_of_product(c, a, b), "c + a * b", c, a, b);
    }
    EXPECT_GT(tally.fast, tally.all / 2);
}

TEST(ExtendedInDoubles, CubesAsTheExtendedTypeRoundsThem)
{
    Operands o;
    Tally tally;
    for (int k = 0; k < cases; ++k) {
        double x;
        switch (k % 5) {
        case 0: x = o.any(); break;
        case 1: x = o.ordinary(); break;
        // A grid's abscissa.
        case 2: x = o.index() * o.step(); break;
        // Few bits, so that x^2 and x^3 fill 54 to 66 of them or so, next to midpoints.
        case 3: x = o.near(o.short_bits(static_cast<int>(18 + o.next() % 5))); break;
        default: x = o.near(std::cbrt(o.ordinary())); break;
        }
        double r;
        const bool fast = core::cube_in_doubles(x, r);
        tally.check(fast, r, cube(x), "x^3", x);
    }
    EXPECT_GT(tally.fast, tally.all / 2);
}

TEST(ExtendedInDoubles, LineValuesAsTheExtendedTypeRoundsThem)
{
    Operands o;
    Tally tally;
    for (int k = 0; k < cases; ++k) {
        double a, step, origin, b;
        int i = o.index();
        switch (k % 5) {
        case 0: a = o.any(); step = o.any(); origin = o.any(); b = o.any(); break;
        // A fitted line on a grid, as the dialogues make them.
        case 1: a = o.ordinary(); step = o.step(); origin = o.ordinary(); b = o.ordinary(); break;
        case 2: a = o.ordinary(); step = o.step(); origin = 0; b = o.ordinary() * 0x1p-10; break;
        // The line's value next to a midpoint, and next to 0.
        case 3: {
            a = o.ordinary();
            step = o.step();
            origin = o.ordinary();
            const double y = a * (i * step + origin);
            b = o.next() & 1 ? o.near(-y) : o.near(tie_for_sum(o, y));
            break;
        }
        // Short operands: the abscissa and the product filled to about 64 bits.
        default:
            a = o.short_bits(static_cast<int>(1 + o.next() % 30));
            step = o.short_bits(static_cast<int>(20 + o.next() % 33));
            i &= (1 << (o.next() % 24)) - 1;
            origin = o.short_bits(static_cast<int>(1 + o.next() % 53));
            b = o.near(o.short_bits(53));
            break;
        }
        double r;
        const bool fast = core::line_value_in_doubles(a, i, step, origin, b, r);
        tally.check(fast, r, line_value(a, i, step, origin, b), "a * (i * step + origin) + b", a,
                    static_cast<double>(i), step, origin, b);
    }
    EXPECT_GT(tally.fast, tally.all / 2);
}

}  // namespace
