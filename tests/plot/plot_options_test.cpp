#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

using plot::parse_options;

TEST(PlotOptions, DefaultsAndEveryOption)
{
    const plot::Options none = parse_options({});
    EXPECT_EQ(none.dir, ".");
    EXPECT_EQ(none.output, "");
    EXPECT_EQ(none.width, 1200);
    EXPECT_EQ(none.height, 800);
    EXPECT_FALSE(none.grid || none.interpolation);

    const plot::Options all = parse_options({"-o", "a.SVG", "--size=640x480", "--start", "-1", "--step", "0.1",
                                             "--interpolation-step=5e-2", "run"});
    EXPECT_EQ(all.dir, "run");
    EXPECT_EQ(all.output, "a.SVG");
    EXPECT_EQ(all.width, 640);
    EXPECT_EQ(all.height, 480);
    ASSERT_TRUE(all.grid && all.interpolation);
    EXPECT_EQ(all.grid->start, -1);
    EXPECT_EQ(all.grid->step, 0.1);
    EXPECT_EQ(all.interpolation->start, -1);
    EXPECT_EQ(all.interpolation->step, 0.05);

    const plot::Options largest = parse_options({"--size", "8000x8000"});
    EXPECT_EQ(largest.width, 8000);
    EXPECT_EQ(largest.height, 8000);

    EXPECT_EQ(parse_options({"-oplot.pdf"}).output, "plot.pdf");
    EXPECT_EQ(parse_options({"--", "-dir"}).dir, "-dir");
    EXPECT_TRUE(parse_options({"-h"}).help);
    EXPECT_TRUE(parse_options({"--version"}).version);
}

TEST(PlotOptions, CommandLinesThatCannotBeFollowed)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--colour"}, {"-o"}, {"-o", "plot.jpg"}, {"-o", "F1.txt"}, {"--size", "1200"}, {"--size", "1200x"},
        {"--size", "10x10"}, {"--size", "-5x800"}, {"--size", "20000x20000"}, {"--size", "8001x600"},
        {"--size", "800x8001"}, {"--step", "0.1"}, {"--start", "0"},
        {"--start", "0", "--step", "0"}, {"--start", "zero", "--step", "1"}, {"--start", "0", "--step", "inf"},
        {"a", "b"},
    };
    for (const auto& args : bad) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        EXPECT_THROW(parse_options(args), plot::UsageError) << line;
    }
}

}  // namespace
