#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "combine.h"
#include "fit.h"
#include "grid.h"
#include "format.h"
#include "interpolation.h"
#include "least_squares.h"
#include "plot_tables.h"
#include "read_number.h"
#include "tabulate.h"

namespace {

using core::Operation;

using plot_tables::printed;

std::vector<double> printed(const std::vector<double>& v)
{
    std::vector<double> p;
    for (double x : v) p.push_back(printed(x));
    return p;
}

// Whether `fit`, as its file holds it, passes the check against the values' file.
std::optional<std::uint64_t> first_miss(const std::vector<double>& values, const std::vector<double>& fit)
{
    plot::ValuesLine line;
    for (double v : values) line.add(v);
    plot::FitCheck check(line);
    for (double v : fit) check.add(v);
    return check.first_miss();
}

// What the first program fits: F1 ∘ F2 on its grid, F2 resampled from a coarser one.
std::vector<double> first_program(Operation op, double start, double ending, double step1, double step2)
{
    const int n = core::point_count(core::count_before_truncation(start, ending, step1));
    const int n2 = core::point_count(core::count_before_truncation(start, ending, step2));
    const std::vector<double> f1 = core::tabulate_cube(n, step1, start);
    const std::vector<double> f2 =
        core::resample(core::tabulate_square(n2, step2, start), step2, start, ending, step1);
    return core::combine(op, f1, f2);
}

struct Grid {
    const char* what;
    Operation op;
    double start, ending, step1, step2;
};

// The dialogues' own fitted line of their own values, both printed: always this run's.
TEST(FitCheck, TheDialoguesFitOfTheirValuesPasses)
{
    const Grid runs[] = {
        {"[0, 1]", Operation::sum, 0, 1, 0.1, 0.2},
        {"through 0", Operation::product, -1, 1, 0.01, 0.05},
        {"the quotient near 0", Operation::quotient, -1, 1, 0.1, 0.2},
        {"a short far grid", Operation::difference, 5, 6, 0.5, 0.5},
        {"far from 0", Operation::sum, 1000, 1001, 1e-3, 2e-3},
        {"far from 0, many points", Operation::quotient, 123456, 123457, 1e-5, 2e-5},
        {"many points", Operation::difference, -2, 3, 1e-5, 3e-5},
        {"huge values", Operation::product, 1e60, 3e60, 1e59, 2e59},
        {"tiny values", Operation::sum, 1e-110, 3e-110, 1e-111, 2e-111},
        {"subnormal cubes", Operation::difference, 1e-104, 3e-104, 1e-105, 1e-105},
        {"one point", Operation::sum, 2, 2, 1, 1},
        {"two points", Operation::quotient, 1, 2, 1, 1},
    };
    for (const Grid& r : runs) {
        const std::vector<double> y = first_program(r.op, r.start, r.ending, r.step1, r.step2);
        const core::Line line = core::fit_line(y, r.step1, r.start);
        const std::vector<double> fit = core::line_table(line, static_cast<int>(y.size()), r.step1, r.start);
        EXPECT_EQ(first_miss(printed(y), printed(fit)), std::nullopt) << r.what;
    }
}

// Values whose printing moved every one of them by almost all it may, each the way that
// moves the line's end the most: the line of the true values, printed, still passes.
TEST(FitCheck, TheWorstPrintingOfTheValuesPasses)
{
    std::mt19937_64 random(5);
    for (int n : {2, 3, 11, 200}) {
        std::uniform_real_distribution<double> digits(100000, 999999);
        std::vector<double> shown, truth;
        const double c = (n - 1) / 2.0, s = n * (double(n) * n - 1) / 12;
        for (int j = 0; j < n; ++j) {
            // A value of six digits, and the number it stands for, half a unit off.
            const double p = printed(std::round(digits(random)) * 1e-3 * (j % 3 == 0 ? -1 : 1));
            const double weight = 1.0 / n + (0 - c) * (j - c) / s;  // of y_j in the fitted y_0
            shown.push_back(p);
            truth.push_back(p + std::copysign(0.4999e-3, weight));
            ASSERT_EQ(printed(truth.back()), p);
        }
        const core::Line line = core::fit_line(truth, 1, 0);
        const std::vector<double> fit = core::line_table(line, n, 1, 0);
        EXPECT_EQ(first_miss(shown, printed(fit)), std::nullopt) << n << " points";
    }
}

// The bound as least_squares.h writes it, u·(|ŷ_k| + A + |k − c|·Q), is where the check
// turns: a fitted value a hundredth inside it passes, a hundredth outside it does not.
TEST(FitCheck, TheBoundIsWhereTheCheckTurns)
{
    const std::vector<double> y = {1.5, -2.25, 3, 0.125, 7.75, -1, 4.5};
    const int n = static_cast<int>(y.size());
    long double sy = 0, siy = 0, sa = 0, sq = 0;
    for (int j = 0; j < n; ++j) {
        sy += y[j];
        siy += static_cast<long double>(j) * y[j];
        sa += std::fabs(y[j]);
        sq += static_cast<long double>(y[j]) * y[j];
    }
    const long double c = (n - 1) / 2.0L, s = n * (static_cast<long double>(n) * n - 1) / 12;
    const long double mean = sy / n, slope = (siy - c * sy) / s;
    for (int k : {0, 3, n - 1}) {
        const long double at = mean + slope * (k - c);
        const long double bound = 5e-6L * (std::fabs(at) + sa / n + std::fabs(k - c) * std::sqrt(sq / s));
        for (double side : {-1.0, 1.0}) {
            std::vector<double> inside, outside;
            for (int i = 0; i < n; ++i) {
                const long double v = mean + slope * (i - c);
                inside.push_back(static_cast<double>(i == k ? v + side * 0.99L * bound : v));
                outside.push_back(static_cast<double>(i == k ? v + side * 1.01L * bound : v));
            }
            EXPECT_EQ(first_miss(y, inside), std::nullopt) << k << " " << side;
            EXPECT_EQ(first_miss(y, outside), std::optional<std::uint64_t>(k)) << k << " " << side;
        }
    }
}

// Another run's fitted table: another interval, another operation, or the line moved in
// its sixth digit.
TEST(FitCheck, AnotherRunsFitFails)
{
    const std::vector<double> y = printed(first_program(Operation::sum, 0, 1, 0.1, 0.2));
    const auto fit_of = [](const std::vector<double>& v) {
        return printed(core::line_table(core::fit_line(v, 0.1, 0), static_cast<int>(v.size()), 0.1, 0));
    };
    EXPECT_EQ(first_miss(y, fit_of(y)), std::nullopt);
    EXPECT_TRUE(first_miss(y, fit_of(printed(first_program(Operation::sum, 1, 2, 0.1, 0.2)))));
    EXPECT_TRUE(first_miss(y, fit_of(printed(first_program(Operation::difference, 0, 1, 0.1, 0.2)))));
    std::vector<double> moved = fit_of(y);
    for (double& v : moved) v *= 1 + 1e-4;
    EXPECT_TRUE(first_miss(y, moved));
}

TEST(FitCheck, NotALineAndAnotherLineAreTold)
{
    const std::vector<double> y = {0, 1, 2, 3, 4};
    const auto check = [&](const std::vector<double>& fit) {
        plot::ValuesLine line;
        for (double v : y) line.add(v);
        plot::FitCheck c(line);
        for (double v : fit) c.add(v);
        return c;
    };
    EXPECT_TRUE(check({0, 1, 2, 3, 4}).fits());
    const plot::FitCheck bent = check({0, 1.1, 2, 2.9, 4});
    EXPECT_FALSE(bent.fits());
    EXPECT_FALSE(bent.straight());
    const plot::FitCheck other = check({1, 2, 3, 4, 5});
    EXPECT_FALSE(other.fits());
    EXPECT_TRUE(other.straight());
}

// Values with a nan or an infinity make the dialogues' line nan at every point; finite
// values give a finite line, but where the dialogues' sums of x·y may overflow.
TEST(FitCheck, NanAndInfinities)
{
    const double nan = NAN, inf = HUGE_VAL;
    // The quotient through x = 0: 0/0 at one point, and the line the dialogue gives.
    const std::vector<double> y = first_program(Operation::quotient, 0, 1, 0.25, 0.25);
    ASSERT_TRUE(std::isnan(y[0]));
    const std::vector<double> fit = core::line_table(core::fit_line(y, 0.25, 0), 5, 0.25, 0);
    for (double v : fit) ASSERT_FALSE(std::isfinite(v));
    EXPECT_EQ(first_miss(printed(y), printed(fit)), std::nullopt);
    EXPECT_EQ(first_miss({1, inf, 3}, {nan, -inf, nan}), std::nullopt);
    EXPECT_EQ(first_miss({1, nan, 3}, {nan, 2, nan}), std::optional<std::uint64_t>(1));
    EXPECT_EQ(first_miss({1, 2, 3}, {nan, nan, nan}), std::optional<std::uint64_t>(0));
    EXPECT_EQ(first_miss({1e200, 2e200, 3e200}, {nan, nan, nan}), std::nullopt);
    // Values near the largest double: this check's own sums do not overflow.
    EXPECT_EQ(first_miss({1.7e308, 1.7e308, 1.7e308}, {1.7e308, 1.7e308, 1.7e308}), std::nullopt);
    EXPECT_EQ(first_miss({-1.7e308, 1.7e308}, {-1.7e308, 1.7e308}), std::nullopt);
    EXPECT_TRUE(first_miss({1.7e308, 1.7e308, 1.7e308}, {1.7e308, 1.6e308, 1.7e308}));
}

TEST(FitCheck, ZerosAndTheSmallestValues)
{
    EXPECT_EQ(first_miss({0, 0, 0}, {0, -0.0, 0}), std::nullopt);
    EXPECT_TRUE(first_miss({0, 0, 0}, {0, 1e-300, 0}));
    const double tiny = DBL_TRUE_MIN;
    EXPECT_EQ(first_miss({tiny, 2 * tiny, 3 * tiny}, {tiny, 2 * tiny, 3 * tiny}), std::nullopt);
    EXPECT_EQ(first_miss({}, {}), std::nullopt);
}

TEST(ValuesLine, FirstValueAndLargest)
{
    plot::ValuesLine line;
    EXPECT_FALSE(line.first());
    for (double v : {double(NAN), -3.0, 1e-300, 2.0}) line.add(v);
    EXPECT_TRUE(std::isnan(*line.first()));
    EXPECT_EQ(line.largest(), 3.0);
    EXPECT_FALSE(line.finite());
    EXPECT_EQ(line.count(), 4u);
}

}  // namespace
