#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "m4.h"
#include "plot_tables.h"

namespace {

struct Columned {
    double x0, dx, x_min, x_max;
    int columns;
    friend void PrintTo(const Columned& c, std::ostream* os)
    {
        *os << "x0 " << c.x0 << " dx " << c.dx << " columns " << c.columns;
    }
};

class M4 : public ::testing::TestWithParam<Columned> {};

// Whatever the series, each pixel column keeps its first, last, lowest and highest point,
// and nothing else is drawn.
TEST_P(M4, DrawsFirstLastLowestAndHighestOfEveryColumn)
{
    const Columned c = GetParam();
    const std::vector<double> y = plot_tables::random_walk(100000, 7);

    const std::vector<std::size_t> drawn = plot_tables::m4(y, c.x0, c.dx, c.x_min, c.x_max, c.columns);
    ASSERT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    ASSERT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end());

    // The columns computed here in another way (the grids keep every point well away from
    // a column boundary): the points of column k are the i with
    // x_min + k·w <= x_i < x_min + (k + 1)·w.
    const double w = (c.x_max - c.x_min) / c.columns;
    std::vector<std::vector<std::size_t>> by_column(c.columns);
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double x = static_cast<double>(i) * c.dx + c.x0;
        const int k = std::min(c.columns - 1, static_cast<int>((x - c.x_min) / w));
        by_column[k].push_back(i);
    }
    std::set<std::size_t> want;
    for (const auto& points : by_column) {
        if (points.empty()) continue;
        want.insert(points.front());
        want.insert(points.back());
        want.insert(*std::min_element(points.begin(), points.end(), [&](auto a, auto b) { return y[a] < y[b]; }));
        want.insert(*std::max_element(points.begin(), points.end(), [&](auto a, auto b) { return y[a] < y[b]; }));
    }
    EXPECT_EQ(std::set<std::size_t>(drawn.begin(), drawn.end()), want);
    EXPECT_LE(drawn.size(), 4u * c.columns);
}

INSTANTIATE_TEST_SUITE_P(Grids, M4,
                         ::testing::Values(Columned{0, 1, 0, 99999, 700},            // index axis
                                           Columned{-1, 2e-5, -1.04, 1.04, 997},     // x with margins
                                           Columned{1, -1e-5, 0, 1, 333},            // a grid running down
                                           Columned{0, 1, 0, 99999, 200000}));       // fewer points than columns

TEST(M4, NonFiniteValuesBreakTheLineOncePerRun)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> y(1000, 1.0);
    y[10] = nan;
    y[500] = inf;
    y[501] = -inf;
    y[502] = nan;
    y[999] = nan;
    const std::vector<std::size_t> drawn = plot_tables::m4(y, 0, 1, 0, 999, 10);
    std::vector<std::size_t> breaks;
    for (std::size_t i : drawn)
        if (!std::isfinite(y[i])) breaks.push_back(i);
    EXPECT_EQ(breaks, (std::vector<std::size_t>{10, 500, 999}));
    // The points on both sides of a break are drawn: the line ends and begins there.
    for (std::size_t i : {9u, 11u, 499u, 503u, 998u}) EXPECT_TRUE(std::count(drawn.begin(), drawn.end(), i)) << i;
}

TEST(M4, AFewPointsAreAllDrawn)
{
    const std::vector<double> y = {3, 1, 4, 1, 5};
    EXPECT_EQ(plot_tables::m4(y, 0, 1, 0, 4, 1000), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(plot_tables::m4({}, 0, 1, 0, 1, 10), std::vector<std::size_t>{});
}

}  // namespace
