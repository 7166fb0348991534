#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "format.h"
#include "read_number.h"
#include "operation.h"
#include "plot_tables.h"

namespace {

using core::Operation;

using plot_tables::printed;

struct Tables {
    std::vector<double> f1, f2, f3;
};

// x³ and x² on the grid, and their combination, as the files hold them.
Tables tables(Operation op, int n, double step, double start)
{
    Tables t;
    for (int i = 0; i < n; ++i) {
        const double x = i * step + start;
        const double a = x * x * x, b = x * x;
        const double c = op == Operation::sum ? a + b : op == Operation::difference ? a - b
                       : op == Operation::product ? a * b : a / b;
        t.f1.push_back(printed(a));
        t.f2.push_back(printed(b));
        t.f3.push_back(printed(c));
    }
    return t;
}

struct Grid {
    int n;
    double step, start;
    friend void PrintTo(const Grid& g, std::ostream* os) { *os << g.n << " points from " << g.start << " by " << g.step; }
};

class Inference : public ::testing::TestWithParam<Grid> {};

TEST_P(Inference, EachOperationIsFoundFromThePrintedTables)
{
    const Grid g = GetParam();
    for (Operation op : {Operation::sum, Operation::difference, Operation::product, Operation::quotient}) {
        const Tables t = tables(op, g.n, g.step, g.start);
        EXPECT_EQ(plot_tables::infer_operation(t.f1, t.f2, t.f3), std::optional<Operation>(op)) << static_cast<int>(op);
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, Inference,
                         ::testing::Values(Grid{11, 0.1, 0},        // the quotient's nan at 0
                                           Grid{9, 0.25, -1},       // through 0 exactly
                                           Grid{21, 0.1, -1},       // near 0 by rounding
                                           Grid{1001, 1e-3, 0},     // 1e-009 and other tiny values
                                           Grid{50, 37.5, -900}));  // large values

TEST(Inference, NoneWhenNoOperationOrSeveralFit)
{
    Tables t = tables(Operation::sum, 11, 0.1, 0);
    t.f3[5] *= 1.001;  // a value no operation gives
    EXPECT_EQ(plot_tables::infer_operation(t.f1, t.f2, t.f3), std::nullopt);

    const std::vector<double> zeros(3, 0.0);  // sum, difference and product all give 0
    EXPECT_EQ(plot_tables::infer_operation(zeros, zeros, zeros), std::nullopt);

    const Tables q = tables(Operation::quotient, 5, 1, 1);
    EXPECT_EQ(plot_tables::infer_operation(q.f1, q.f2, {}), std::nullopt);
    EXPECT_EQ(plot_tables::infer_operation(q.f1, q.f2, {1, 2, 3}), std::nullopt);  // of another length
}

TEST(Inference, TheRoundingOfTheTablesAndNoMore)
{
    // 0.125 and 0.25 stand for numbers within 5e-7 and 1.25e-6 of them, whose sum, printed,
    // may be 0.375001, but not 0.37501.
    const std::optional<Operation> sum = Operation::sum;
    EXPECT_EQ(plot_tables::infer_operation({0.125, 8}, {0.25, 4}, {0.375, 12}), sum);
    EXPECT_EQ(plot_tables::infer_operation({0.125, 8}, {0.25, 4}, {0.375001, 12}), sum);
    EXPECT_EQ(plot_tables::infer_operation({0.125, 8}, {0.25, 4}, {0.37501, 12}), std::nullopt);
}

// Operands whose printing rounded them up may take a product past the largest double
// that the dialogue's product, printed, stays below; an infinity agrees only with
// itself or with such a value.
TEST(Inference, AProductThePrintingTakesPastTheLargestDouble)
{
    const std::optional<Operation> product = Operation::product;
    EXPECT_EQ(plot_tables::infer_operation({9.99999e299}, {1.7977e8}, {1.79769e308}), product);
    EXPECT_EQ(plot_tables::infer_operation({9.99999e299}, {1.7977e8}, {HUGE_VAL}), product);
    EXPECT_EQ(plot_tables::infer_operation({9.99999e299}, {1.7977e8}, {-1.79769e308}), std::nullopt);
    EXPECT_EQ(plot_tables::infer_operation({9.99999e299}, {1.7977e8}, {1.7e308}), std::nullopt);
}

}  // namespace
