#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "format.h"
#include "tabulate.h"

namespace {

struct FormatCase {
    double value;
    const char* text;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }
};

class NumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormat, MatchesTheStreamDefaultFormat)
{
    EXPECT_EQ(core::format_number(GetParam().value), GetParam().text);
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Values, NumberFormat,
    ::testing::Values(FormatCase{0, "0"}, FormatCase{-0.0, "-0"}, FormatCase{0.008, "0.008"},
                      FormatCase{1, "1"}, FormatCase{-0.125, "-0.125"},
                      FormatCase{0.1 + 0.2, "0.3"}, FormatCase{2.0 / 3, "0.666667"},
                      FormatCase{-0.0416666666666667, "-0.0416667"},
                      FormatCase{1234567, "1.23457e+006"}, FormatCase{999999, "999999"},
                      FormatCase{999999.5, "1e+006"}, FormatCase{1e6, "1e+006"},
                      FormatCase{123456, "123456"}, FormatCase{0.00001, "1e-005"},
                      FormatCase{0.0001, "0.0001"}, FormatCase{0.000123456789, "0.000123457"},
                      FormatCase{-2.5e-7, "-2.5e-007"}, FormatCase{1e100, "1e+100"},
                      FormatCase{1.7976931348623157e308, "1.79769e+308"},
                      FormatCase{5e-324, "4.94066e-324"}, FormatCase{inf, "inf"},
                      FormatCase{-inf, "-inf"}, FormatCase{nan, "nan"},
                      FormatCase{-nan, "nan"}));

TEST(NumberFormat, NanOfZeroByZeroHasNoSign)
{
    volatile double zero = 0;
    const double indefinite = zero / zero;  // the processor's default nan has its sign set
    EXPECT_EQ(core::format_number(indefinite), "nan");
    EXPECT_EQ(core::format_number(std::copysign(nan, -1.0)), "nan");
}

TEST(NumberFormat, CubeOfTheNearZeroAbscissa)
{
    // Index 10 of [-1, 1] with step 0.1 lies at 2^-54, whose cube is 2^-162.
    EXPECT_EQ(core::format_number(core::tabulate_cube(21, 0.1, -1)[10]), "1.71057e-049");
}

// The C library's %.6g (the tests run in the "C" locale) with the exponent widened to
// three digits: an independent conversion to compare with.
std::string reference(double v)
{
    if (std::isnan(v)) return "nan";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    const std::size_t e = s.find('e');
    if (e != std::string::npos && s.size() - (e + 2) < 3) s.insert(e + 2, 3 - (s.size() - (e + 2)), '0');
    return s;
}

TEST(NumberFormat, AgreesWithTheCLibraryAcrossTheWholeRange)
{
    std::mt19937_64 random(20261222);
    std::vector<double> values;
    // Any bit pattern: every exponent, subnormals included.
    for (int i = 0; i < 1000000; ++i) {
        const std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    // Next to the halfway points between six-digit decimals, where the rounding turns:
    // d.ddddd5 * 10^k and its neighbours, for decimal exponents across the range.
    std::uniform_int_distribution<int> mantissa(100000, 999999), exponent(-320, 300);
    for (int i = 0; i < 300000; ++i) {
        const double mid = (mantissa(random) * 10 + 5) * std::pow(10.0, exponent(random) - 6);
        values.push_back(mid);
        values.push_back(std::nextafter(mid, 0.0));
        values.push_back(std::nextafter(mid, HUGE_VAL));
    }
    // Exact decimal ties, rounded half to even, and carries into a new digit.
    for (double v : {1234565.0, 1234575.0, 999999.5, 9999995.0, 99999.95, 0.5, 2.5e-5, 1e-5,
                     123456.5, 999999.4999999999, 1e22, 1e23, 0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp1023})
        values.push_back(v);

    int mismatches = 0;
    for (double v : values) {
        for (double x : {v, -v}) {
            const std::string expected = reference(x);
            if (core::format_number(x) != expected && ++mismatches <= 10)
                ADD_FAILURE() << std::hexfloat << x << ": " << core::format_number(x) << " vs " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << 2 * values.size() << " values";
}

// A value printed stands for the numbers within half_unit of the printed value, relative
// to it; the bound is reached at a power of ten, just below where its printing rounds up.
TEST(NumberFormat, HalfUnitOfTheSixthDigitBoundsWhatAPrintedValueStandsFor)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 100000; ++i) {
        const double x = mantissa(random) * std::pow(10.0, exponent(random));
        const double printed = std::strtod(core::format_number(x).c_str(), nullptr);
        ASSERT_LE(std::fabs(x - printed), core::half_unit * std::fabs(printed) * (1 + 1e-9)) << x;
    }
    for (const double v : {1.0, 1e-300, 1e5, 1e300}) {
        const double x = v * (1 + core::half_unit * (1 - 1e-9));
        const double printed = std::strtod(core::format_number(x).c_str(), nullptr);
        EXPECT_EQ(printed, v) << x;
        EXPECT_GT(std::fabs(x - printed), core::half_unit * std::fabs(printed) * (1 - 1e-8)) << x;
    }
}

TEST(IndexFormat, Decimal)
{
    char buf[core::number_room];
    EXPECT_EQ(std::string(buf, core::format_index(buf, 0)), "0");
    EXPECT_EQ(std::string(buf, core::format_index(buf, 2147483647)), "2147483647");
}

}  // namespace

namespace {

// Counted up from 0, an index's text is format_index's at every step, across each new
// digit; the number's copy gives its text alone.
TEST(FormattedNumber, NextIndexCountsAsFormatIndexDoes)
{
    core::FormattedNumber index(0);
    for (int i = 0; i <= 1'000'001; ++i, index.next_index()) {
        const core::FormattedNumber direct(i);
        ASSERT_EQ(std::string(index.text, index.size), std::string(direct.text, direct.size)) << i;
    }
    core::FormattedNumber last(2147483646);
    last.next_index();
    EXPECT_EQ(std::string(last.text, last.size), "2147483647");

    char line[2 * core::number_room];
    const core::FormattedNumber v(-1.23457e-100);
    char* end = core::put_formatted(core::put_formatted(line, v), index);
    EXPECT_EQ(std::string(line, end), "-1.23457e-1001000002");
}

}  // namespace
