/*
 * Checks core::combine on whole tables and on single values: operand order, division by zero,
 * rounding and tables of unequal length. The table values are binary fractions, so results can be
 * compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combine.h"

namespace {

using core::Operation;

TEST(Combine, PointByPointLeftOperandFirst)
{
    const std::vector<double> l = {0, 0.125, 1}, r = {0, 0.25, 1};
    EXPECT_EQ(core::combine(Operation::sum, l, r), (std::vector<double>{0, 0.375, 2}));
    EXPECT_EQ(core::combine(Operation::difference, l, r), (std::vector<double>{0, -0.125, 0}));
    EXPECT_EQ(core::combine(Operation::product, l, r), (std::vector<double>{0, 0.03125, 1}));
    // 0 / 0 gives nan, which compares unequal even to itself, so the first point needs isnan; the
    // second is 0.125 / 0.25 = 0.5.
    const std::vector<double> q = core::combine(Operation::quotient, l, r);
    EXPECT_TRUE(std::isnan(q[0]));
    EXPECT_EQ(q[1], 0.5);
    EXPECT_EQ(q[2], 1);
}

TEST(Combine, QuotientByZeroIsInfinite)
{
    EXPECT_EQ(core::combine(Operation::quotient, 1, 0), HUGE_VAL);
    EXPECT_EQ(core::combine(Operation::quotient, -1, 0), -HUGE_VAL);
    // The sign of a zero divisor counts: 1 / -0.0 is minus infinity.
    EXPECT_EQ(core::combine(Operation::quotient, 1, -0.0), -HUGE_VAL);
}

TEST(Combine, ExtendedSumRoundedOnceToDouble)
{
    // 1 + (2^-53 + 2^-105): the extended sum drops 2^-105 and the tie then rounds to 1,
    // where a sum in double arithmetic rounds up.
    EXPECT_EQ(core::combine(Operation::sum, 1, 0x1.0000000000001p-53), 1.0);
}

TEST(Combine, RightOperandMayBeLonger)
{
    // The left table sets the length: 1 + 2 gives 3, and the unmatched 3 on the right is ignored.
    EXPECT_EQ(core::combine(Operation::sum, {1}, {2, 3}), (std::vector<double>{3}));
}

}  // namespace
