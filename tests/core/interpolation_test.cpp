#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "combine.h"
#include "extended.h"
#include "format.h"
#include "grid.h"
#include "interpolation.h"
#include "tabulate.h"
#include "truncate.h"

namespace {

std::vector<std::string> printed(const std::vector<double>& values)
{
    std::vector<std::string> out;
    for (double v : values) out.push_back(core::format_number(v));
    return out;
}

std::vector<double> square(double start, double ending, double step)
{
    return core::tabulate_square(core::point_count(core::count_before_truncation(start, ending, step)),
                                 step, start);
}

struct ResampleCase {
    const char* name;
    double start, ending, old_step, new_step;
    std::vector<std::string> values;  // as printed
    friend void PrintTo(const ResampleCase& c, std::ostream* os) { *os << c.name; }
};

class Resample : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resample, SquareOntoTheNewGrid)
{
    const ResampleCase c = GetParam();
    const std::vector<double> y = square(c.start, c.ending, c.old_step);
    EXPECT_EQ(printed(core::resample(y, c.old_step, c.start, c.ending, c.new_step)), c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, Resample,
    ::testing::Values(
        ResampleCase{"halved_step", 0, 1, 0.2, 0.1,
                     {"0", "0.02", "0.04", "0.1", "0.16", "0.26", "0.36", "0.5", "0.64", "0.82", "1"}},
        // The last new point lies past the last old node 0.9: extrapolated along [0.6, 0.9].
        ResampleCase{"past_last_node", 0, 1, 0.3, 0.25, {"0", "0.075", "0.27", "0.585", "0.96"}},
        // One old point: every new point takes its value.
        ResampleCase{"one_old_point", 2, 3, 100, 0.25, {"4", "4", "4", "4", "4"}},
        // Downward grids: old 1, 0.5, 0 and new 1, 0.75, ..., 0.
        ResampleCase{"downward", 1, 0, -0.5, -0.25, {"1", "0.625", "0.25", "0.125", "0"}},
        // A new count of zero.
        ResampleCase{"no_new_points", 1, 0.5, 0.1, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Resample, OldTableThatLostTheEndOfTheInterval)
{
    // Old grid 0 ... 0.6 (7 points, the count 7.99... truncated); the new one reaches 0.7.
    const std::vector<double> y = square(0, 0.7, 0.1);
    ASSERT_EQ(y.size(), 7u);
    const std::vector<double> r = core::resample(y, 0.1, 0, 0.7, 0.02);
    ASSERT_EQ(r.size(), 36u);
    EXPECT_EQ(core::format_number(r[30]), "0.36");   // on the last old node
    EXPECT_EQ(core::format_number(r[31]), "0.382");  // past it: along [0.5, 0.6]
    EXPECT_EQ(core::format_number(r[35]), "0.47");   // i0 is 7, one past the table
}

TEST(Resample, LastNodeKeepsItsValue)
{
    // The formula would read one past the table there; with inf beyond, it would be nan.
    const std::vector<double> y = {1, 3, HUGE_VAL};
    const std::vector<double> r = core::resample(y, 0.5, 0, 1, 0.5);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[2], HUGE_VAL);
    EXPECT_EQ(core::resample({1, 3, -2}, 0.5, 0, 1, 0.25).back(), -2);
}

// Every node keeps its value whatever its neighbours hold; between nodes a segment that
// touches nan or an infinity gives what the formula gives.
TEST(Resample, NodesBesideNanAndInfinitiesKeepTheirValues)
{
    const double nan = std::nan("");
    const std::vector<double> y = {1, 2, nan, 4, HUGE_VAL, 6, -HUGE_VAL, 8};
    struct Grid {
        const char* name;
        double start, ending, step;
    };
    for (const Grid g : {Grid{"upward", 0, 3.5, 0.5}, Grid{"downward", 0, -3.5, -0.5}}) {
        // The old grid itself, then halved: nodes at the even indices.
        EXPECT_EQ(printed(core::resample(y, g.step, g.start, g.ending, g.step)),
                  printed(y)) << g.name;
        const std::vector<std::string> halved =
            printed(core::resample(y, g.step, g.start, g.ending, g.step / 2));
        const std::vector<std::string> expected = {
            "1", "1.5", "2", "nan", "nan", "nan", "4", "inf", "inf", "nan", "6", "-inf", "-inf", "nan", "8"};
        EXPECT_EQ(halved, expected) << g.name;
    }
}

// x^3 + x^2 on [-6.6e102, 6.6e102] with step 2e101: -inf up to node 4, -1.75616e+308 at
// node 5. Resampled with the same step, the quotients of points 4 and 5 fall just short
// of 4 and 5, so both points go through the formula, which meets -inf there and gives
// nan; each takes its node's value instead.
TEST(Resample, PointOnTheNodeAboveTheTruncatedIndexKeepsTheNodesValue)
{
    const double s = -6.6e102, e = 6.6e102, h = 2e101;
    const int n = core::point_count(core::count_before_truncation(s, e, h));
    const std::vector<double> y =
        core::combine(core::Operation::sum, core::tabulate_cube(n, h, s), core::tabulate_square(n, h, s));
    ASSERT_EQ(y.size(), 67u);
    ASSERT_EQ(y[4], -HUGE_VAL);
    ASSERT_EQ(core::format_number(y[5]), "-1.75616e+308");
    const std::vector<double> r = core::resample(y, h, s, e, h);
    EXPECT_EQ(r[4], -HUGE_VAL);
    EXPECT_EQ(r[5], y[5]);
    EXPECT_EQ(printed(r), printed(y));
}

// The index of a point from its quotient: as the type's own truncation at and around
// integers, a unit of the last place below and above them (where the double nearest
// rounds across), and at random.
TEST(TruncateIndex, AsTruncateEverywhereBelowTheLargestInt)
{
    std::vector<core::extended> quotients;
    for (const double k : {1.0, 2.0, 3.0, 4.0, 5.0, 7.0, 1000.0, 1048576.0, 1e9, 2147483646.0}) {
        for (int e = -63; e <= -1; ++e) {
            const double d = std::ldexp(k, e);  // from one unit of the last place up
            quotients.push_back(core::extended(k) - core::extended(d));
            quotients.push_back(core::extended(k) + core::extended(d));
        }
        quotients.push_back(core::extended(k));
    }
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> whole(0, 2147483647.0), part(-1, 1);
    for (int i = 0; i < 100000; ++i)
        quotients.push_back(core::extended(whole(random)) + core::extended(std::ldexp(part(random), -30)));
    quotients.push_back(core::extended(0.0));
    for (const core::extended& q : quotients) {
        if (!(q >= core::extended(0.0)) || !(q < core::extended(2147483647.0))) continue;
        ASSERT_EQ(core::truncate_index(q), core_test::truncate(q)) << core::to_double(q);
    }
}

TEST(Resample, WithTheOldStepLeavesThePrintedValues)
{
    const std::vector<double> y = core::tabulate_cube(21, 0.1, -1);
    EXPECT_EQ(printed(core::resample(y, 0.1, -1, 1, 0.1)), printed(y));
}

TEST(Resample, EmptyOldTableGivesNan)
{
    const std::vector<double> r = core::resample({}, 0.5, 0, 1, 0.5);
    ASSERT_EQ(r.size(), 3u);
    for (double v : r) EXPECT_TRUE(std::isnan(v));
}

}  // namespace
