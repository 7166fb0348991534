#pragma once
// The commonest formulas of the core, rounded to the extended format and then to double
// as the x87 rounds them, computed in double arithmetic alone: the software extended
// type costs several times more, and these run once or more per point.
//
// Each exact result is carried as an unevaluated sum of doubles, s + t (error-free
// sums, Knuth's TwoSum, and products, Dekker's TwoProduct with Veltkamp's split: no
// fused multiply-add, which WebAssembly lacks and the build does not contract). Rounding
// to 64 bits and then to 53 gives the double nearest the exact value unless the first
// rounding lands on a midpoint between two doubles; so s is the answer wherever the
// exact value lies farther from such a midpoint than a few units of the 64-bit
// significand. Near one, at a power of two (a binade's edge), and for values too small
// or too large for the error terms to be exact, the functions return false and the
// caller takes the extended type itself.

#include <cmath>
#include <cstdint>
#include <cstring>

// Inlined into every formula: a call in WebAssembly costs about as much as the path.
#if defined(__GNUC__) || defined(__clang__)
#define IN_DOUBLES_INLINE inline __attribute__((always_inline))
#else
#define IN_DOUBLES_INLINE inline
#endif

namespace core {

namespace in_doubles {

inline int biased_exponent(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7FF);
}

inline bool power_of_two(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & ((std::uint64_t(1) << 52) - 1)) == 0;
}

// 2^(biased - 1023), for 0 < biased < 2047.
inline double power(int biased)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(biased) << 52;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// s + t = a + b exactly, s the double nearest (TwoSum).
inline void two_sum(double a, double b, double& s, double& t)
{
    s = a + b;
    const double bb = s - a;
    t = (a - (s - bb)) + (b - bb);
}

// hi + lo = x exactly, each half of 26 bits or fewer (Veltkamp), for |x| < 2^996.
inline void split(double x, double& hi, double& lo)
{
    const double c = 134217729.0 * x;  // 2^27 + 1
    hi = c - (c - x);
    lo = x - hi;
}

// p + e = a * b exactly, p the double nearest (Dekker), where neither overflows nor the
// product's error falls among the subnormals: checked by the callers.
inline void two_product(double a, double b, double& p, double& e)
{
    p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// Whether s + t + err, with |t| <= half a unit of s and err small, rounds through the
// 64-bit significand to s: s a normal double, not a power of two, and t + err farther
// from half a unit of s than the 64-bit rounding reaches (a unit of it is 2^-11 of a
// unit of s: 2^-12 of half of one), with room to spare; or s + t exactly the midpoint,
// which the 64-bit rounding keeps (err is below half its unit) and s is the tie's
// rounding of (s the double nearest s + t, ties to even, as the callers form it). False
// for nans.
inline bool rounds_to(double s, double t, double err)
{
    const int e = biased_exponent(s);
    if (e < 0x41 || e > 0x7FE || power_of_two(s)) return false;
    const double half = power(e - 53);  // half a unit of s
    const double off = std::fabs(std::fabs(t) - half);
    return (off > half * 0x1p-10 || off == 0) && std::fabs(err) < half * 0x1p-12;
}

// Whether a * b can be taken apart exactly: both below 2^995, the product between
// 2^-767 and 2^512 and not a power of two.
inline bool product_in_range(double a, double b, double p)
{
    const int e = biased_exponent(p);
    return e >= 0x100 && e <= 0x5FF && !power_of_two(p) && biased_exponent(a) < 0x7E2 &&
           biased_exponent(b) < 0x7E2;
}

// s + t + err, with |t| <= half a unit of s and err small, rounded to the 64-bit
// significand: s + lo, where lo is t + err rounded to a whole number of that
// significand's units (2^-11 of a unit of s), ties to even. s is no power of two (the
// callers check), so the sum lies in s's binade, where a 64-bit value is a multiple of
// that unit; and as s is a multiple of 2^11 of them, lo's evenness is the sum's. Adding
// and taking away 1.5 * 2^52 units rounds t to a whole number of them; false where err
// could move t + err across the midpoint between two.
inline bool round_to_wide(double s, double t, double err, double& lo)
{
    const double unit = power(biased_exponent(s) - 63);
    const double k = 1.5 * 0x1p52 * unit;
    lo = (t + k) - k;
    if (err == 0) return true;
    return std::fabs(err) <= unit * 0x1p-20 && std::fabs(std::fabs(t - lo) - unit / 2) > unit * 0x1p-19;
}

// p + t + err = a * (h + l) exactly, l a whole number of 64-bit units of h and at most
// half a unit of h, |t| <= half a unit of p and err small; false where a * h cannot be
// taken apart exactly.
inline bool product_of_wide(double a, double h, double l, double& p, double& t, double& err)
{
    double q, ql, m, ml, v, ve;
    two_product(a, h, q, ql);
    if (!product_in_range(a, h, q)) return false;
    two_product(a, l, m, ml);  // l has 11 bits or fewer
    two_sum(ql, m, v, ve);
    two_sum(q, v, p, t);
    err = ve + ml;
    return true;
}

// c + (p + lo) = s + t + err exactly, |t| <= half a unit of s and err small.
inline void sum_of_wide(double c, double p, double lo, double& s, double& t, double& err)
{
    double s1, t1, w;
    two_sum(c, p, s1, t1);  // c + p = s1 + t1
    two_sum(t1, lo, w, err);  // c + p + lo = s1 + w + err
    two_sum(s1, w, s, t);     // = s + t + err
}

// Whether x is a normal double between 2^-767 and 2^512 and no power of two: where the
// error terms of its sums and products are exact and its binade holds the 64-bit value
// near it.
inline bool inner(double x)
{
    const int e = biased_exponent(x);
    return e >= 0x100 && e <= 0x5FF && !power_of_two(x);
}

// a - b rounded to the 64-bit significand, h + l as round_to_wide gives it; false where
// the difference is zero or out of inner's range and not exact.
inline bool difference_wide(double a, double b, double& h, double& l)
{
    double t;
    two_sum(a, -b, h, t);
    l = 0;
    if (t == 0) return biased_exponent(h) >= 0x100 && biased_exponent(h) <= 0x5FF;
    return inner(h) && round_to_wide(h, t, 0, l);
}

// The sign of a + b + c + d, exactly: the four grown into a nonoverlapping expansion
// (Shewchuk's Grow-Expansion, a TwoSum per component), whose largest nonzero component
// has the sum's sign.
inline int sign_of_sum(double a, double b, double c, double d)
{
    double e[4] = {a, 0, 0, 0};
    const double terms[3] = {b, c, d};
    for (int n = 1; n < 4; ++n) {
        double q = terms[n - 1];
        for (int i = 0; i < n; ++i) two_sum(q, e[i], q, e[i]);
        e[n] = q;
    }
    for (int i = 3; i >= 0; --i) {
        if (e[i] != 0) return e[i] > 0 ? 1 : -1;
    }
    return 0;
}

}  // namespace in_doubles

