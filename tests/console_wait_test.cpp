// A Windows program started alone on its console (a double-click) waits for Enter at the
// end, unless standard input or output is redirected. Through wine a pseudo-terminal is
// such a console.

#include <gtest/gtest.h>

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

#define SKIP_UNLESS_THROUGH_RUNNER() \
    if (!through_runner()) GTEST_SKIP() << "a Windows console: the Windows programs through wine"

TEST(ConsoleWait, AloneOnItsConsoleTheProgramAsksForEnterAndEndsWithIt)
{
    SKIP_UNLESS_THROUGH_RUNNER();
    for (const Dialogue& r : dialogues) {
        Scratch s;
        RunOptions enter;
        enter.env = {"LANG=C.UTF-8"};  // the console shown in UTF-8
        enter.await_text = question;
        enter.reply = "\r";
        const Result run = run_on_terminal(program(r.program), r.answers, s.dir(), enter);
        const std::size_t fit = run.out.find("Апроксимация: 2*x");
        ASSERT_NE(fit, std::string::npos) << r.program << run.out;
        EXPECT_NE(run.out.find(question, fit), std::string::npos) << r.program << run.out;
        EXPECT_EQ(run.status, 0) << r.program << ": killed (128 + 9) if Enter did not end it";
        EXPECT_EQ(run.files.size(), r.files) << r.program;
    }
}

// Nobody types Enter here: a program that waited would be killed (status 128 + 9).
TEST(ConsoleWait, NeverWithInputOrOutputRedirected)
{
    SKIP_UNLESS_THROUGH_RUNNER();
    for (const Dialogue& r : dialogues) {
        for (const bool input_from_pipe : {true, false}) {
            Scratch s;
            RunOptions redirected;
            redirected.env = {"LANG=C.UTF-8"};
            redirected.input_from_pipe = input_from_pipe;
            redirected.output_to_null = !input_from_pipe;
            const Result run = run_on_terminal(program(r.program), r.answers, s.dir(), redirected);
            EXPECT_EQ(run.out.find(question), std::string::npos) << r.program << run.out;
            EXPECT_EQ(run.status, 0) << r.program << " input from a pipe " << input_from_pipe;
            EXPECT_EQ(run.files.size(), r.files) << r.program;
        }
    }
}

}  // namespace
