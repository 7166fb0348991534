#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "table_writer.h"

namespace {

TEST(TableLine, RefusesToGrowPastItsBuffer)
{
    const std::string part(40, 'x');
    edge::TableLine line;
    for (int i = 0; i < 4; ++i) line.text(part);  // exactly full
    EXPECT_THROW(line.text("x"), std::length_error);

    edge::TableLine numbers;
    numbers.text(std::string(160 - core::number_room, 'x')).number(-1.23456e-100);
    EXPECT_THROW(numbers.index(1), std::length_error);
}

// The shown stream's buffer: at every write it takes, the log must already hold a line
// for each line shown, the new ones included (each line has one ")").
class ShownAfterLogged : public std::streambuf {
public:
    explicit ShownAfterLogged(const std::ostringstream& log) : log_(log) {}
    std::string shown;
    int writes = 0;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        shown.append(s, static_cast<std::size_t>(n));
        ++writes;
        const std::string logged = log_.str();
        EXPECT_LE(std::count(shown.begin(), shown.end(), ')'), std::count(logged.begin(), logged.end(), ')'))
            << "write " << writes;
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

private:
    const std::ostringstream& log_;
};

TEST(LoggedTable, EveryBlockIsLoggedBeforeItIsShown)
{
    std::ostringstream log;
    ShownAfterLogged sink(log);
    std::ostream shown(&sink);
    std::string shown_lines, logged_lines;
    const int points = 100000;
    {
        edge::LoggedTable table(shown, log);
        for (int i = 0; i < points; ++i) {
            table.next_line();
            table.shown().put(edge::TableLine(table.shown()).text("y(").index(i).text(") = 0.5\n\n"));
            table.log().put(edge::TableLine(table.log()).point(core::TableLayout::log, i, 0.5));
            shown_lines += "y(" + std::to_string(i) + ") = 0.5\n\n";
            logged_lines += "y(" + std::to_string(i) + ") =0.5 \n";
        }
    }
    EXPECT_EQ(sink.shown, shown_lines);
    EXPECT_EQ(log.str(), logged_lines);
    // In blocks: a few dozen writes for two megabytes, not one a line.
    EXPECT_GT(sink.writes, 1);
    EXPECT_LT(sink.writes, points / 1000);
}

// A log that failed takes nothing more; the lines are shown all the same.
TEST(LoggedTable, ShowsEveryLineWhenTheLogFailed)
{
    std::ostringstream log, shown;
    log.setstate(std::ios::badbit);
    {
        edge::LoggedTable table(shown, log);
        for (int i = 0; i < 10000; ++i) {
            table.next_line();
            table.shown().put(edge::TableLine(table.shown()).index(i).text("\n"));
            table.log().put(edge::TableLine(table.log()).index(i).text("\n"));
        }
    }
    EXPECT_EQ(log.str(), "");
    const std::string lines = shown.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 10000);
}

}  // namespace
