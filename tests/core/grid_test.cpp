/*
 * Checks how an interval and a step become a grid. The count is first a double, (ending - start) /
 * step + 1; count_fits tells whether it is usable under a limit, point_count truncates it to an
 * int, and abscissa places each index at start + index * step. The cases sit where extended and
 * double arithmetic part, or where a conversion to int would overflow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "format.h"
#include "grid.h"

namespace {

struct CountCase {
    double start, ending, step;
    int count;
    // GoogleTest finds this by argument lookup and prints the grid in place of raw bytes when a
    // case fails.
    friend void PrintTo(const CountCase& c, std::ostream* os)
    {
        *os << "[" << c.start << ", " << c.ending << "] step " << c.step;
    }
};

class PointCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PointCount, TruncatesTheExtendedQuotient)
{
    const CountCase c = GetParam();
    EXPECT_EQ(core::point_count(core::count_before_truncation(c.start, c.ending, c.step)), c.count);
}

// Truncation runs toward zero and negative counts become 0: [1, 0.5] with step 1 gives -0.5 + 1 =
// 0.5, so no points, while [0, 1] with step 100 gives 1.01, so the start alone.
INSTANTIATE_TEST_SUITE_P(Grids, PointCount,
                         ::testing::Values(CountCase{0, 1, 0.1, 11},      //
                                           CountCase{0, 1, 0.3, 4},       // 4.333...
                                           CountCase{0, 0.3, 0.1, 3},     // just under 4
                                           CountCase{-3, -0.6, 0.1, 25},  // 24 in double arithmetic
                                           CountCase{0, 0.7, 0.1, 7},     //
                                           CountCase{1, 0, -0.5, 3},      // downward grid
                                           CountCase{1, 0.5, 1, 0},       // in [0, 1)
                                           CountCase{0, 1, -0.5, 0},      // below zero
                                           CountCase{0, 1, 100, 1},       //
                                           CountCase{2, 2, 0.1, 1}));

TEST(PointCount, StoredSumBeforeTruncation)
{
    // Neither 0.3 nor 0.1 is exact in binary, so the quotient falls just below 3 and the grid
    // loses its end point.
    EXPECT_EQ(core::count_before_truncation(0, 0.3, 0.1), 3.9999999999999996);
    EXPECT_EQ(core::count_before_truncation(0, 1, -0.5), -1);
}

TEST(PointCount, OutOfRangeValuesNeverReachAnIntConversion)
{
    // Converting a double outside int's range is undefined in C++, so nan and negatives must
    // become 0 and huge counts INT_MAX beforehand.
    EXPECT_EQ(core::point_count(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(core::point_count(-1e300), 0);
    EXPECT_EQ(core::point_count(1e300), INT_MAX);
}

TEST(CountFits, RefusesCountsThatAreNotFiniteOrTooLarge)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(core::count_fits(core::count_before_truncation(0, 1, 0), INT_MAX));  // inf
    EXPECT_FALSE(core::count_fits(core::count_before_truncation(1, 1, 0), INT_MAX));  // nan
    EXPECT_FALSE(core::count_fits(-inf, INT_MAX));
    EXPECT_FALSE(core::count_fits(core::count_before_truncation(0, 1, 1e-10), INT_MAX));
    // The limit applies to the truncated count: 2147483648 is one too many, while 2147483647.9
    // still truncates to INT_MAX.
    EXPECT_FALSE(core::count_fits(2147483648.0, INT_MAX));
    EXPECT_TRUE(core::count_fits(2147483647.9, INT_MAX));  // truncates to the largest int
    EXPECT_TRUE(core::count_fits(-1e300, INT_MAX));        // no points at all
    EXPECT_TRUE(core::count_fits(100000.5, 100000));
    EXPECT_FALSE(core::count_fits(100001, 100000));
}

TEST(Abscissa, ProductIsCarriedUnroundedIntoTheSum)
{
    // 10 * 0.1 in extended precision is 1 + 2^-54, so the grid misses 0 by that much.
    EXPECT_EQ(core::abscissa(10, 0.1, -1), 0x1p-54);
    EXPECT_EQ(core::format_number(core::abscissa(10, 0.1, -1)), "5.55112e-017");
    // A negative step walks down from the start: 1 + 2 * -0.5 = 0. Index 0 returns the start
    // unchanged.
    EXPECT_EQ(core::abscissa(2, -0.5, 1), 0);
    EXPECT_EQ(core::abscissa(0, 0.1, 0.7), 0.7);
}

}  // namespace
