/*
 * Pins the exact bytes of the three table layouts and the way back from a line to its index and
 * value. Composing goes through core::compose_table_line; parsing first splits a line with
 * core::table_line_fields, then hands the two fields to core::read_index and
 * core::read_table_value. The splitter gets the line without its newline, while the value field
 * still carries the blank that ends it. Refused lines and refused values have tests of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "read_number.h"
#include "table_layout.h"

namespace {

using core::TableLayout;

// The length returned by compose_table_line bounds the string, so the buffer needs no terminating
// zero.
std::string compose(TableLayout layout, int i, double v)
{
    char buf[core::table_line_room];
    return std::string(buf, core::compose_table_line(layout, buf, i, v));
}

struct LineCase {
    TableLayout layout;
    int index;
    double value;
    const char* line;
};

// The bytes of each layout, the longest index and number among them: the files the
// dialogues write and the plotter reads are these lines.
TEST(TableLayout, EachLayoutComposesItsLineAndParsesItBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    const LineCase cases[] = {
        {TableLayout::wide, 0, -1, "                  X=0                  Y=-1 \n"},
        {TableLayout::wide, 2147483647, -1.79769e+308,
         "                  X=2147483647                  Y=-1.79769e+308 \n"},
        {TableLayout::narrow, 10, 0.001, "X=10        Y=0.001 \n"},
        {TableLayout::narrow, 3, -inf, "X=3        Y=-inf \n"},
        {TableLayout::log, 0, 1e-5, "y(0) =1e-005 \n"},
        {TableLayout::log, 12, std::nan(""), "y(12) =nan \n"},
    };
    for (const LineCase& c : cases) {
        const std::string line = compose(c.layout, c.index, c.value);
        EXPECT_EQ(line, c.line);
        // Checks the longest lines against the room compose() gives its buffer; a wider layout
        // needs a larger table_line_room.
        EXPECT_LE(line.size(), core::table_line_room);

        // Cuts off the "\n" only: from "X=10        Y=0.001 \n" the blank after 0.001 stays, and
        // read_table_value requires it.
        const auto fields = core::table_line_fields(c.layout, std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(fields) << c.line;
        std::uint64_t i = 0;
        double v = 0;
        EXPECT_TRUE(core::read_index(fields->index, i));
        EXPECT_EQ(i, static_cast<std::uint64_t>(c.index));
        ASSERT_TRUE(core::read_table_value(fields->value, v)) << c.line;
        // nan equals nothing, itself included, so it is tested apart. Other values are compared as
        // text because a line holds no more digits than format_number writes.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v));
        else
            EXPECT_EQ(core::format_number(v), core::format_number(c.value));
    }
}

// Lines of another layout, or with a blank too many or too few, are not the layout's.
TEST(TableLayout, FixedTextsOfAnotherLayoutAreRefused)
{
    // Besides whole lines of another layout, these vary one thing at a time: a blank more or fewer
    // in a gap, an empty index, a signed index, a missing parenthesis.
    const struct {
        TableLayout layout;
        const char* line;
    } refused[] = {
        {TableLayout::wide, "X=0        Y=1 "},
        {TableLayout::wide, "                   X=0                  Y=1 "},
        {TableLayout::wide, "                  X=0                 Y=1 "},
        {TableLayout::wide, "                  X=                  Y=1 "},
        {TableLayout::narrow, "                  X=0                  Y=1 "},
        {TableLayout::narrow, "X=0         Y=1 "},
        {TableLayout::narrow, "X=-1        Y=1 "},
        {TableLayout::log, "y0) =1 "},
        {TableLayout::log, "X=0        Y=1 "},
    };
    for (const auto& r : refused) EXPECT_FALSE(core::table_line_fields(r.layout, r.line)) << r.line;
}

TEST(TableLayout, AValueEndsInOneBlank)
{
    double v = 0;
    EXPECT_TRUE(core::read_table_value("0.5 ", v));
    EXPECT_EQ(v, 0.5);
    // No blank, two blanks, a leading blank, nothing at all, a blank alone, and text between
    // number and blank.
    for (const char* bad : {"0.5", "0.5  ", " 0.5 ", "", " ", "0.5x "})
        EXPECT_FALSE(core::read_table_value(bad, v)) << '"' << bad << '"';
}

}  // namespace
