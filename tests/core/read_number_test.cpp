/*
 * Runs core::read_number and core::read_index over fixed texts and over what core::format_number
 * writes. A parameterised suite takes the accepted forms, and plain tests take nan and the refused
 * texts. A seeded loop then sends doubles through format_number, read_number and format_number
 * again, with strtod judging the middle step. The tests share no mutable state, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "format.h"
#include "read_number.h"

namespace {

struct ReadCase {
    const char* text;
    double value;
    // googletest finds this by argument-dependent lookup and names a failing case by its text.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.text; }
};

class ReadNumber : public ::testing::TestWithParam<ReadCase> {};

const double inf = std::numeric_limits<double>::infinity();

TEST_P(ReadNumber, EveryFormOfTheTables)
{
    double v = 0;
    ASSERT_TRUE(core::read_number(GetParam().text, v));
    EXPECT_EQ(v, GetParam().value);
    // 0.0 == -0.0 holds, so only the sign bit tells "-0" from "0".
    EXPECT_EQ(std::signbit(v), std::signbit(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadNumber,
    ::testing::Values(ReadCase{"0", 0.0}, ReadCase{"-0", -0.0}, ReadCase{"0.008", 0.008},
                      ReadCase{"-0.125", -0.125}, ReadCase{"1e-005", 1e-5},
                      ReadCase{"-1.5e+010", -1.5e10}, ReadCase{"1.23457e+006", 1234570},
                      ReadCase{"1.71057e-049", 1.71057e-49}, ReadCase{"1.79769e+308", 1.79769e308},
                      ReadCase{"4.94066e-324", 4.94066e-324}, ReadCase{"inf", inf},
                      ReadCase{"-inf", -inf}));

TEST(ReadNumber, Nan)
{
    double v = 0;
    ASSERT_TRUE(core::read_number("nan", v));
    EXPECT_TRUE(std::isnan(v));
}

TEST(ReadNumber, RefusesWhatIsNotOneNumber)
{
    // The last two are well formed but outside the range of double: neither inf nor 0 may stand in
    // for them.
    for (const char* text : {"", " 1", "1 ", "+1", "1,5", "0x10", "1e", "--1", "1.2.3", "e5", "x",
                             "1e+400", "1e-400"}) {
        double v = 7;
        EXPECT_FALSE(core::read_number(text, v)) << '"' << text << '"';
    }
}

// Every text format_number writes reads back as the nearest double to it (strtod in the
// C locale says which), and that double is written as the same text.
TEST(ReadNumber, ReadsBackWhatFormatNumberWrites)
{
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> exponent(-330, 310);
    std::uniform_real_distribution<double> mantissa(1, 10);
    for (int n = 0; n < 200000; ++n) {
        double v;
        if (n % 2 == 0) {
            const std::uint64_t bits = random();  // any bit pattern: subnormals, huge, tiny
            std::memcpy(&v, &bits, sizeof v);
            // A nan would fail the equality below even when read correctly.
            if (!std::isfinite(v)) continue;
        } else {
            // The exponents overshoot the range on purpose: pow gives inf for 309 and 0 for -330,
            // so both also pass through the round trip. Of the odd n, 1, 5, 9... are negative.
            v = mantissa(random) * std::pow(10.0, exponent(random)) * (n % 4 == 1 ? -1 : 1);
        }
        const std::string text = core::format_number(v);
        double back = 0;
        ASSERT_TRUE(core::read_number(text, back)) << text;
        ASSERT_EQ(back, std::strtod(text.c_str(), nullptr)) << text;
        ASSERT_EQ(core::format_number(back), text);
    }
}

TEST(ReadIndex, DigitsOnly)
{
    std::uint64_t i = 0;
    ASSERT_TRUE(core::read_index("1000000", i));
    EXPECT_EQ(i, 1000000u);
    ASSERT_TRUE(core::read_index("0", i));
    EXPECT_EQ(i, 0u);
    // The last text has 20 digits and exceeds 2^64 - 1 = 18446744073709551615.
    for (const char* text : {"", "-1", "+1", "1.0", "1 ", "a", "99999999999999999999"})
        EXPECT_FALSE(core::read_index(text, i)) << '"' << text << '"';
}

}  // namespace
