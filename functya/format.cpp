#include "functya/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// Lays out the significant digits d1 d2 ... (value d1.d2... * 10^exponent, no trailing
// zeros) as %g does: fixed notation for exponents from -4 to 5, else exponent notation.
char* put_general(char* p, const char* digits, int count, int exponent)
{
    if (exponent < -4 || exponent >= significant) {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            p = std::copy(digits + 1, digits + count, p);
        }
        return put_exponent(p, exponent);
    }
    if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -exponent - 1, '0');
        return std::copy(digits, digits + count, p);
    }
    const int whole = exponent + 1;
    for (int i = 0; i < whole; ++i) *p++ = i < count ? digits[i] : '0';
    if (count > whole) {
        *p++ = '.';
        p = std::copy(digits + whole, digits + count, p);
    }
    return p;
}

// %.6g through the exact conversion: slower, right in every case.
char* format_exact(char* first, double v)
{
    char* end = std::to_chars(first, first + number_room, v, std::chars_format::general, significant).ptr;
    char* e = std::find(first, end, 'e');
    if (e == end) return end;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    return put_exponent(e, exponent);
}

// 10^k in long double for k = -350 ... 350; exact for 0 <= k <= 27 in the x87 format
// (48 in quad precision, 22 where long double is a double).
struct PowersOfTen {
    static constexpr int range = 350;
    long double value[2 * range + 1];
    PowersOfTen()
    {
        for (int k = -range; k <= range; ++k) value[k + range] = std::pow(10.0L, k);
    }
    long double operator()(int k) const { return value[k + range]; }
};

const PowersOfTen power_of_ten;

}  // namespace

// Six significant digits of v: the scaled value t = v * 10^(5 - exponent) lies in
// [10^5, 10^6) and is rounded to an integer. t is computed in long double with a
// relative error below 10^-15 (10^-18 in the x87 format, 10^-33 in AArch64's quad
// precision), so the rounding is certain unless t lies within 10^-6 of a half-integer;
// then the exact conversion decides (decimal ties, round half to even).
char* format_number(char* first, double v)
{
    if (std::isnan(v)) return std::copy_n("nan", 3, first);
    if (std::isinf(v)) return v < 0 ? std::copy_n("-inf", 4, first) : std::copy_n("inf", 3, first);

    char* p = first;
    if (std::signbit(v)) *p++ = '-';
    const long double a = std::fabs(static_cast<long double>(v));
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
    long double t = a * power_of_ten(significant - 1 - exponent);
    if (t >= 1e6L) {
        ++exponent;
        t = a * power_of_ten(significant - 1 - exponent);
    } else if (t < 1e5L) {
        --exponent;
        t = a * power_of_ten(significant - 1 - exponent);
    }
    // Where long double is only a double, the extreme exponents fall out of its range.
    if (!(t >= 1e5L && t < 1e6L)) return format_exact(first, v);
    long long n = std::llrint(t);  // to nearest, in the current (default) rounding mode
    if (std::fabs(std::fabs(t - n) - 0.5L) < 1e-6L) return format_exact(first, v);
    if (n == 1000000) {  // 999999.5 and above: 1e+006
        n = 100000;
        ++exponent;
    }

    char digits[significant];
    for (int i = significant - 1; i >= 0; --i, n /= 10) digits[i] = static_cast<char>('0' + n % 10);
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
