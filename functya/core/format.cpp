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

#if defined(TABULATE_NO_FLOAT_CHARCONV)

// The C++ library has no to_chars for double here. The C library's printf takes its
// decimal point from LC_NUMERIC ("," under ru_RU), and no one way of giving it the C
// locale is there on every system (uselocale is POSIX's); so the digits of v = m * 2^e
// are worked out with integers, the same everywhere: v = N * 10^shift, with N = m * 2^e
// and shift = 0 where e >= 0, N = m * 5^-e and shift = e where e < 0. N has at most 767
// digits (m * 5^1074).
class ExactDecimal {
public:
    explicit ExactDecimal(std::uint64_t m) { multiply_add(0, m); }
    void multiply(std::uint32_t factor) { multiply_add(factor, 0); }
    // Writes N's digits at to (room for 9 * limbs) and returns their end.
    char* digits(char* to) const
    {
        char* p = std::to_chars(to, to + 9, limb_[size_ - 1]).ptr;
        for (int i = size_ - 2; i >= 0; --i, p += 9) {
            std::uint32_t l = limb_[i];
            for (int k = 8; k >= 0; --k, l /= 10) p[k] = static_cast<char>('0' + l % 10);
        }
        return p;
    }
    static constexpr int limbs = 86;  // 767 digits, 9 in each

private:
    static constexpr std::uint32_t base = 1000000000;
    // N = N * factor + add, limb by limb in base 10^9: each product stays below 2^62.
    void multiply_add(std::uint32_t factor, std::uint64_t add)
    {
        std::uint64_t carry = add;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t q = std::uint64_t{limb_[i]} * factor + carry;
            limb_[i] = static_cast<std::uint32_t>(q % base);
            carry = q / base;
        }
        for (; carry != 0; carry /= base) limb_[size_++] = static_cast<std::uint32_t>(carry % base);
    }
    std::uint32_t limb_[limbs] = {};  // least significant first
    int size_ = 0;
};

// The six digits of v (finite, not zero), exactly: N's first six, rounded half to even
// by the digits that follow. Writes them at digits and returns the decimal exponent.
int exact_digits(double v, char (&digits)[2 * significant])
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = biased != 0 ? fraction | std::uint64_t{1} << 52 : fraction;
    int e = biased != 0 ? biased - 1075 : -1074;
    ExactDecimal n(m);
    int shift = 0;
    if (e >= 0) {
        for (; e >= 31; e -= 31) n.multiply(std::uint32_t{1} << 31);
        n.multiply(std::uint32_t{1} << e);
    } else {
        shift = e;
        for (int k = -e; k > 0; k -= 13) {  // 5^13 is the largest power below 2^31
            std::uint32_t power = 1;
            for (int j = std::min(k, 13); j > 0; --j) power *= 5;
            n.multiply(power);
        }
    }

    char text[9 * ExactDecimal::limbs];
    char* end = n.digits(text);
    const int length = static_cast<int>(end - text);
    int exponent = length - 1 + shift;
    std::memset(digits, '0', sizeof digits);
    std::memcpy(digits, text, static_cast<std::size_t>(std::min(length, significant)));
    if (length > significant) {
        const char next = text[significant];
        const bool beyond = std::any_of(text + significant + 1, end, [](char c) { return c != '0'; });
        if (next > '5' || (next == '5' && (beyond || (digits[significant - 1] - '0') % 2 == 1))) {
            int i = significant - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {  // 999999.5 and above: 1e+006
                digits[0] = '1';
                ++exponent;
            }
        }
    }
    return exponent;
}

// The six digits of a > 0 as format_number finds them, from t = a * 10^(5 - exponent),
// the power taken in two steps where one would leave double's range (a below 10^-303):
// each step adds an error of about an ulp, far below the 10^-6 from a half-integer
// within which this gives up (false) and leaves the digits to exact_digits.
bool scaled_digits(double a, char (&digits)[2 * significant], int& exponent)
{
    exponent = static_cast<int>(std::floor(std::log10(a)));
    for (int pass = 0; pass < 3; ++pass) {  // log10 may be one off at a power of ten
        const int k = significant - 1 - exponent;
        const double t = k > 300 ? a * power_of_ten(300) * power_of_ten(k - 300) : a * power_of_ten(k);
        if (t >= 1e6) {
            ++exponent;
        } else if (t < 1e5) {
            --exponent;
        } else {
            unsigned n = static_cast<unsigned>(t + 0.5);
            if (std::fabs(std::fabs(t - n) - 0.5) < 1e-6) return false;
            if (n == 1000000) {
                n = 100000;
                ++exponent;
            }
            std::memcpy(digits, digit_pairs(n / 10000), 2);
            std::memcpy(digits + 2, digit_pairs(n / 100 % 100), 2);
            std::memcpy(digits + 4, digit_pairs(n % 100), 2);
            return true;
        }
    }
    return false;
}

// %.6g of a finite v other than zero, right in every case: the integers decide only the
// near ties, which are rare, as N may have hundreds of digits.
char* format_exact(char* first, double v)
{
    char* p = first;
    if (std::signbit(v)) *p++ = '-';
    char digits[2 * significant] = {};
    int exponent = 0;
    if (!scaled_digits(std::fabs(v), digits, exponent)) exponent = exact_digits(v, digits);
    int count = significant;
    while (count > 1 && digits[count - 1] == '0') --count;
    return put_general(p, digits, count, exponent);
}

#else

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

#endif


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
