// Bad input at every prompt of both programs, each checked against a good run: standard
// output byte for byte up to the failure, the files written so far intact, a message on
// standard error and the exit status.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogue_text.h"
#include "run_program.h"

namespace {

// One program's good run, described prompt by prompt. answers, prompts and files_before are
// parallel: index k means the same prompt in all three, so a new prompt needs an entry in each.
struct Dialogue {
    const char* program;
    std::vector<std::string> answers;  // of a good run, one per prompt
    std::vector<std::string> prompts;
    std::vector<std::size_t> files_before;  // files written before each prompt
    std::size_t int_prompt;  // the prompt that reads an int, or npos
};

// Text that neither number extraction takes; "1e400" reads as the int 1 followed by
// text, so the out-of-range numbers differ by type.
std::vector<std::string> unreadable(const Dialogue& d, std::size_t k)
{
    std::vector<std::string> bad = {"abc", "-", ".", "e5"};
    // 99999999999 is above the largest 32-bit int, 2147483647, but a perfectly good double, so it
    // is bad input at the int prompt only.
    if (k == d.int_prompt)
        bad.push_back("99999999999");
    else
        bad.insert(bad.end(), {"1e400", "-1e400"});
    return bad;
}

// No prompt here is marked as reading an int, so the menu is also given the texts for doubles. The
// first file exists once the second step is asked for, the second once the menu appears.
const Dialogue first{"tabulate1",
                     {"0", "1", "0.5", "0.5", "1"},
                     {text::start, text::end, cp("Введите шаг для первой функции "),
                      cp("Введите шаг для второй функции(второй шаг должен быть больще чесм первый) "),
                      text::menu},
                     {0, 0, 0, 1, 2},
                     std::string::npos};

// Prompt 3, the menu, reads an int. Two files exist by then, and a third before the interpolation
// step is asked for.
const Dialogue second{"tabulate2",
                      {"0", "1", "0.5", "1", "0.25"},
                      {text::start, text::end, cp("Введите шаг для функций "), text::menu,
                       cp("Введите шаг для интерполяции")},
                      {0, 0, 0, 2, 3},
                      3};

// Takes the half-open range [from, to), one answer per line; from == to gives an empty string,
// which is what prompt 0 needs.
std::string join(const std::vector<std::string>& answers, std::size_t from, std::size_t to)
{
    std::string s;
    for (std::size_t i = from; i < to; ++i) s += answers[i] + "\n";
    return s;
}

// Where the prompt k ends in the good run's output.
std::size_t after_prompt(const std::string& out, const Dialogue& d, std::size_t k)
{
    // Each search starts where the previous prompt ended, so an earlier occurrence of the same
    // words cannot match. The prompts must all be in out, in this order.
    std::size_t at = 0;
    for (std::size_t i = 0; i <= k; ++i) at = out.find(d.prompts[i], at) + d.prompts[i].size();
    return at;
}

class EveryPrompt : public ::testing::TestWithParam<const Dialogue*> {};

TEST_P(EveryPrompt, TextInsteadOfTheNumberIsAskedForAgain)
{
    const Dialogue& d = *GetParam();
    Scratch good_dir;
    const Result good = run_program(program(d.program), join(d.answers, 0, d.answers.size()), good_dir.dir());
    ASSERT_EQ(good.status, 0);
    for (std::size_t k = 0; k < d.prompts.size(); ++k) {
        for (const std::string& bad : unreadable(d, k)) {
            Scratch s;
            // The bad text takes the place of answer k, and the good answers resume from k on the
            // next line. The numbers after "ignored" show that the rest of the line is dropped: if
            // they were kept, 1, 2 and 3 would answer the following prompts.
            const std::string input = join(d.answers, 0, k) + bad + " ignored 1 2 3\n" +
                                      join(d.answers, k, d.answers.size());
            const Result run = run_program(program(d.program), input, s.dir());
            std::string expected = good.out;
            // Input is not echoed into the output, so the only difference from the good run is
            // prompt k printed a second time, directly after the first.
            expected.insert(after_prompt(good.out, d, k), d.prompts[k]);
            EXPECT_EQ(run.out, expected) << d.program << " prompt " << k << " " << bad;
            EXPECT_NE(run.err.find(cp("Не удалось прочитать число")), std::string::npos);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.files, good.files);
        }
    }
}

