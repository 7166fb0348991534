// The console edge in-process: what ends a dialogue with status 1, and table lines that
// do not fit their buffer.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "console.h"
#include "grid.h"
#include "windows1251.h"

namespace {

// A stream buffer that can neither be read nor written.
struct BrokenBuf : std::streambuf {
    int_type underflow() override { throw std::ios_base::failure("read failed"); }
    int_type overflow(int_type) override { return traits_type::eof(); }
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run(void (*dialogue)(edge::Console&), std::istream& in, std::ostream& out)
{
    std::ostringstream err;
    edge::Console con(in, out, err, core::max_points());
    const int status = edge::run_dialogue(con, dialogue);
    const auto* o = dynamic_cast<std::ostringstream*>(&out);
    return {status, o ? o->str() : "", err.str()};
}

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
        BrokenBuf broken;
        std::istringstream empty;
        std::istream broken_in(&broken);
        std::ostringstream out;
        std::ostream broken_out(&broken);
        const Outcome r = run(c.dialogue, c.broken_in ? broken_in : static_cast<std::istream&>(empty),
                          c.broken_out ? broken_out : static_cast<std::ostream&>(out));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, edge::to_cp1251(c.message)) << c.name;
    }
}

TEST(RunDialogue, CompleteDialogueGivesZero)
{
    std::istringstream in("0.5");
    std::ostringstream out;
    const Outcome r = run([](edge::Console& con) { con.say(std::to_string(con.read_double("? "))); },
                      in, out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "? 0.500000");
    EXPECT_EQ(r.err, "");
}

}  // namespace
