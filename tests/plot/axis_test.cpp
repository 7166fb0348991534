// The axes' units and tick labels: what a reader sees spans the values, whatever their
// magnitude.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "axis.h"
#include "tick_label.h"

namespace {

struct Span {
    double low, high;
    friend void PrintTo(const Span& s, std::ostream* os) { *os << s.low << " .. " << s.high; }
};

// The values the labels of the ticks PLplot puts on the axis (every multiple of the
// tick interval in the range shown) read.
std::vector<long double> labelled(const plot::Axis& a)
{
    std::vector<long double> values;
    for (long long n = static_cast<long long>(std::ceil(a.low / a.tick)); n * a.tick <= a.high; ++n) {
        const auto v = tick_value(a.label(static_cast<double>(n) * a.tick));
        EXPECT_TRUE(v) << a.label(static_cast<double>(n) * a.tick);
        if (v) values.push_back(*v);
    }
    return values;
}

class AxisLabels : public ::testing::TestWithParam<Span> {};

TEST_P(AxisLabels, SpanTheValuesAndNoMoreThanTheMargin)
{
    const Span s = GetParam();
    const plot::Axis a = plot::axis_for(s.low, s.high, 0.04, 1);
    EXPECT_TRUE(std::isfinite(a.low) && std::isfinite(a.high) && a.low < a.high);
    const std::vector<long double> v = labelled(a);
    ASSERT_GE(v.size(), 3u);
    ASSERT_LE(v.size(), 12u);
    // A single value gets a tenth of itself, at least 1, on each side.
    const long double around = s.low == s.high ? std::max(1.0L, std::fabs((long double)s.low) * 0.1L) : 0;
    const long double low = s.low - around, high = s.high + around;
    const long double width = high - low;
    // Within the range and its margins, reaching from near one end to near the other.
    EXPECT_GE(v.front(), low - 0.05L * width);
    EXPECT_LE(v.back(), high + 0.05L * width);
    EXPECT_LE(v.front(), low + 0.3L * width);
    EXPECT_GE(v.back(), std::min<long double>(high, DBL_MAX) - 0.3L * width);
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1], v[i]) << "labels told apart";
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, AxisLabels,
    ::testing::Values(Span{0, 1}, Span{2, 27}, Span{-0.2, 1}, Span{0, 1e9}, Span{0, 1e-4}, Span{0, 1e-6},
                      Span{-1.7e308, 1.7e308}, Span{-DBL_MAX, DBL_MAX}, Span{1e300, 1.0000001e300},
                      Span{1e6, 1e6 + 1}, Span{-3e-310, 1e-320}, Span{0, 4.9e-324 * 8}, Span{-5, -5},
                      Span{0, 0}, Span{1.7e308, 1.7e308}, Span{-1e-200, -1e-200}, Span{99999, 100001}));

TEST(AxisLabels, ReadAsTheyAreWritten)
{
    const plot::Axis big = plot::axis_for(0, 1e9, 0.04, 1);
    EXPECT_EQ(big.exponent, 9);
    EXPECT_EQ(big.label(big.scaled(4e8)), "0.4·10⁹");
    EXPECT_EQ(big.label(0), "0");
    const plot::Axis small = plot::axis_for(0, 1e-4, 0.04, 1);
    EXPECT_EQ(small.label(small.scaled(-2e-5)), "-0.2·10⁻⁴");
    const plot::Axis plain = plot::axis_for(2, 27, 0.04, 1);
    EXPECT_EQ(plain.exponent, 0);
    EXPECT_EQ(plain.label(25), "25");
    EXPECT_EQ(plot::axis_for(2, 3, 0.02, 0.5).label(2.4), "2.4");
    // Point numbers have no halves.
    const plot::Axis numbers = plot::axis_for(0, 2, 0.02, 0.5, 1);
    EXPECT_EQ(numbers.tick, 1);
    EXPECT_EQ(numbers.label(1), "1");
    EXPECT_EQ(plot::axis_for(0, 0, 0, 0.5, 1).label(0), "0");
}

// The power of ten the labels carry, which the page writes after a value in the axis's
// units too.
TEST(AxisLabels, ThePowerOfTenAfterAMantissa)
{
    const struct {
        double low, high;
        int exponent;
        const char* power;
    } cases[] = {{0, 27, 0, ""}, {0, 1e9, 9, "·10⁹"}, {0, 1e-4, -4, "·10⁻⁴"}, {-1.7e308, 1.7e308, 308, "·10³⁰⁸"},
                 {-3e-310, 1e-320, -310, "·10⁻³¹⁰"}, {0, 2e10, 10, "·10¹⁰"}};
    for (const auto& c : cases) {
        const plot::Axis a = plot::axis_for(c.low, c.high, 0.04, 1);
        EXPECT_EQ(a.exponent, c.exponent) << c.high;
        EXPECT_EQ(a.power(), c.power) << c.high;
        const std::string label = a.label(a.tick);
        EXPECT_EQ(label.substr(label.size() - a.power().size()), a.power()) << label;
    }
}

TEST(AxisLabels, RangesNoAxisCanShow)
{
    EXPECT_THROW(plot::axis_for(0, HUGE_VAL, 0.02, 1), plot::BadRange);
    EXPECT_THROW(plot::axis_for(NAN, 1, 0.02, 1), plot::BadRange);
    EXPECT_NO_THROW(plot::axis_for(1, 1 + 1e-10, 0.02, 1));
}

// Values that differ by less than twelve digits are shown less a short decimal near
// them, which the axis's title names; each value keeps its place.
TEST(AxisLabels, CloseValuesLessAnOffset)
{
    struct Case {
        double low, high;
        std::string offset;
    };
    const std::vector<Case> cases = {
        {1000000, 1000000.0000001, "1000000"},
        {1, 1 + 1e-14, "1"},
        {-2.5, std::nextafter(-2.5, 0.0), "-2.5"},
        {1e300, std::nextafter(1e300, 2e300), "1e+300"},
        {123456.789012345, 123456.789012345 + 1e-9, "123456.789012345"},
    };
    for (const Case& c : cases) {
        const plot::Axis a = plot::axis_for(c.low, c.high, 0.02, 1);
        EXPECT_EQ(a.offset_text, c.offset) << c.low;
        EXPECT_LT(a.low, a.scaled(c.low)) << c.low;
        EXPECT_LT(a.scaled(c.low), a.scaled(c.high)) << c.low;
        EXPECT_LT(a.scaled(c.high), a.high) << c.low;
        // The margins, 2% of the width on each side.
        EXPECT_NEAR((a.scaled(c.low) - a.low) / (a.high - a.low), 0.02 / 1.04, 1e-3) << c.low;
    }
    EXPECT_EQ(plot::axis_for(1, 2, 0.02, 1).offset_text, "");
}

}  // namespace
