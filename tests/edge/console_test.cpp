// The console edge in-process: what ends a dialogue with status 1, and table lines that
// do not fit their buffer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "encoder.h"
#include "grid.h"
#include "platform.h"
#include "windows1251.h"

namespace {

// A stream buffer that can neither be read nor written.
struct BrokenBuf : std::streambuf {
    // The istream catches this exception and sets badbit, so a failing read differs from an end of
    // input, which returning eof would report.
    int_type underflow() override { throw std::ios_base::failure("read failed"); }
    // With no put area set, each character written comes here, and the eof returned makes the
    // ostream set badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs one dialogue on a console of its own and gathers its status and texts. The dialogue is a
// plain function pointer, so the lambdas passed cannot capture; what they must hand back goes
// through out or a global.
Outcome run(void (*dialogue)(edge::Console&), std::istream& in, std::ostream& out)
{
    std::ostringstream err;
    edge::Console con(in, out, err, core::max_points());
    const int status = edge::run_dialogue(con, dialogue);
    // Only a string stream has text to give back; for the broken stream out is reported as empty.
    const auto* o = dynamic_cast<std::ostringstream*>(&out);
    return {status, o ? o->str() : "", err.str()};
}

// Covers both ways a dialogue fails: an exception thrown in its own code, and one of the console's
// streams running out or breaking. Each must come out of run_dialogue as status 1 with its message
// on err.
TEST(RunDialogue, FailuresEndWithAMessageAndStatusOne)
{
    struct Case {
        const char* name;
        void (*dialogue)(edge::Console&);
        bool broken_in, broken_out;
        const char* message;
    };
    const Case cases[] = {
        {"a table that cannot be built",
         [](edge::Console&) { throw std::length_error("vector"); }, false, false,
         "Не удалось построить таблицу: vector\n"},
        {"out of memory", [](edge::Console&) { throw std::bad_alloc(); }, false, false,
         "Недостаточно памяти для таблиц такого размера\n"},
        {"end of input", [](edge::Console& con) { con.read_double("? "); }, false, false,
         "Ввод закончился до конца диалога\n"},
        {"input that fails", [](edge::Console& con) { con.read_double("? "); }, true, false,
         "Не удалось прочитать стандартный ввод\n"},
        {"output that fails", [](edge::Console& con) { con.say("text"); }, false, true,
         "Не удалось записать стандартный вывод\n"},
    };
    for (const Case& c : cases) {
        // The streams are made anew for each case, as a stream that has failed keeps its error
        // bits.
        BrokenBuf broken;
        std::istringstream empty;
        std::istream broken_in(&broken);
        std::ostringstream out;
        std::ostream broken_out(&broken);
        const Outcome r = run(c.dialogue, c.broken_in ? broken_in : static_cast<std::istream&>(empty),
                          c.broken_out ? broken_out : static_cast<std::ostream&>(out));
        EXPECT_EQ(r.status, 1) << c.name;
        // The messages above are UTF-8 literals while err receives Windows-1251, hence the
        // conversion before comparing.
        EXPECT_EQ(r.err, edge::to_cp1251(c.message)) << c.name;
    }
}

TEST(RunDialogue, CompleteDialogueGivesZero)
{
    std::istringstream in("0.5");
    std::ostringstream out;
    // The input ends right after "0.5", which must still count as a number read. The prompt comes
    // first in out, then std::to_string's six decimals: "? 0.500000".
    const Outcome r = run([](edge::Console& con) { con.say(std::to_string(con.read_double("? "))); },
                      in, out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "? 0.500000");
    EXPECT_EQ(r.err, "");
}

// The numbers the console tells its listener: each number read, in order, and whether it
// answers the prompt of the number before (text that is no number is not one).
std::vector<std::pair<double, bool>> heard;

TEST(NumbersRead, EachNumberAcceptedIsToldInOrderWithTheRepeatsMarked)
{
    // The listener captures nothing, so it records into the global heard, which has to be cleared
    // before each dialogue.
    platform::listen_to_numbers([](double value, bool repeat) { heard.emplace_back(value, repeat); });
    struct Case {
        const char* name;
        const char* input;
        std::vector<std::pair<double, bool>> told;
    };
    // In the second case 1e-300 would cut [0, 1] into about 1e300 steps, so it is told but
    // refused, and 0.5 answers the same prompt with repeat true. In the third, x is not told, and
    // the 1 after it is no repeat because no number had answered that prompt yet.
    const Case cases[] = {
        {"a start, an end, a step", "0 1 0.25\n", {{0, false}, {1, false}, {0.25, false}}},
        {"a step of too many points, asked again", "0 1 1e-300 0.5\n",
         {{0, false}, {1, false}, {1e-300, false}, {0.5, true}}},
        {"text that is no number, then the number", "0 x\n1 0.5\n", {{0, false}, {1, false}, {0.5, false}}},
        {"input ending before the step", "0 1", {{0, false}, {1, false}}},
    };
    for (const Case& c : cases) {
        heard.clear();
        std::istringstream in(c.input);
        std::ostringstream out;
        // The status is left unchecked, since the last case runs out of input at the step and is
        // only about what was told before.
        run([](edge::Console& con) {
            const double start = con.read_double("start ");
            const double ending = con.read_double("end ");
            con.read_step("step ", start, ending);
        }, in, out);
        EXPECT_EQ(heard, c.told) << c.name;
    }
    // Two prompts alike in a row: the second answer replaces the first.
    heard.clear();
    std::istringstream in("3 2 5\n");
    std::ostringstream out;
    // The 3 answers "n "; 2 is below 4, so "m " is asked again and 5 ends the loop. The 5 is
    // marked a repeat although 2 had been accepted.
    run([](edge::Console& con) {
        con.read_int("n ");
        while (con.read_double("m ") < 4) {
        }
    }, in, out);
    EXPECT_EQ(heard, (std::vector<std::pair<double, bool>>{{3, false}, {2, false}, {5, true}}));
    // The listener is set through platform and not on one console, so it would outlast this test
    // and hear the numbers of later ones.
    platform::listen_to_numbers(nullptr);
}

}  // namespace

namespace {

// Files kept in memory: a file written anew replaces what the map held, one opened for
// appending adds to it, each line end as a text file on this system takes it; the
// numbers read are kept with their prompts.
TEST(MemoryFiles, TakeTheFilesAndTheNumbersRead)
{
    std::istringstream in("0.5 x\n2\n");
    std::ostringstream out, err;
    edge::Console con(in, out, err, 100);
    std::map<std::string, std::string> files = {{"old.txt", "kept\n"}, {"log.txt", "a\n"}};
    std::vector<std::pair<std::string, double>> read;
    const std::map<std::string, std::size_t> sizes = {{"new.txt", 1 << 20}};
    con.memory_files = &files;
    con.memory_file_sizes = &sizes;
    con.numbers_read = &read;
    const std::string eol = platform::text_files_end_lines_with_crlf() ? "\r\n" : "\n";
    con.write_file("new.txt", std::ios::out | std::ios::trunc, [](std::ostream& f) { f << "1\n2\n"; });
    con.write_file("old.txt", std::ios::out | std::ios::trunc, [](std::ostream& f) { f << 'z'; });
    con.write_file("log.txt", std::ios::out | std::ios::app, [](std::ostream& f) { f << "b\n"; });
    EXPECT_EQ(files.at("new.txt"), "1" + eol + "2" + eol);
    EXPECT_GE(files.at("new.txt").capacity(), std::size_t{1} << 20);
    EXPECT_EQ(files.at("old.txt"), "z");
    EXPECT_EQ(files.at("log.txt"), "a\n" "b" + eol);
    // A file to be appended to is told whether its last line was cut off.
    for (const auto& [name, torn] : {std::pair{"old.txt", true}, std::pair{"log.txt", false}, std::pair{"none.txt", false}})
        con.append_file(name, [&, torn = torn, name = name](std::ostream&, bool cut) { EXPECT_EQ(cut, torn) << name; });
    EXPECT_FALSE(con.failed());
    EXPECT_EQ(con.read_double("a "), 0.5);
    EXPECT_EQ(con.read_double("b "), 2);
    const std::vector<std::pair<std::string, double>> expected = {{"a ", 0.5}, {"b ", 2}};
    EXPECT_EQ(read, expected);
}

// Files compared as they are written: one that agrees to its end is not kept, one that
// differs anywhere (a block, its length, a block appended after it agreed) is kept whole.
TEST(MemoryFiles, ComparedAsTheyAreWritten)
{
    std::istringstream in;
    std::ostringstream out, err;
    edge::Console con(in, out, err, 100);
    const std::string eol = platform::text_files_end_lines_with_crlf() ? "\r\n" : "\n";
    const std::string one = "1" + eol, two = "2" + eol, three = "3" + eol;
    const std::string all = one + two + three;
    std::map<std::string, std::string> files;
    const std::map<std::string, std::string_view> compared = {
        {"same.txt", all}, {"middle.txt", all}, {"short.txt", all}, {"long.txt", all}, {"log.txt", one}};
    std::set<std::string> same;
    con.memory_files = &files;
    con.memory_files_compared = &compared;
    con.memory_files_same = &same;
    const auto write = [&](const char* name, std::vector<const char*> blocks) {
        con.write_file(name, std::ios::out | std::ios::trunc, [&](std::ostream& f) {
            for (const char* b : blocks) f << b;
        });
    };
    write("same.txt", {"1\n", "2\n", "3\n"});
    write("middle.txt", {"1\n", "9\n", "3\n"});
    write("short.txt", {"1\n", "2\n"});
    write("long.txt", {"1\n", "2\n", "3\n", "4\n"});
    write("other.txt", {"5\n"});
    con.append_file("log.txt", [](std::ostream& f, bool) { f << "1\n"; });
    EXPECT_EQ(same, (std::set<std::string>{"log.txt", "same.txt"}));
    EXPECT_EQ(files["same.txt"], "");
    EXPECT_EQ(files.at("middle.txt"), one + "9" + eol + three);
    EXPECT_EQ(files.at("short.txt"), one + two);
    EXPECT_EQ(files.at("long.txt"), all + "4" + eol);
    EXPECT_EQ(files.at("other.txt"), "5" + eol);
    con.append_file("log.txt", [](std::ostream& f, bool torn) {
        EXPECT_FALSE(torn);
        f << "2\n";
    });
    EXPECT_EQ(same, std::set<std::string>{"same.txt"});
    EXPECT_EQ(files.at("log.txt"), one + two);
}

}  // namespace

namespace {

// A tool's messages: on Windows the dialogues' Windows-1251, whatever the locale names;
// elsewhere the charset the locale names, in a pipe as on a terminal.
TEST(MessageEncoder, TakesThePlatformsCharset)
{
    const std::string text = "совпадает";
#if defined(_WIN32)
    EXPECT_EQ(edge::message_encoder()(text), edge::to_cp1251(text));
#else
    const char* const saved = std::getenv("LC_ALL");
    const std::string old = saved ? saved : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(edge::message_encoder()(text), text);
    if (saved)
        setenv("LC_ALL", old.c_str(), 1);
    else
        unsetenv("LC_ALL");
#endif
}

}  // namespace
