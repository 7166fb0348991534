// A Windows program started alone on its console (a double-click) waits for Enter at the
// end, unless standard input or output is redirected. Through wine a pseudo-terminal is
// such a console.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_program.h"

namespace {

const std::string question = "Нажмите Enter, чтобы закрыть окно.";

struct Dialogue {
    const char* program;
    std::string answers;
    std::size_t files;
};
const Dialogue dialogues[] = {{"tabulate1", "0 1 0.5 0.5 1\r", 4}, {"tabulate2", "0 1 0.5 1 0.25\r", 5}};

#define SKIP_UNLESS_WINDOWS_PROGRAMS() \
    if (!windows_programs()) GTEST_SKIP() << "a Windows console: the Windows programs through wine"

TEST(ConsoleWait, AloneOnItsConsoleTheProgramAsksForEnterAndEndsWithIt)
{
    SKIP_UNLESS_WINDOWS_PROGRAMS();
    for (const Dialogue& r : dialogues) {
        Scratch s;
        RunOptions enter;
        enter.env = {"LANG=C.UTF-8"};  // the console shown in UTF-8
        enter.await_text = question;
        enter.reply = "\r";
        enter.time_limit = 60;
        const Result run = run_on_terminal(program(r.program), r.answers, s.dir(), enter);
        const std::size_t fit = run.out.find("Апроксимация: 2*x");
        ASSERT_NE(fit, std::string::npos) << r.program << run.out;
        EXPECT_NE(run.out.find(question, fit), std::string::npos) << r.program << run.out;
        EXPECT_EQ(run.status, 0) << r.program << ": killed (128 + 14) if Enter did not end it";
        EXPECT_EQ(run.files.size(), r.files) << r.program;
    }
}

// Nobody types Enter here: a program that waited would be killed (128 + 14).
TEST(ConsoleWait, NeverWithInputOrOutputRedirected)
{
    SKIP_UNLESS_WINDOWS_PROGRAMS();
    for (const Dialogue& r : dialogues) {
        for (const bool input_from_file : {true, false}) {
            Scratch s, io;
            RunOptions redirected;
            redirected.env = {"LANG=C.UTF-8"};
            redirected.time_limit = 60;
            if (input_from_file) {
                redirected.stdin_path = (io.dir() / "in").string();
                std::ofstream(redirected.stdin_path, std::ios::binary) << r.answers;
            } else {
                redirected.stdout_path = "/dev/null";
            }
            const Result run = run_on_terminal(program(r.program), r.answers, s.dir(), redirected);
            EXPECT_EQ(run.out.find(question), std::string::npos) << r.program << run.out;
            EXPECT_EQ(run.status, 0) << r.program << " input from a file " << input_from_file;
            EXPECT_EQ(run.files.size(), r.files) << r.program;
        }
    }
}

}  // namespace
