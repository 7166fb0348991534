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
#include "truncate.h"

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

// The neighbour index of resampling: n where the quotient is n or more, the quotient
// truncated where it lies between 0 and n, else 0.
long node_index(double x, double s, double h, long n)
{
    volatile double vx = x, vs = s, vh = h;
    const Reference q = (Reference(vx) - vs) / vh;
    return q >= Reference(n) ? n : q > 0 ? static_cast<long>(core_test::truncate(q)) : 0;
}

double interpolation(double x, double x0, double x1, double y0, double y1)
{
    volatile double vx = x, vx0 = x0, vx1 = x1, vy0 = y0, vy1 = y1;
    return rounded((Reference(vx) - vx0) * (Reference(vy1) - vy0) / (Reference(vx1) - vx0) + vy0);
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
    // A number between 2^-bits and 1.
    double fraction(int bits) { return std::ldexp(unit_(random_), -1 - static_cast<int>(random_() % bits)); }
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
        double r = 0;
        const bool fast = core::line_value_in_doubles(a, i, step, origin, b, r);
        tally.check(fast, r, line_value(a, i, step, origin, b), "a * (i * step + origin) + b", a,
                    static_cast<double>(i), step, origin, b);
    }
    EXPECT_GT(tally.fast, tally.all / 2);
}

TEST(ExtendedInDoubles, NodeIndicesAsTheExtendedTypeTruncates)
{
    Operands o;
    long fast = 0, all = 0;
    int shown = 0;
    for (int k = 0; k < cases; ++k) {
        double x, s, h;
        long n = 1 + static_cast<long>(o.next() % 10000001);
        switch (k % 6) {
        case 0: x = o.any(); s = o.any(); h = o.any(); break;
        case 1: x = o.ordinary(); s = o.ordinary(); h = o.ordinary(); break;
        // A point of a new grid on the old one, upward or downward, the new step the
        // old one, half of it, a multiple or another.
        case 2:
        case 3: {
            h = o.step() * o.sign();
            s = o.next() % 3 == 0 ? 0 : o.ordinary();
            static const double ratios[] = {1, 0.5, 2, 0.25, 3, 1.0 / 3, 0.1};
            const double h_new = h * ratios[o.next() % (sizeof ratios / sizeof ratios[0])];
            x = sum_of_product(s, o.index(), h_new);
            break;
        }
        // The quotient next to an integer m, around m less half the 64-bit unit below
        // it: an exact multiple of a short step, moved by that much or a few units of x.
        case 4: {
            h = o.short_bits(static_cast<int>(1 + o.next() % 22));
            const double m = static_cast<double>(1 + o.next() % (o.next() & 1 ? 4 : 1073741823));
            int e = 0;
            std::frexp(m - 0.5, &e);
            const double quarter_units = static_cast<double>(static_cast<int>(o.next() % 17) - 8);
            s = std::ldexp(h * quarter_units, e - 67);
            x = m * h;
            if (o.next() & 1) x = o.near(x);
            n = static_cast<long>(m) + static_cast<long>(o.next() % 3) - 1;
            break;
        }
        default: {
            h = o.step() * o.sign();
            s = o.ordinary();
            x = o.near(o.near(s + static_cast<double>(o.index()) * h));
            break;
        }
        }
        if (n < 1) n = 1;
        long i = -1;
        ++all;
        if (!core::node_index_in_doubles(x, s, h, n, i)) continue;
        ++fast;
        const long reference = node_index(x, s, h, n);
        if (i != reference && shown++ < 5)
            ADD_FAILURE() << std::hexfloat << "the index of (" << x << " - " << s << ") / " << h << " below "
                          << n << " is " << i << ", not " << reference;
    }
    EXPECT_GT(fast, all / 2);
}

