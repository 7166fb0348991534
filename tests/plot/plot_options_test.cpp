/*
 * Checks how the plotter's arguments become its options. parse_options takes the arguments without
 * the program's name and either returns a filled Options or throws UsageError. The numbers for the
 * grids follow the rule of grid_value, which is also tested directly: it returns a fault text, or
 * nothing when the number was stored. The tests cover defaults and accepted spellings first, then
 * refused command lines, then single values.
 */
#include <gtest/gtest.h>

#include <optional>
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
    // Both grids are optional, and an empty one means that no grid was given, which differs from a
    // grid starting at 0.
    EXPECT_FALSE(none.grid || none.interpolation);

    // Values are given both as the next argument and after "=", and the -1 after --start must be
    // read as its value, not as an option. The extension in a.SVG is accepted in capitals.
    const plot::Options all = parse_options({"-o", "a.SVG", "--size=640x480", "--start", "-1", "--step", "0.1",
                                             "--interpolation-step=5e-2", "run"});
    EXPECT_EQ(all.dir, "run");
    EXPECT_EQ(all.output, "a.SVG");
    EXPECT_EQ(all.width, 640);
    EXPECT_EQ(all.height, 480);
    // An assertion, because the lines below dereference both optionals.
    ASSERT_TRUE(all.grid && all.interpolation);
    EXPECT_EQ(all.grid->start, -1);
    EXPECT_EQ(all.grid->step, 0.1);
    // The interpolation grid has no start option of its own and takes the one from --start.
    EXPECT_EQ(all.interpolation->start, -1);
    EXPECT_EQ(all.interpolation->step, 0.05);

    // The limit itself is allowed; 8001 in either direction is among the refused sizes below.
    const plot::Options largest = parse_options({"--size", "8000x8000"});
    EXPECT_EQ(largest.width, 8000);
    EXPECT_EQ(largest.height, 8000);

    EXPECT_EQ(parse_options({"-oplot.pdf"}).output, "plot.pdf");
    // After "--" a name beginning with a dash is the directory.
    EXPECT_EQ(parse_options({"--", "-dir"}).dir, "-dir");
    EXPECT_TRUE(parse_options({"-h"}).help);
    EXPECT_TRUE(parse_options({"--version"}).version);

    // The answers as typed, also with the grid, which they then hold over.
    EXPECT_FALSE(none.answers);
    EXPECT_EQ(parse_options({"--answers", "0 1 0.1 0.2 1"}).answers, std::optional<std::string>("0 1 0.1 0.2 1"));
    const plot::Options both = parse_options({"--answers=0 1\n0.1 0.2 1", "--start", "5", "--step", "0.1"});
    EXPECT_EQ(both.answers, std::optional<std::string>("0 1\n0.1 0.2 1"));
    EXPECT_TRUE(both.grid);
}

TEST(PlotOptions, CommandLinesThatCannotBeFollowed)
{
    // Among these, --start and --step each fail alone, since a grid needs both, and an --answers
    // text of blanks and line ends counts as empty.
    const std::vector<std::vector<std::string>> bad = {
        {"--colour"}, {"-o"}, {"-o", "plot.jpg"}, {"-o", "F1.txt"}, {"--size", "1200"}, {"--size", "1200x"},
        {"--size", "10x10"}, {"--size", "-5x800"}, {"--size", "20000x20000"}, {"--size", "8001x600"},
        {"--size", "800x8001"}, {"--step", "0.1"}, {"--start", "0"},
        {"--start", "0", "--step", "0"}, {"--start", "zero", "--step", "1"}, {"--start", "0", "--step", "inf"},
        {"a", "b"}, {"--answers"}, {"--answers", ""}, {"--answers", " \n "},
    };
    for (const auto& args : bad) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        EXPECT_THROW(parse_options(args), plot::UsageError) << line;
    }
}

// The rule the plotter's --start and steps and the page's fields share: the plotter's
// message after the option's name.
TEST(PlotOptions, GridValues)
{
    struct Case {
        std::string text;
        // True for a step, where zero is refused; a start may be zero.
        bool step;
        std::string fault;  // "" for a value read
        double value;
    };
    const std::vector<Case> cases = {
        {"0.5", true, "", 0.5},
        {"-1e-3", true, "", -1e-3},
        {"0", false, "", 0},
        {"0", true, "шаг не может быть нулём", 0},
        {"-0.0", true, "шаг не может быть нулём", 0},
        {"0x10", true, "ожидалось число, а не «0x10»", 0},
        {"abc", false, "ожидалось число, а не «abc»", 0},
        {"Infinity", true, "ожидалось число, а не «Infinity»", 0},
        {"inf", false, "ожидалось число, а не «inf»", 0},
        {"nan", true, "ожидалось число, а не «nan»", 0},
        {"0,5", true, "ожидалось число, а не «0,5»", 0},
        {"", false, "ожидалось число, а не «»", 0},
        {"1e400", true, "ожидалось число, а не «1e400»", 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects: if it is still there after the call, a refused text has
        // left the output untouched.
        double v = -7;
        const auto fault = plot::grid_value(c.text, c.step, v);
        EXPECT_EQ(fault.value_or(""), c.fault) << c.text;
        EXPECT_EQ(v, c.fault.empty() ? c.value : -7) << c.text;
    }
    try {
        parse_options({"--start", "0", "--interpolation-step", "0"});
        ADD_FAILURE() << "a zero step taken";
    } catch (const plot::UsageError& e) {
        // The option's name and a colon are put before the text that grid_value gives for the same
        // fault.
        EXPECT_STREQ(e.what(), "--interpolation-step: шаг не может быть нулём");
    }
}

}  // namespace
