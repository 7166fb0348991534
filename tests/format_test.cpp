/*
 * Checks the text that core gives for numbers and indices: six significant digits as a stream
 * writes them by default, but with at least three exponent digits and no sign on nan. A table of
 * value and text pairs drives the parameterised test. The separate tests take values that come out
 * of a computation, a division by zero or a tabulated cube, and the integer indices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "functya/format.h"
#include "functya/tabulate.h"

namespace {

struct FormatCase {
    double value;
    const char* text;
    // GoogleTest finds this by argument-dependent lookup and names a case by its expected text
    // instead of dumping the bytes of the struct.
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }
};

class NumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormat, MatchesTheStreamDefaultFormat)
{
    EXPECT_EQ(core::format_number(GetParam().value), GetParam().text);
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The pairs sit around the changes of notation: 999999 stays plain, while 999999.5 rounds up to a
// seventh digit and becomes 1e+006. At the small end 0.0001 stays plain and 0.00001 becomes
// 1e-005.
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
    // Being volatile, zero is read at run time, so the division is done by the processor and not
    // folded by the compiler.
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

TEST(IndexFormat, Decimal)
{
    char buf[core::number_room];
    EXPECT_EQ(std::string(buf, core::format_index(buf, 0)), "0");
    // The largest 32-bit int, the longest index of that type with ten digits.
    EXPECT_EQ(std::string(buf, core::format_index(buf, 2147483647)), "2147483647");
}

}  // namespace