// to_double(extended(a) + b) in r, where it can be told in doubles.
IN_DOUBLES_INLINE bool sum_in_doubles(double a, double b, double& r)
{
    double s, t;
    in_doubles::two_sum(a, b, s, t);
    r = s;
    if (t == 0) return std::isfinite(s);  // exact
    return in_doubles::rounds_to(s, t, 0);
}

// to_double(extended(a) * b) in r, where it can be told in doubles.
IN_DOUBLES_INLINE bool product_in_doubles(double a, double b, double& r)
{
    double p, e;
    in_doubles::two_product(a, b, p, e);
    r = p;
    return in_doubles::product_in_range(a, b, p) && in_doubles::rounds_to(p, e, 0);
}

// to_double(extended(c) + extended(a) * b) in r, where it can be told in doubles: the
// product rounded to 64 bits, p + lo, then c + p + lo. With c zero (a grid from 0), the
// product alone, which is not zero where it is told.
IN_DOUBLES_INLINE bool sum_of_product_in_doubles(double c, double a, double b, double& r)
{
    using namespace in_doubles;
    if (c == 0) return product_in_doubles(a, b, r);
    double p, e, lo, s, t, err;
    two_product(a, b, p, e);
    if (!product_in_range(a, b, p) || !round_to_wide(p, e, 0, lo)) return false;
    sum_of_wide(c, p, lo, s, t, err);
    r = s;
    if (t == 0 && err == 0) return std::isfinite(s);  // exact
    return rounds_to(s, t, err);
}

// to_double(extended(x) * x * x) in r, where it can be told in doubles: x * x rounded
// to 64 bits, h + l, then x * (h + l).
IN_DOUBLES_INLINE bool cube_in_doubles(double x, double& r)
{
    using namespace in_doubles;
    double h, e, l, p, t, err;
    two_product(x, x, h, e);
    if (!product_in_range(x, x, h) || !round_to_wide(h, e, 0, l) || !product_of_wide(x, h, l, p, t, err))
        return false;
    r = p;
    return rounds_to(p, t, err);
}