TEST_P(EveryPrompt, EndOfInputExitsWithOneAndKeepsTheFiles)
{
    const Dialogue& d = *GetParam();
    Scratch good_dir;
    const Result good = run_program(program(d.program), join(d.answers, 0, d.answers.size()), good_dir.dir());
    for (std::size_t k = 0; k < d.prompts.size(); ++k) {
        // Input ends with nothing, with blanks only, or in the middle of a number. The unfinished
        // number depends on the type, since an int prompt would take the 1 of "1e" as its answer.
        for (const std::string tail : {"", "   \n\n", "-", k == d.int_prompt ? "+" : "1e"}) {
            Scratch s;
            const Result run = run_program(program(d.program), join(d.answers, 0, k) + tail, s.dir());
            // The output must stop right after prompt k: a repeated prompt would make it longer.
            EXPECT_EQ(run.out, good.out.substr(0, after_prompt(good.out, d, k)))
                << d.program << " prompt " << k;
            EXPECT_NE(run.err.find(cp("Ввод закончился")), std::string::npos);
            EXPECT_EQ(run.status, 1);
            // The count catches a missing or extra file, the loop a changed one; at() throws, and
            // so fails the test, on a name the good run did not write.
            EXPECT_EQ(run.files.size(), d.files_before[k]) << d.program << " prompt " << k;
            for (const auto& [name, bytes] : run.files) EXPECT_EQ(bytes, good.files.at(name)) << name;
        }
    }
}

// Names each instance after its program, so the names must differ and be valid in a test name.
INSTANTIATE_TEST_SUITE_P(Programs, EveryPrompt, ::testing::Values(&first, &second),
                         [](const auto& info) { return std::string(info.param->program); });

// Steps that are refused: the prompt is repeated, the dialogue then ends at end of input.
TEST(RefusedSteps, ZeroHugeCountAndOverflowingSteps)
{
    struct Case {
        const char* program;
        std::string input;
        std::string prompt;  // printed once more after the refusal
    };
    const std::string step1 = first.prompts[2], step2 = first.prompts[3], step = second.prompts[2];
    // Each input stops at the refused step. The repeated prompt then meets the end of input, which
    // is where the exit status 1 below comes from. A step of 4.6566128730773926e-10 is 2^-31, so
    // [0, 1] holds 2^31 steps and one point more. From -1e308 to 1e308 the length alone, 2e308,
    // exceeds the largest double.
    const Case cases[] = {
        {"tabulate1", "0 1 0", step1},
        {"tabulate1", "0 1 -0.0", step1},
        {"tabulate1", "0 1 1e-10", step1},          // 1e10 points
        {"tabulate1", "0 1 4.6566128730773926e-10", step1},  // just over 2^31 points
        {"tabulate1", "0 1 1e-320", step1},          // count overflows to inf
        {"tabulate1", "1e308 -1e308 1", step1},     // -inf
        {"tabulate1", "0 1 0.5 0", step2},
        {"tabulate2", "0 1 0", step},
        {"tabulate2", "-1e308 1e308 1e-308", step},
        {"tabulate2", "0 1 0.5 1 0", second.prompts[4]},
    };
    for (const Case& c : cases) {
        Scratch s;
        const Result run = run_program(program(c.program), c.input, s.dir());
        const std::string twice = c.prompt + c.prompt;
        // min() keeps the subtraction from wrapping when the output is shorter than two prompts;
        // the comparison then fails with a message instead of substr throwing.
        EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), twice.size())), twice)
            << c.program << " " << c.input;
        EXPECT_NE(run.err.find(cp("Такой шаг не подходит")), std::string::npos) << c.input;
        EXPECT_EQ(run.status, 1) << c.input;
    }
}

