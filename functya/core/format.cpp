#include "format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace core {

namespace {

constexpr int significant = 6;

// Writes the exponent with its sign and at least three digits.
char* put_exponent(char* p, int exponent)
{
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const unsigned magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 100) *p++ = '0';
    if (magnitude < 10) *p++ = '0';
    return std::to_chars(p, p + 4, magnitude).ptr;
}

// Lays out the six digits d1 ... d6 (value d1.d2...d6 * 10^exponent, the last ones past
// count being trailing zeros) as %g does: fixed notation for exponents from -4 to 5,
// else exponent notation, without the trailing zeros. The copies have fixed lengths,
// for speed: digits has six chars of room after the digits, and what is written past
// the result's end stays within number_room.
char* put_general(char* p, const char (&digits)[2 * significant], int count, int exponent)
{
    if (exponent < -4 || exponent >= significant) {  // d.ddddde+xxx
        p[0] = digits[0];
        p[1] = '.';
        std::memcpy(p + 2, digits + 1, significant - 1);
        return put_exponent(p + (count > 1 ? count + 1 : 1), exponent);
    }
    if (exponent < 0) {  // 0.ddd to 0.000ddd
        std::memcpy(p, "0.000", 5);
        p += 1 - exponent;
        std::memcpy(p, digits, significant);
        return p + count;
    }
    const int whole = exponent + 1;  // ddd or ddd.ddd
    std::memcpy(p, digits, significant);
    if (count <= whole) return p + whole;
    p[whole] = '.';
    std::memcpy(p + whole + 1, digits + whole, significant);
    return p + count + 1;
}

// %.6g through the exact conversion: slower, right in every case.
char* format_exact(char* first, double v)
{
#if defined(TABULATE_NO_FLOAT_CHARCONV)
    // The C library's printf stands in where the C++ library has no to_chars for double;
    // it converts exactly too (musl, glibc). Its "%g" is the same layout.
    char* end = first + std::snprintf(first, number_room, "%.*g", significant, v);
#else
    char* end = std::to_chars(first, first + number_room, v, std::chars_format::general, significant).ptr;
#endif
    char* e = std::find(first, end, 'e');
    if (e == end) return end;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    return put_exponent(e, exponent);
}

// 10^k, the nearest double, for k = -350 ... 350 (0 and inf beyond double's range).
struct PowersOfTen {
    static constexpr int range = 350;
    double value[2 * range + 1];
    PowersOfTen()
    {
        for (int k = -range; k <= range; ++k) value[k + range] = std::pow(10.0, k);
    }
    double operator()(int k) const { return value[k + range]; }
};

const PowersOfTen power_of_ten;

// "00", "01", ... "99": the digits of a number two at a time.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
    const char* operator()(unsigned i) const { return text + 2 * i; }
};

constexpr DigitPairs digit_pairs;

}  // namespace

// Six significant digits of v: the scaled value t = |v| * 10^(5 - exponent) lies in
// [10^5, 10^6) and is rounded to an integer. t is computed in double, whatever the
// platform's long double: 10^k and the product are each within about an ulp, so the
// error of t is below 10^-9 and the rounding is certain unless t lies within 10^-6 of a
// half-integer. The exact conversion decides those (decimal ties, round half to even)
// and the extreme exponents, where 10^k falls out of double's range.
char* format_number(char* first, double v)
{
    if (std::isnan(v)) return std::copy_n("nan", 3, first);
    if (std::isinf(v)) return v < 0 ? std::copy_n("-inf", 4, first) : std::copy_n("inf", 3, first);

    char* p = first;
    if (std::signbit(v)) *p++ = '-';
    const double a = std::fabs(v);
    if (a == 0) {
        *p++ = '0';
        return p;
    }

    // Decimal exponent from the binary one, floor(e2 * log10 2), corrected below.
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const int e2 = biased != 0 ? biased - 1023 : std::ilogb(v);
    int exponent = (e2 * 78913) >> 18;
    double t = a * power_of_ten(significant - 1 - exponent);
    if (t >= 1e6) {
        ++exponent;
        t = a * power_of_ten(significant - 1 - exponent);
    } else if (t < 1e5) {
        --exponent;
        t = a * power_of_ten(significant - 1 - exponent);
    }
    if (!(t >= 1e5 && t < 1e6)) return format_exact(first, v);
    // To nearest; within 10^-6 of a half-integer, where t + 0.5 might round across an
    // integer, the exact conversion takes over.
    unsigned n = static_cast<unsigned>(t + 0.5);
    if (std::fabs(std::fabs(t - n) - 0.5) < 1e-6) return format_exact(first, v);
    if (n == 1000000) {  // 999999.5 and above: 1e+006
        n = 100000;
        ++exponent;
    }

    char digits[2 * significant] = {};
    std::memcpy(digits, digit_pairs(n / 10000), 2);
    std::memcpy(digits + 2, digit_pairs(n / 100 % 100), 2);
    std::memcpy(digits + 4, digit_pairs(n % 100), 2);
    int count = significant;
    while (count > 1 && digits[count - 1] == '0') --count;
    return put_general(p, digits, count, exponent);
}

char* format_index(char* first, int i)
{
    return std::to_chars(first, first + number_room, i).ptr;
}

std::string format_number(double v)
{
    char buf[number_room];
    return std::string(buf, format_number(buf, v));
}

}  // namespace core
