#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "m4.h"
#include "plot_tables.h"
#include "reduction.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

plot::Reduced reduce(const std::vector<double>& y, std::size_t room)
{
    plot::Reducer r(room);
    for (double v : y) r.add(v);
    return r.take();
}

// The indices, in the series, of the M4 points of columns `width` indices wide.
std::vector<std::uint64_t> m4_of_kept(const plot::Reduced& r, std::uint64_t width)
{
    const int columns = static_cast<int>((r.count + width - 1) / width);
    std::vector<std::uint64_t> points;
    for (std::size_t k : plot::m4(r.index, r.values, 0, 1, 0, static_cast<double>(width) * columns, columns))
        points.push_back(r.index[k]);
    return points;
}

std::vector<std::uint64_t> m4_of_all(const std::vector<double>& y, std::uint64_t width)
{
    const int columns = static_cast<int>((y.size() + width - 1) / width);
    const std::vector<std::size_t> drawn = plot_tables::m4(y, 0, 1, 0, static_cast<double>(width) * columns, columns);
    return std::vector<std::uint64_t>(drawn.begin(), drawn.end());
}

struct Walk {
    std::size_t points;
    std::size_t room;
    bool rounded;  // values of many ties
    friend void PrintTo(const Walk& w, std::ostream* os)
    {
        *os << w.points << " points, room " << w.room << (w.rounded ? ", ties" : "");
    }
};

class Reduction : public ::testing::TestWithParam<Walk> {};

// Columns of whole buckets have the same first, last, lowest and highest points among
// the points kept as among all, however long the series and however small the room.
TEST_P(Reduction, ColumnsOfWholeBucketsKeepTheirM4Points)
{
    const Walk w = GetParam();
    const std::vector<double> y = plot_tables::random_walk(w.points, 11, w.rounded);

    const plot::Reduced r = reduce(y, w.room);
    EXPECT_EQ(r.count, y.size());
    EXPECT_EQ(r.non_finite, 0u);
    ASSERT_EQ(r.index.size(), r.values.size());
    EXPECT_LE(r.index.size(), w.room + 14);
    EXPECT_TRUE(std::is_sorted(r.index.begin(), r.index.end()));
    for (std::size_t k = 0; k < r.index.size(); ++k) ASSERT_EQ(r.values[k], y[r.index[k]]);
    if (y.size() <= w.room) {
        EXPECT_EQ(r.index.size(), y.size());
    }
    // Buckets are powers of two, and enough of them are kept to be finer than any picture.
    EXPECT_EQ(r.bucket & (r.bucket - 1), 0u);
    EXPECT_GE((y.size() + r.bucket - 1) / r.bucket, std::min(y.size(), w.room / 16));
    for (std::uint64_t width = r.bucket; width <= 64 * r.bucket && width <= y.size(); width *= 2)
        EXPECT_EQ(m4_of_kept(r, width), m4_of_all(y, width)) << "columns of " << width;
}

INSTANTIATE_TEST_SUITE_P(Walks, Reduction,
                         ::testing::Values(Walk{1000, 1000, false},       // fits the room: all kept
                                           Walk{1000, 32, false},         // the smallest room
                                           Walk{300000, 4096, false},     // many coarsenings
                                           Walk{300000, 4096, true},      // ties
                                           Walk{1 << 20, 1 << 17, false}));  // the room of a picture

// A run of non-finite values is kept as its first point, and the line is broken there;
// a bucket of many breaks keeps at most a few points, the first and the last break.
TEST(Reduction, NonFiniteValuesBreakTheLineWithinBoundedRoom)
{
    std::vector<double> y = {1, nan, nan, 2, 3, inf, 4};
    plot::Reduced r = reduce(y, 1000);
    EXPECT_EQ(r.index, (std::vector<std::uint64_t>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(r.non_finite, 3u);

    // Every other point nan: without a bound, half the points would be kept.
    y.assign(1 << 20, 1.0);
    for (std::size_t i = 0; i < y.size(); i += 2) y[i] = nan;
    r = reduce(y, 4096);
    EXPECT_EQ(r.count, y.size());
    EXPECT_EQ(r.non_finite, y.size() / 2);
    EXPECT_LE(r.index.size(), 4096u + 14);
    // Each bucket still begins its run of breaks where the series does, and the last
    // point is kept.
    EXPECT_TRUE(std::isnan(r.values.front()));
    EXPECT_EQ(r.index.back(), y.size() - 1);
    for (std::size_t k = 0; k + 1 < r.index.size(); ++k)
        EXPECT_FALSE(std::isnan(r.values[k]) && std::isnan(r.values[k + 1])) << "two breaks in a row at " << k;
}

TEST(Reduction, TakeStartsAgain)
{
    plot::Reducer r(32);
    for (int i = 0; i < 1000; ++i) r.add(i);
    EXPECT_EQ(r.take().count, 1000u);
    r.add(5);
    const plot::Reduced again = r.take();
    EXPECT_EQ(again.count, 1u);
    EXPECT_EQ(again.index, std::vector<std::uint64_t>{0});
    EXPECT_EQ(again.bucket, 1u);
}

}  // namespace
