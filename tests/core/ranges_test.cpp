#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "combine.h"
#include "fit.h"
#include "interpolation.h"
#include "ranges.h"
#include "tabulate.h"

namespace {

// A loop run otherwise than in one range: in pieces of 7 points, the last first.
void backwards_in_pieces(int count, const core::RangeBody& body)
{
    for (int last = count; last > 0; last -= 7) body(last > 7 ? last - 7 : 0, last);
}

void expect_same_bits(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    if (!a.empty()) {
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
    }
}

// Each point's value is the same however the loop over the points is run.
TEST(Ranges, EachPointTheSameHoweverTheLoopIsRun)
{
    struct Grid {
        int n;
        double step, start;
    };
    for (const Grid g : {Grid{0, 0.1, 0}, Grid{1, 0.1, -1}, Grid{1001, 1e-3, -0.5}, Grid{10000, 3e-4, 2}}) {
        SCOPED_TRACE(g.n);
        const std::vector<double> cube = core::tabulate_cube(g.n, g.step, g.start);
        const std::vector<double> square = core::tabulate_square(g.n, g.step, g.start);
        expect_same_bits(core::tabulate_cube(g.n, g.step, g.start, backwards_in_pieces), cube);
        expect_same_bits(core::tabulate_square(g.n, g.step, g.start, backwards_in_pieces), square);
        const double end = g.start + (g.n - 1) * g.step;
        for (const double h_new : {g.step, g.step / 2, g.step * 3}) {
            expect_same_bits(core::resample(cube, g.step, g.start, end, h_new, backwards_in_pieces),
                             core::resample(cube, g.step, g.start, end, h_new));
            // The resampling's points asked for piece by piece, as a table's blocks do.
            std::vector<double> pieces(core::resampled_count(g.start, end, h_new));
            backwards_in_pieces(static_cast<int>(pieces.size()), [&](int first, int last) {
                core::resample_points(cube, g.step, g.start, h_new, first, last, pieces);
            });
            expect_same_bits(pieces, core::resample(cube, g.step, g.start, end, h_new));
        }
        for (const core::Operation op : core::operations) {
            expect_same_bits(core::combine(op, cube, square, backwards_in_pieces), core::combine(op, cube, square));
            // Into the left table itself: each point read before it is written over.
            std::vector<double> left = cube;
            core::combine_into(op, left, square, backwards_in_pieces);
            expect_same_bits(left, core::combine(op, cube, square));
        }
        const core::Line line{1.5, -0.25};
        expect_same_bits(core::line_table(line, g.n, g.step, g.start, backwards_in_pieces),
                         core::line_table(line, g.n, g.step, g.start));
        std::vector<double> over = cube;
        core::line_table_into(line, g.step, g.start, over, backwards_in_pieces);
        expect_same_bits(over, core::line_table(line, g.n, g.step, g.start));
    }
}

}  // namespace