// Operands of the interpolation whose quotient lies next to a midpoint between 64-bit
// values, about 2^-50 of their unit from it: x - x0 = 1, x1 - x0 = c = C * 2^-50 (C odd,
// 50 bits), y1 - y0 = P exactly, a 64-bit value with P / c = (M + r / C) * 2^-64, M odd
// (65 bits, so M * 2^-64 is such a midpoint), r small and odd. That is P = (C * M + r) *
// 2^-114, which holds 64 bits where C * M = -r modulo 2^51: M's low bits are -r / C
// there. False where the draw gives no such P (the product leaves [2^114, 2^115)).
bool quotient_by_a_midpoint(Operands& o, double& x, double& x0, double& x1, double& y0, double& y1)
{
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 u128;
    const std::uint64_t mask = (std::uint64_t(1) << 51) - 1;
    const std::uint64_t C = (std::uint64_t(1) << 49) | (o.next() >> 15) | 1;
    std::uint64_t inverse = 1;  // of C modulo 2^51, by Newton's iteration
    for (int k = 0; k < 6; ++k) inverse *= 2 - C * inverse;
    const long long r = (static_cast<long long>(o.next() % 8) - 4) * 2 + 1;
    const std::uint64_t low = (0 - static_cast<std::uint64_t>(r)) * inverse & mask;
    const u128 M = (u128(1) << 64) | (u128(o.next() >> 13) << 51) | low;
    const u128 product = r >= 0 ? u128(C) * M + u128(r) : u128(C) * M - u128(-r);
    if (product >> 115 || !(product >> 114)) return false;
    const std::uint64_t p64 = static_cast<std::uint64_t>(product >> 51);
    const double P_high = std::ldexp(static_cast<double>(p64 >> 11 << 11), -63);
    const double P_low = std::ldexp(static_cast<double>(p64 & 0x7FF), -63);
    const double scale = std::ldexp(o.sign(), static_cast<int>(o.next() % 21) - 10);
    x0 = scale;
    x = 2 * scale;
    x1 = scale + std::ldexp(static_cast<double>(C), -50) * scale;
    y1 = P_high * scale;
    y0 = -P_low * scale;
    return true;
#else
    (void)o, (void)x, (void)x0, (void)x1, (void)y0, (void)y1;
    return false;
#endif
}

TEST(ExtendedInDoubles, InterpolationsAsTheExtendedTypeRoundsThem)
{
    Operands o;
    Tally grids, others;  // resampling's own operands, and the others
    for (int k = 0; k < cases; ++k) {
        double x, x0, x1, y0, y1;
        switch (k % 7) {
        case 6:
            if (quotient_by_a_midpoint(o, x, x0, x1, y0, y1)) break;
            [[fallthrough]];
        case 0: x = o.any(); x0 = o.any(); x1 = o.any(); y0 = o.any(); y1 = o.any(); break;
        // Resampling's own: x0 and x1 neighbours of a grid, x between, on a grid of half
        // the step or another, y the cube or the square there or any values.
        case 1:
        case 2: {
            const double h = o.step() * o.sign();
            const double s = o.next() % 3 == 0 ? 0 : o.ordinary() * 0x1p-30;
            const int i0 = o.index();
            x0 = sum_of_product(s, i0, h);
            x1 = sum(h, x0);
            x = k % 6 == 1 ? sum_of_product(s, 2 * i0 + 1, h / 2) : x0 + (x1 - x0) * o.fraction(20);
            if (o.next() & 1) {
                y0 = cube(x0) + product(x0, x0);
                y1 = cube(x1) + product(x1, x1);
            } else {
                y0 = o.ordinary();
                y1 = y0 + (o.next() & 1 ? o.ordinary() : y0 * o.fraction(40) * o.sign());
            }
            break;
        }
        // Short operands: the product and the quotient exact or nearly, and on or next
        // to midpoints.
        case 3: {
            x0 = o.short_bits(static_cast<int>(20 + o.next() % 30));
            x = x0 + o.short_bits(static_cast<int>(1 + o.next() % 20)) * 0x1p-30 * x0;
            x1 = x0 + (o.next() & 1 ? std::ldexp(1.0, static_cast<int>(o.next() % 20)) : o.short_bits(3)) * 0x1p-28 * x0;
            y0 = o.short_bits(static_cast<int>(1 + o.next() % 53));
            y1 = y0 + o.short_bits(static_cast<int>(1 + o.next() % 30));
            break;
        }
        // The sum with y0 made to tie after an exact quotient.
        case 4: {
            x0 = o.ordinary();
            x = x0 + o.short_bits(12) * std::fabs(x0) * 0x1p-20;
            x1 = x0 + std::ldexp(std::fabs(x0), -static_cast<int>(o.next() % 12));
            const double slope = o.short_bits(static_cast<int>(1 + o.next() % 40));
            const double q = (x - x0) * slope / (x1 - x0);
            y0 = o.near(tie_for_sum(o, q));
            y1 = y0 + slope;
            break;
        }
        // Cancellation: y0 close to minus the quotient.
        default: {
            x0 = o.ordinary();
            x1 = x0 + std::fabs(x0) * 0x1p-10;
            x = x0 + (x1 - x0) * std::ldexp(o.ordinary(), -2);
            y1 = o.ordinary();
            y0 = o.near(-(x - x0) * y1 / (x1 - x0));
            break;
        }
        }
        double r = 0;
        const bool fast = core::interpolation_in_doubles(x, x0, x1, y0, y1, r);
        Tally& tally = k % 7 == 1 || k % 7 == 2 ? grids : others;
        tally.check(fast, r, interpolation(x, x0, x1, y0, y1), "(x - x0) * (y1 - y0) / (x1 - x0) + y0", x, x0,
                    x1, y0, y1);
    }
    // Nearly always in doubles on a grid; the others' midpoints and extremes go round.
    EXPECT_GT(grids.fast, grids.all * 95 / 100);
    EXPECT_GT(others.fast, others.all / 4);
}

}  // namespace
