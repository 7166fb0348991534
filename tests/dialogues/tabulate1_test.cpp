/*
 * Feeds prepared answers to the tabulate1 program and compares its standard output, messages, exit
 * status and files with expected values. The program tabulates x^3 and x^2, combines the two
 * tables by the chosen operation and fits a straight line to the result. The prompts, the tables
 * for [0, 1] with step 0.5 and the sum are shared: up_to_menu joins the output before the choice,
 * and the tests append what must follow. Most of these comparisons are exact, so a changed blank
 * or line end in the program's dialogue has to be matched here. Runs work in a Scratch directory,
 * so tables from one test do not reach another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dialogue_text.h"
#include "run_program.h"

namespace {

using Values = std::vector<std::string>;
using text::wide_lines;

const std::string step1 = cp("Введите шаг для первой функции ");
const std::string step2 =
    cp("Введите шаг для второй функции(второй шаг должен быть больще чесм первый) ");

// Standard output of a run up to and including the menu prompt.
std::string up_to_menu(const Values& f1, const Values& f2)
{
    // The "\n \n" after a table is printed even when the table has no lines, which the empty-grid
    // test relies on.
    return text::start + text::end + step1 + wide_lines(f1) + "\n \n" + step2 + wide_lines(f2) +
           "\n \n" + text::menu;
}

// The cubes and squares of 0, 0.5 and 1: 0.5 gives 0.125 here and 0.25 in the table below.
const Values cube = {"0", "0.125", "1"};    // [0, 1], step 0.5
const Values square = {"0", "0.25", "1"};

// One menu choice and all that it should produce. The members are filled by position in the
// aggregate initialisers below, so their order must not change without changing those too.
struct Operation {
    // GoogleTest finds this by argument-dependent lookup and names a failing parameter by its
    // choice instead of dumping the object's bytes.
    friend void PrintTo(const Operation& op, std::ostream* os) { *os << "choice " << op.choice; }
    std::string choice;
    std::string steps;  // the printed arithmetic
    // Kept as written in the source and passed through cp only where the expected output is built;
    // the prompts above are converted already.
    std::string caption;
    Values combined;
    // The least-squares line through the combined points. For the sum the mean of 0, 0.375 and 2
    // is 0.791667 and the slope is 2, so the intercept is 0.791667 - 2 * 0.5 = -0.208333.
    std::string equation;
    // Receives the fitted values; the combined values go to f3.txt whatever the operation.
    std::string file;
    // The equation taken at the grid points: for the sum at x = 0.5, 2 * 0.5 - 0.208333 =
    // 0.791667.
    Values fitted;
};

// What a run on [0, 1] with both steps 0.5 prints after the menu and leaves in files.
const Operation sum{"1",
                    "0 + (0) = 0\n0.125 + (0.25) = 0.375\n1 + (1) = 2\n",
                    "Сумма: \n ",
                    {"0", "0.375", "2"},
                    "2*x+(-0.208333)",
                    "SUM.txt",
                    {"-0.208333", "0.791667", "1.79167"}};

// The same operation chosen by another spelling of its number.
Operation chosen_as(Operation op, const std::string& choice)
{
    // The parameter is a copy, so the shared sum keeps its own choice.
    op.choice = choice;
    return op;
}

class Tabulate1WholeRun : public ::testing::TestWithParam<Operation> {};

TEST_P(Tabulate1WholeRun, OutputAndFilesByteForByte)
{
    const Operation& op = GetParam();
    Scratch s;
    const Result run = run_program(program("tabulate1"), "0\n1\n0.5\n0.5\n" + op.choice + "\n", s.dir());
    EXPECT_EQ(run.out, up_to_menu(cube, square) + op.steps + cp(op.caption) +
                           wide_lines(op.combined) + text::fit + op.equation + "\n\n ");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // Comparing the whole map also fails on a file too many, not just on a missing or different
    // one. The extra parentheses keep the commas of the initialiser from splitting the macro's
    // arguments.
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"F1.txt", wide_lines(cube)},
                                                              {"F2.txt", wide_lines(square)},
                                                              {"f3.txt", wide_lines(op.combined)},
                                                              {op.file, wide_lines(op.fitted)}}));
}

// "1.0" and "1e0" must select the sum just as "1" does, so the choice is a number and not a
// matched string. In the quotient 0/0 gives nan at the first point, and that one value turns the
// slope, the intercept and all fitted values into nan.
INSTANTIATE_TEST_SUITE_P(
    Operations, Tabulate1WholeRun,
    ::testing::Values(
        sum, chosen_as(sum, "1.0"), chosen_as(sum, "1e0"),
        Operation{"2",
                  "0 - (0) = 0\n0.125 - (0.25) = -0.125\n1 - (1) = 0\n",
                  "Разность: \n ",
                  {"0", "-0.125", "0"},
                  "0*x+(-0.0416667)",
                  "residual.txt",
                  {"-0.0416667", "-0.0416667", "-0.0416667"}},
        Operation{"3",
                  "0 * (0) = 0\n0.125 * (0.25) = 0.03125\n1 * (1) = 1\n",
                  "Произведение: \n ",
                  {"0", "0.03125", "1"},
                  "1*x+(-0.15625)",
                  "multiplication.txt",
                  {"-0.15625", "0.34375", "0.84375"}},
        Operation{"4",
                  "0 / (0) = nan\n0.125 / (0.25) = 0.5\n1 / (1) = 1\n",
                  "Частное: \n ",
                  {"nan", "0.5", "1"},
                  "nan*x+(nan)",
                  "division.txt",
                  {"nan", "nan", "nan"}}));

TEST(Tabulate1Menu, ChoiceOtherThanOneToFourPrintsError)
{
    // 1.5 must not be cut down to 1. These are readable numbers, so the program prints the error
    // text and ends with status 0 instead of asking again.
    for (const char* choice : {"1.5", "0", "5", "-1"}) {
        Scratch s;
        const Result run = run_program(program("tabulate1"), std::string("0 1 0.5 0.5 ") + choice, s.dir());
        EXPECT_EQ(run.out, up_to_menu(cube, square) + text::error) << choice;
        EXPECT_EQ(run.status, 0) << choice;
        EXPECT_EQ(run.files.size(), 2u) << choice;  // F1.txt and F2.txt
    }
}

// The step 0.05 is below the first step 0.1 and is refused, 0.2 is accepted, and 7 then ends the
// run at the menu.
TEST(Tabulate1SecondStep, SmallerStepIsAskedForAgainAndTheSquareIsResampled)
{
    Scratch s;
    const Result run = run_program(program("tabulate1"), "0\n1\n0.1\n0.05\n0.2\n7\n", s.dir());
    const Values f1 = {"0", "0.001", "0.008", "0.027", "0.064", "0.125",
                       "0.216", "0.343", "0.512", "0.729", "1"};
    // Still 11 values, one for each point of the first grid. Those at multiples of 0.2 are exact
    // squares and those between are linear: at x = 0.1 the value is (0 + 0.04) / 2 = 0.02, not
    // 0.01.
    const Values f2 = {"0", "0.02", "0.04", "0.1", "0.16", "0.26", "0.36", "0.5", "0.64", "0.82", "1"};
    EXPECT_EQ(run.out, text::start + text::end + step1 + wide_lines(f1) + "\n \n" + step2 + step2 +
                           wide_lines(f2) + "\n \n" + text::menu + text::error);
    // Reached through at, which throws when the file is missing, so the test then fails instead of
    // comparing with an empty string.
    EXPECT_EQ(run.files.at("F1.txt"), wide_lines(f1));
    EXPECT_EQ(run.files.at("F2.txt"), wide_lines(f2));
    EXPECT_EQ(run.status, 0);
}

// With a negative step the tables run from x = 1 down to 0. The fitted line is the same as on the
// upward grid, but its values come in reverse: 2 * 1 - 0.208333 = 1.79167 is first.
TEST(Tabulate1Grid, DownwardGrid)
{
    Scratch s;
    const Result run = run_program(program("tabulate1"), "1 0 -0.5 -0.5 1", s.dir());
    EXPECT_EQ(run.out, up_to_menu({"1", "0.125", "0"}, {"1", "0.25", "0"}) +
                           "1 + (1) = 2\n0.125 + (0.25) = 0.375\n0 + (0) = 0\n" + cp("Сумма: \n ") +
                           wide_lines({"2", "0.375", "0"}) + text::fit + "2*x+(-0.208333)\n\n ");
    EXPECT_EQ(run.files.at("SUM.txt"), wide_lines({"1.79167", "0.791667", "-0.208333"}));
}

TEST(Tabulate1Grid, GridThatMissesZeroByRoundingHasNoNan)
{
    // Index 10 of [-1, 1] with step 0.1 lies at 2^-54, not 0: the quotient there is finite.
    Scratch s;
    const Result run = run_program(program("tabulate1"), "-1 1 0.1 0.1 4", s.dir());
    // The cube of 2^-54 over its square gives back 2^-54, about 5.55112e-017. The exponents are
    // expected with three digits.
    EXPECT_NE(run.out.find("\n1.71057e-049 / (3.08149e-033) = 5.55112e-017\n"), std::string::npos);
    // Searches the whole output, so a nan in the fit would be caught as well as one in the
    // quotients.
    EXPECT_EQ(run.out.find("nan"), std::string::npos);
    EXPECT_NE(run.files.at("F1.txt").find("                  X=10                  Y=1.71057e-049 \n"),
              std::string::npos);
    EXPECT_EQ(run.status, 0);
}

TEST(Tabulate1Grid, EmptyGridGivesEmptyTablesAndFiles)
{
    // A count in [0, 1), and one below zero: a step against the direction of the interval.
    for (const char* input : {"1 0.5 1 1 1", "0 1 -0.5 -0.5 1"}) {
        Scratch s;
        const Result run = run_program(program("tabulate1"), input, s.dir());
        // No point means no arithmetic lines, but the caption and the fit are still printed, the
        // latter with nan for both coefficients.
        EXPECT_EQ(run.out, up_to_menu({}, {}) + cp("Сумма: \n ") + text::fit + "nan*x+(nan)\n\n ")
            << input;
        // The files must exist although nothing is written to them.
        EXPECT_EQ(run.files, (std::map<std::string, std::string>{
                                 {"F1.txt", ""}, {"F2.txt", ""}, {"f3.txt", ""}, {"SUM.txt", ""}}))
            << input;
        EXPECT_EQ(run.status, 0) << input;
    }
}

// Only x = 0.1 fits in [0.1, 0.15], and the sum there is 0.001 + 0.01 = 0.011. One point
// determines no slope, so the expected slope is 0 rather than the nan of an empty table.
TEST(Tabulate1Grid, OnePointIsFittedByTheHorizontalLine)
{
    Scratch s;
    const Result run = run_program(program("tabulate1"), "0.1 0.15 0.1 0.1 1", s.dir());
    EXPECT_NE(run.out.find(text::fit + "0*x+(0.011)\n"), std::string::npos);
    EXPECT_EQ(run.files.at("SUM.txt"), wide_lines({"0.011"}));
}

// x^3 / x^2 is x up to rounding, so the fitted intercept is made of rounding errors: its
// digits are those of the x87 format on every platform (quad precision gives 3.35549e-016).
TEST(Tabulate1Fit, InterceptOfRoundingErrorsHasTheDigitsOfTheX87Format)
{
    Scratch s;
    const Result run = run_program(program("tabulate1"), "0.1 2.3 0.13 0.13 4", s.dir());
    EXPECT_NE(run.out.find(text::fit + "1*x+(3.35516e-016)\n"), std::string::npos) << run.out;
}

// Bad input: what is refused or unreadable is asked for again, with a message on
// standard error; standard output holds only the dialogue and the repeated prompts.
struct BadInput {
    friend void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    // The bad answer ends its line, and the good answers for the rest of the run start on the next
    // one.
    std::string input;
    std::string repeated;    // the prompt printed twice
    std::string message;     // part of the message on standard error
};

class Tabulate1BadInputRetried : public ::testing::TestWithParam<BadInput> {};

TEST_P(Tabulate1BadInputRetried, PromptRepeatedThenTheRunGoesOn)
{
    const BadInput& c = GetParam();
    Scratch s;
    const Result run = run_program(program("tabulate1"), c.input, s.dir());
    std::string expected = up_to_menu(cube, square) + sum.steps + cp(sum.caption) +
                           wide_lines(sum.combined) + text::fit + sum.equation + "\n\n ";
    // The expected output is that of a faultless run with one prompt doubled. The prompt has to
    // occur in it: otherwise find gives npos and insert throws.
    const std::size_t at = expected.find(c.repeated);
    expected.insert(at, c.repeated);
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(run.err.find(cp(c.message)), std::string::npos) << run.err;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.files.at("SUM.txt"), wide_lines(sum.fitted));
}

// In the first case two unreadable words on one line cause a single repeat, so the rest of a
// refused line is dropped. 1e400 is beyond the range of a double. A step of 1e-10 needs about
// 10^10 points on [0, 1], more than the 2147483647 named in the message.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Tabulate1BadInputRetried,
    ::testing::Values(
        BadInput{"text_for_start", "abc def\n0 1 0.5 0.5 1\n", text::start, "прочитать число"},
        BadInput{"text_for_end", "0 x\n1 0.5 0.5 1\n", text::end, "прочитать число"},
        BadInput{"out_of_range", "0 1e400\n1 0.5 0.5 1\n", text::end, "прочитать число"},
        BadInput{"zero_first_step", "0 1 0\n0.5 0.5 1\n", step1, "шаг не подходит"},
        BadInput{"too_many_points", "0 1 1e-10\n0.5 0.5 1\n", step1, "2147483647"},
        BadInput{"tiny_step", "0 1 1e-320\n0.5 0.5 1\n", step1, "шаг не подходит"},
        BadInput{"zero_second_step", "0 1 0.5 0\n0.5 1\n", step2, "шаг не подходит"},
        BadInput{"text_for_menu", "0 1 0.5 0.5 one\n1\n", text::menu, "прочитать число"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tabulate1EndOfInput, ExitsWithStatusOneAndKeepsTheFilesWritten)
{
    struct Case {
        std::string input;
        std::string out;
        // How many files are left: F1.txt is there once the first step is accepted, F2.txt once
        // the second is.
        std::size_t files;
    };
    // Each input stops at a different prompt. In the one with 0.1 and 0.2 both second steps are
    // below 0.5, so the prompt appears three times, the last time meeting the end of input. The
    // last case meets it only after the unreadable word has caused a repeat.
    const Case cases[] = {
        {"", text::start, 0},
        {"0 1", text::start + text::end + step1, 0},
        {"0 1 0.5", text::start + text::end + step1 + wide_lines(cube) + "\n \n" + step2, 1},
        // The loop for a smaller second step ends too.
        {"0 1 0.5 0.1 0.2", text::start + text::end + step1 + wide_lines(cube) + "\n \n" + step2 +
                                step2 + step2, 1},
        {"0 1 0.5 0.5", up_to_menu(cube, square), 2},
        {"0 1 0.5 0.5 abc", up_to_menu(cube, square) + text::menu, 2},
    };
    for (const Case& c : cases) {
        Scratch s;
        const Result run = run_program(program("tabulate1"), c.input, s.dir());
        EXPECT_EQ(run.out, c.out) << c.input;
        EXPECT_EQ(run.status, 1) << c.input;
        EXPECT_NE(run.err.find(cp("Ввод закончился")), std::string::npos) << c.input;
        EXPECT_EQ(run.files.size(), c.files) << c.input;
        // Without this check at would throw for the inputs that end before any file is written.
        if (c.files > 0) {
            EXPECT_EQ(run.files.at("F1.txt"), wide_lines(cube));
        }
    }
}

TEST(Tabulate1Files, UnwritableFilesAreReportedAndTheRunEndsWithStatusOne)
{
    Scratch s;
    const RunOptions blocked = no_file_can_be_created(s.dir(), {"F1.txt", "F2.txt", "f3.txt", "SUM.txt"});
    const Result run = run_program(program("tabulate1"), "0 1 0.5 0.5 1", s.dir(), blocked);
    // Standard output must be the same as in a run that can write its files; the failures show
    // only on standard error and in the status.
    EXPECT_EQ(run.out, up_to_menu(cube, square) + sum.steps + cp(sum.caption) +
                           wide_lines(sum.combined) + text::fit + sum.equation + "\n\n ");
    for (const char* name : {"\"F1.txt\"", "\"F2.txt\"", "\"f3.txt\"", "\"SUM.txt\""})
        EXPECT_NE(run.err.find(name), std::string::npos) << name << " in " << run.err;
    EXPECT_EQ(run.status, 1);
}

TEST(Tabulate1Files, OneUnwritableFileLeavesTheOthers)
{
    Scratch s;
    std::filesystem::create_directory(s.dir() / "f3.txt");  // a directory cannot be opened as a file
    const Result run = run_program(program("tabulate1"), "0 1 0.5 0.5 1", s.dir());
    EXPECT_NE(run.err.find("\"f3.txt\""), std::string::npos);
    // Only the blocked file may be named. SUM.txt is written after the failure and must be
    // complete, yet the status is still 1.
    EXPECT_EQ(run.err.find("\"SUM.txt\""), std::string::npos);
    EXPECT_EQ(run.files.at("SUM.txt"), wide_lines(sum.fitted));
    EXPECT_EQ(run.status, 1);
}

TEST(Tabulate1Files, FilesCutByTheFileSizeLimitAreReportedAndTheDialogueGoesOn)
{
    if (windows_programs()) GTEST_SKIP() << "the file size limit would stop wine's own files";
    // The same input is run without and with the limit, and the first run supplies the expected
    // output and file contents for the second.
    Scratch whole_dir, cut_dir;
    const std::string input = "0 1 0.001 0.001 1";
    const Result whole = run_program(program("tabulate1"), input, whole_dir.dir());
    ASSERT_EQ(whole.status, 0) << whole.err;
    RunOptions limited;
    limited.file_size_limit = 1000;  // room for the messages; each table has 1001 lines
    limited.stdout_on_pipe = true;  // which the limit does not cut
    const Result cut = run_program(program("tabulate1"), input, cut_dir.dir(), limited);
    EXPECT_EQ(cut.out, whole.out);
    for (const char* name : {"F1.txt", "F2.txt", "f3.txt", "SUM.txt"}) {
        // Makes sure that the limit really cuts this table; a shorter one would make the
        // comparison below pass without testing anything.
        ASSERT_GT(whole.files.at(name).size(), 1000u) << name;
        // What fits under the limit stays in the file, counted in bytes, even if the cut falls
        // inside a line.
        EXPECT_EQ(cut.files.at(name), whole.files.at(name).substr(0, 1000)) << name;
        const std::string quoted = "\"" + std::string(name) + "\"";
        // The second search starts just past the first hit, so a file reported more than once
        // fails the test.
        const std::size_t first = cut.err.find(quoted);
        EXPECT_NE(first, std::string::npos) << name << " in " << cut.err;
        EXPECT_EQ(cut.err.find(quoted, first + 1), std::string::npos) << name << " named once in " << cut.err;
    }
    EXPECT_NE(cut.err.find("File too large"), std::string::npos) << cut.err;
    EXPECT_EQ(cut.status, 1);
}

TEST(Tabulate1Files, SecondRunOverwritesTheTables)
{
    Scratch s;
    // The first run leaves 11 lines in each table and the second writes 3, so lines left over from
    // the longer tables would show up in the comparison.
    run_program(program("tabulate1"), "0 1 0.1 0.1 1", s.dir());
    const Result run = run_program(program("tabulate1"), "0 1 0.5 0.5 1", s.dir());
    EXPECT_EQ(run.files.at("F1.txt"), wide_lines(cube));
    EXPECT_EQ(run.files.at("SUM.txt"), wide_lines(sum.fitted));
}

}  // namespace