TEST(Inputs, HugeAndTinyNumbersAreReadAsTyped)
{
    // [0, 1e308] with step 1e306: 101 points whose cubes overflow to inf.
    Scratch s;
    // 1e308 / 1e306 is 100 steps, so the indices run from 0 to 100 and the line for 100 must be
    // the last.
    const Result run = run_program(program("tabulate1"), "0 1e308 1e306 1e306 7", s.dir());
    EXPECT_EQ(run.status, 0);
    const std::string& f1 = run.files.at("F1.txt");
    const std::string line0 = text::wide_lines({"0"});
    const std::string line100 = "                  X=100                  Y=inf \n";
    EXPECT_EQ(f1.substr(0, line0.size()), line0);
    EXPECT_EQ(f1.substr(f1.size() - line100.size()), line100);

    Scratch tiny;
    // All three numbers are subnormal. Were the step read as 0 it would be refused and the status
    // would be 1; two lines show that start, end and step kept their values.
    const Result t = run_program(program("tabulate2"), "1e-320 2e-320 1e-320 1 1e-320", tiny.dir());
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.files.at("F1.txt"), "X=0        Y=0 \nX=1        Y=0 \n");
}

TEST(Inputs, NumberGluedToTextAnswersItsPromptAndTheTextIsRefused)
{
    Scratch good_dir, s;
    const Result good = run_program(program("tabulate1"), "0 1 0.5 0.5 1", good_dir.dir());
    // 0.5 answers the third prompt and leaves "abc 9" for the fourth. That is refused together
    // with its 9, so the fourth prompt appears twice and the next line supplies 0.5 and 1.
    const Result run = run_program(program("tabulate1"), "0 1 0.5abc 9\n0.5 1", s.dir());
    std::string expected = good.out;
    expected.insert(after_prompt(good.out, first, 3), first.prompts[3]);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.files, good.files);
    EXPECT_EQ(run.status, 0);
}

TEST(Inputs, VeryLongLineIsDroppedWhole)
{
    Scratch good_dir, s;
    const Result good = run_program(program("tabulate2"), "0 1 0.5 1 0.25", good_dir.dir());
    // 2^20 characters in one word. The step prompt may be repeated once only: a line dropped in
    // pieces would repeat it for each piece.
    const Result run = run_program(program("tabulate2"), "0 1 " + std::string(1 << 20, 'x') + "\n0.5 1 0.25", s.dir());
    std::string expected = good.out;
    expected.insert(after_prompt(good.out, second, 2), second.prompts[2]);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 0);
}

TEST(Files, ReadOnlyLogIsReportedOnceAndLeftAsItWas)
{
    if (windows_programs()) GTEST_SKIP() << "runs the program as another user, which wine refuses";
    Scratch s;
    const std::filesystem::path log = s.dir() / "interpol.txt";
    { std::ofstream(log) << "y(0) =1 \n"; }
    // The stream was closed by the block above, so its line is in the file before the run. The log
    // becomes read-only, while the directory is opened to everyone so that the other user can
    // still create the remaining files.
    chmod(log.c_str(), 0444);
    chmod(s.dir().c_str(), 0777);
    RunOptions options;
    options.unprivileged = true;  // root could write the file anyway
    const Result run = run_program(program("tabulate2"), "0 1 0.5 1 0.25", s.dir(), options);
    // Checked first, because a program that never started would make the checks below fail for a
    // misleading reason.
    ASSERT_NE(run.status, 127) << "the program could not be started as an unprivileged user";
    EXPECT_EQ(run.files.at("interpol.txt"), "y(0) =1 \n");
    const std::size_t first_warning = run.err.find("\"interpol.txt\"");
    ASSERT_NE(first_warning, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    // Searching on from just past the first mention proves there is no second one, although the
    // log has several lines to take.
    EXPECT_EQ(run.err.find("\"interpol.txt\"", first_warning + 1), std::string::npos);
    // The failure of the log does not stop the other output: [0, 1] with step 0.25 still gives all
    // five points. Only the exit status tells of the failure.
    EXPECT_EQ(run.files.at("aprocsimation.txt"), "X=0        Y=-0.25 \nX=1        Y=0.25 \nX=2        Y=0.75 \nX=3        Y=1.25 \nX=4        Y=1.75 \n");
    EXPECT_EQ(run.status, 1);
}

}  // namespace