// to_double(extended(a) * (extended(i) * step + origin) + b) in r, where it can be told
// in doubles: the abscissa rounded to 64 bits as it is formed, xh + xl, then
// a * (xh + xl) rounded so, p + pl, then b + p + pl.
IN_DOUBLES_INLINE bool line_value_in_doubles(double a, double i, double step, double origin, double b, double& r)
{
    using namespace in_doubles;
    double p, e, lo, xh, xt, xerr, xl, q, qt, qerr, ql, s, t, err;
    two_product(i, step, p, e);
    if (!product_in_range(i, step, p) || !round_to_wide(p, e, 0, lo)) return false;
    sum_of_wide(origin, p, lo, xh, xt, xerr);
    const int ex = biased_exponent(xh);
    if (ex < 0x100 || ex > 0x5FF || power_of_two(xh) || !round_to_wide(xh, xt, xerr, xl)) return false;
    if (!product_of_wide(a, xh, xl, q, qt, qerr)) return false;
    const int eq = biased_exponent(q);
    if (eq < 0x100 || eq > 0x5FF || power_of_two(q) || !round_to_wide(q, qt, qerr, ql)) return false;
    sum_of_wide(b, q, ql, s, t, err);
    r = s;
    if (t == 0 && err == 0) return std::isfinite(s);  // exact
    return rounds_to(s, t, err);
}

// The neighbour index of resampling, from q = (x - s) / h rounded to 64 bits as it is
// formed: n where q >= n, q truncated where 0 < q < n, else 0; in i, where it can be
// told in doubles. q lies within 2^-51 * q of the double quotient q1, so q1 tells the
// truncation except near an integer m, where it is m when q >= m, that is when the exact
// quotient is at least m less half the 64-bit unit u below m (a tie rounds to m, whose
// significand is even): the sign of (x - s) - m * h + h * u / 2, summed exactly.
IN_DOUBLES_INLINE bool node_index_in_doubles(double x, double s, double h, long n, long& i)
{
    using namespace in_doubles;
    double dh, dl;
    const int eh = biased_exponent(h);
    if (!difference_wide(x, s, dh, dl) || eh < 0x100 || eh > 0x5FF) return false;
    if ((dh > 0) != (h > 0)) {  // q < 0
        i = 0;
        return true;
    }
    const double q1 = dh / h;
    if (q1 >= static_cast<double>(n) + 2) {
        i = n;
        return true;
    }
    const double m = std::floor(q1 + 0.5);
    double k;  // the truncation, converted only below n
    if (std::fabs(q1 - m) > q1 * 0x1p-45) {
        k = std::floor(q1);
    } else {
        double mp, me;
        two_product(m, h, mp, me);
        if (!product_in_range(m, h, mp)) return false;
        // dh - mp is exact, the two within a factor of 2; h * u / 2 is h scaled by a power of two.
        const double half_unit = h * power(biased_exponent(m - 0.5) - 64);
        const int sign = sign_of_sum(dh - mp, dl, -me, half_unit);
        k = (h > 0 ? sign >= 0 : sign <= 0) ? m : m - 1;
    }
    i = k < static_cast<double>(n) ? static_cast<long>(k) : n;
    return true;
}

// to_double((extended(x) - x0) * (extended(y1) - y0) / (extended(x1) - x0) + y0), the
// interpolation between neighbours, in r, where it can be told in doubles: x - x0 and
// x1 - x0 exact (x0 <= x and x1 close), y1 - y0 rounded to 64 bits, b + bl; their
// product so, p + pl; the quotient by c = x1 - x0 as q1 = p / c and the remainder
// divided, within 2^-44 of a unit of q1, rounded so, qs + ql; then y0 + qs + ql.
IN_DOUBLES_INLINE bool interpolation_in_doubles(double x, double x0, double x1, double y0, double y1, double& r)
{
    using namespace in_doubles;
    double a, at, c, ct, b, bl, p, pt, perr, pl;
    two_sum(x, -x0, a, at);
    two_sum(x1, -x0, c, ct);
    if (at != 0 || ct != 0 || !inner(c) || !difference_wide(y1, y0, b, bl) || b == 0 ||
        !product_of_wide(a, b, bl, p, pt, perr) || !inner(p) || !round_to_wide(p, pt, perr, pl))
        return false;
    const double q1 = p / c;
    double m, me;
    two_product(q1, c, m, me);
    if (!inner(q1) || !product_in_range(q1, c, m)) return false;
    const double q2 = ((p - m) + pl - me) / c;  // p - m exact, the two within a factor of 2
    double qs, qt, ql, s, t, err;
    two_sum(q1, q2, qs, qt);
    if (!inner(qs) || !round_to_wide(qs, qt, power(biased_exponent(q1) - 96), ql)) return false;
    sum_of_wide(y0, qs, ql, s, t, err);
    r = s;
    if (t == 0 && err == 0) return std::isfinite(s);  // exact
    return rounds_to(s, t, err);
}

}  // namespace core

#undef IN_DOUBLES_INLINE
