#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <vector>
#include <string>

#include "parallel.h"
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
    EXPECT_THROW(numbers.number(1), std::length_error);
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

// The points of a table as the second program logs and shows them, in blocks.
void logged_points(int points, std::ostream& log, std::ostream& shown, int workers)
{
    edge::write_in_blocks(
        points,
        [](int first, int last, edge::Block& block) {
            for (int i = first; i < last; ++i) {
                const core::FormattedNumber index(i);
                block.shown.put(edge::TableLine(block.shown).text("y(").formatted(index).text(") = 0.5\n\n"));
                block.written.put(edge::TableLine(block.written).point(core::TableLayout::log, i, 0.5));
            }
        },
        [&](const edge::Block& block) { edge::put_logged(block, log, shown); }, workers);
}

// With one thread, with spare ones, and with as many as this machine gives.
const int worker_counts[] = {0, 1, 3, edge::spare_threads()};

TEST(LoggedBlocks, EveryBlockIsLoggedBeforeItIsShown)
{
    for (const int workers : worker_counts) {
        SCOPED_TRACE(workers);
        std::ostringstream log;
        ShownAfterLogged sink(log);
        std::ostream shown(&sink);
        std::string shown_lines, logged_lines;
        const int points = 100000;
        logged_points(points, log, shown, workers);
        for (int i = 0; i < points; ++i) {
            shown_lines += "y(" + std::to_string(i) + ") = 0.5\n\n";
            logged_lines += "y(" + std::to_string(i) + ") =0.5 \n";
        }
        EXPECT_EQ(sink.shown, shown_lines);
        EXPECT_EQ(log.str(), logged_lines);
        // In blocks: a few dozen writes for two megabytes, not one a line.
        EXPECT_GT(sink.writes, 1);
        EXPECT_LT(sink.writes, points / 1000);
    }
}

// A log that failed takes nothing more; the lines are shown all the same.
TEST(LoggedBlocks, ShowsEveryLineWhenTheLogFailed)
{
    for (const int workers : worker_counts) {
        SCOPED_TRACE(workers);
        std::ostringstream log, shown;
        log.setstate(std::ios::badbit);
        logged_points(10000, log, shown, workers);
        EXPECT_EQ(log.str(), "");
        const std::string lines = shown.str();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2 * 10000);
    }
}

// Every count of lines, around the blocks' length: each line once, in order, and the
// composers never more than a few blocks ahead of the writing.
TEST(WriteInBlocks, EachLineOnceInOrderAFewBlocksAhead)
{
    constexpr int n = edge::BlockText::lines;
    for (const int workers : {0, 1, 3}) {
        for (const int count : {0, 1, n - 1, n, n + 1, 7 * n + 5}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(count) + " lines");
            std::atomic<int> written{0}, most_ahead{0};
            std::string out, expected;
            edge::write_in_blocks(
                count,
                [&](int first, int last, edge::Block& block) {
                    const int ahead = first / n - written.load();
                    for (int seen = most_ahead.load(); ahead > seen && !most_ahead.compare_exchange_weak(seen, ahead);) {
                    }
                    for (int i = first; i < last; ++i)
                        block.written.put(
                            edge::TableLine(block.written).formatted(core::FormattedNumber(i)).text("\n"));
                },
                [&](const edge::Block& block) {
                    out += block.written.view();
                    ++written;
                },
                workers);
            for (int i = 0; i < count; ++i) expected += std::to_string(i) + "\n";
            EXPECT_EQ(out, expected);
            EXPECT_LE(most_ahead.load(), workers + 1);
        }
    }
}

// A failure while composing stops the table, and is thrown to the caller; so is one
// while writing.
TEST(WriteInBlocks, AFailureIsThrownToTheCaller)
{
    constexpr int n = edge::BlockText::lines;
    for (const int workers : {0, 1, 3}) {
        SCOPED_TRACE(workers);
        int blocks_written = 0;
        EXPECT_THROW(edge::write_in_blocks(
                         20 * n,
                         [](int first, int, edge::Block& block) {
                             // The sixth block's line is longer than a line's room.
                             block.shown.put(edge::TableLine(block.shown).text(std::string(first == 5 * n ? 200 : 20, 'x')));
                         },
                         [&](const edge::Block&) { ++blocks_written; }, workers),
                     std::length_error);
        EXPECT_LE(blocks_written, 5);
        if (workers == 0) {
            EXPECT_EQ(blocks_written, 5);
        }
        blocks_written = 0;
        EXPECT_THROW(edge::write_in_blocks(
                         20 * n, [](int, int, edge::Block&) {},
                         [&](const edge::Block&) {
                             if (++blocks_written == 3) throw std::runtime_error("writing");
                         },
                         workers),
                     std::runtime_error);
        EXPECT_EQ(blocks_written, 3);
    }
}

}  // namespace

namespace {

// Each index once, whatever the count: short loops on this thread, long ones cut among
// the spare threads; a failure in any range is thrown to the caller.
TEST(InParallel, EachIndexOnceAndFailuresThrown)
{
    for (const int count : {0, 1, 1000, 1 << 15, (1 << 17) + 3, 1000003}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
        edge::in_parallel(count, [&](int first, int last) {
            for (int i = first; i < last; ++i) ++seen[static_cast<std::size_t>(i)];
        });
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::atomic<int>& s) { return s != 1; }), 0);
    }
    EXPECT_THROW(edge::in_parallel(1000003,
                                   [](int, int last) {
                                       if (last == 1000003) throw std::runtime_error("the last range");
                                   }),
                 std::runtime_error);
}

}  // namespace
