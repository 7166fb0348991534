/*
 * Checks the least-squares line and the table computed back from it. The fit receives only the
 * values, so the step and origin passed with them decide where the points lie; line_table must get
 * the same pair to land on those points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit.h"
#include "format.h"
#include "tabulate.h"

namespace {

TEST(FitLine, PointsOnALineGiveThatLine)
{
    const std::vector<double> y = {-1, -0.5, 0, 0.5, 1};  // 2x - 1 on [0, 1], step 0.25
    const core::Line line = core::fit_line(y, 0.25, 0);
    EXPECT_EQ(line.a, 2);
    EXPECT_EQ(line.b, -1);
    EXPECT_EQ(core::line_table(line, 5, 0.25, 0), y);
}

TEST(FitLine, CubeOnThreePoints)
{
    const std::vector<double> y = core::tabulate_cube(3, 0.5, 0);  // 0, 0.125, 1
    const core::Line line = core::fit_line(y, 0.5, 0);
    // With x = 0, 0.5, 1 the sums are x 1.5, y 1.125, xy 1.0625, xx 1.25, so a = (3 * 1.0625 - 1.5
    // * 1.125) / (3 * 1.25 - 1.5 * 1.5) = 1 and b = (1.125 - 1.5) / 3.
    EXPECT_EQ(line.a, 1);
    EXPECT_EQ(line.b, -0.125);
    EXPECT_EQ(core::line_table(line, 3, 0.5, 0), (std::vector<double>{-0.125, 0.375, 0.875}));
}

TEST(FitLine, SumOfCubeAndSquare)
{
    const core::Line line = core::fit_line({0, 0.375, 2}, 0.5, 0);
    // Compared as printed, because the intercept (2.375 - 2 * 1.5) / 3 = -0.625 / 3 has no exact
    // double.
    EXPECT_EQ(core::format_number(line.a), "2");
    EXPECT_EQ(core::format_number(line.b), "-0.208333");
}

TEST(FitLine, UsesTheStepAndOriginPassedIn)
{
    // The same values read as lying on [1, 2] with step 0.5 move the intercept.
    const core::Line line = core::fit_line({0, 0.5, 1}, 0.5, 1);
    // From origin 0 these values lie on y = x; from origin 1 they lie on y = x - 1.
    EXPECT_EQ(line.a, 1);
    EXPECT_EQ(line.b, -1);
}

TEST(FitLine, OnePointIsFittedByTheHorizontalLineThroughIt)
{
    // The general formula gives a = 0.00309957, b = 0.000690043 here: rounding residue.
    const std::vector<double> y = core::tabulate_cube(1, 0.1, 0.1);
    const core::Line line = core::fit_line(y, 0.1, 0.1);
    EXPECT_EQ(line.a, 0);
    EXPECT_EQ(line.b, y[0]);
    EXPECT_EQ(core::line_table(line, 1, 0.1, 0.1), y);
    // A lone infinite value must become the intercept as it stands; in the general formula 0 * inf
    // would make it nan.
    EXPECT_EQ(core::fit_line({HUGE_VAL}, 1, 0).b, HUGE_VAL);
}

TEST(FitLine, EmptyTableGivesNan)
{
    // An empty table is valid input: its line is nan in both coefficients, and its table has no
    // points.
    const core::Line line = core::fit_line({}, 0.1, 0);
    EXPECT_TRUE(std::isnan(line.a));
    EXPECT_TRUE(std::isnan(line.b));
    EXPECT_TRUE(core::line_table(line, 0, 0.1, 0).empty());
}

}  // namespace
