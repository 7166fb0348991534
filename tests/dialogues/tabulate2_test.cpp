#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dialogue_text.h"
#include "run_program.h"

namespace {

using Values = std::vector<std::string>;

const std::string step = cp("Введите шаг для функций ");
const std::string interpolation_step = cp("Введите шаг для интерполяции");

// Console lines "y(i) = v", each followed by `extra` (the resampled points get a second
// line end).
std::string y_lines(const Values& values, const std::string& extra = "")
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i)
        s += "y(" + std::to_string(i) + ") = " + values[i] + "\n" + extra;
    return s;
}

// File lines "X=i", "Y=" right-aligned in a field of 10.
std::string narrow_lines(const Values& values)
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i)
        s += "X=" + std::to_string(i) + "        Y=" + values[i] + " \n";
    return s;
}

// The log's lines "y(i) =v".
std::string log_lines(const Values& values)
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i) s += "y(" + std::to_string(i) + ") =" + values[i] + " \n";
    return s;
}

std::string up_to_menu(const Values& f1, const Values& f2)
{
    return text::start + text::end + step + "\n" + y_lines(f1) + "\n \n" + "y=x^2 \n" +
           y_lines(f2) + "\n \n" + text::menu + "\n \n";
}

const Values cube = {"0", "0.125", "1"};  // [0, 1], step 0.5
const Values square = {"0", "0.25", "1"};

struct Operation {
    friend void PrintTo(const Operation& op, std::ostream* os) { *os << "input " << op.input; }
    std::string input;   // after "0 1 0.5 "
    std::string prompt;  // for the interpolation step
    Values combined;
    Values resampled;
    std::string equation;
    Values fitted;
};

class Tabulate2WholeRun : public ::testing::TestWithParam<Operation> {};

TEST_P(Tabulate2WholeRun, OutputAndFilesByteForByte)
{
    const Operation& op = GetParam();
    Scratch s;
    const Result run = run_program(program("tabulate2"), "0\n1\n0.5\n" + op.input + "\n", s.dir());
    EXPECT_EQ(run.out, up_to_menu(cube, square) + y_lines(op.combined) + op.prompt +
                           cp("Интерполяция: ") + "\n" + y_lines(op.resampled, "\n") + text::fit +
                           op.equation + "\n" + y_lines(op.fitted));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{
                             {"F1.txt", narrow_lines(cube)},
                             {"F2.txt", narrow_lines(square)},
                             {"f3.txt", narrow_lines(op.combined)},
                             {"interpol.txt", log_lines(op.resampled)},
                             {"aprocsimation.txt", narrow_lines(op.fitted)}}));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, Tabulate2WholeRun,
    ::testing::Values(
        Operation{"1\n0.25",
                  interpolation_step,
                  {"0", "0.375", "2"},
                  {"0", "0.1875", "0.375", "1.1875", "2"},
                  "2*x-0.25",
                  {"-0.25", "0.25", "0.75", "1.25", "1.75"}},
        // The integer read stops at the point; ".5" answers the next prompt.
        Operation{"1.5",
                  interpolation_step,
                  {"0", "0.375", "2"},
                  {"0", "0.375", "2"},
                  "2*x-0.208333",
                  {"-0.208333", "0.791667", "1.79167"}},
        Operation{"2 0.5",
                  interpolation_step,
                  {"0", "-0.125", "0"},
                  {"0", "-0.125", "0"},
                  "0*x-0.0416667",
                  {"-0.0416667", "-0.0416667", "-0.0416667"}},
        Operation{"3 0.5",
                  interpolation_step,
                  {"0", "0.03125", "1"},
                  {"0", "0.03125", "1"},
                  "1*x-0.15625",
                  {"-0.15625", "0.34375", "0.84375"}},
        // The quotient's prompt ends with a blank; 0/0 is nan and spreads to the fit.
        Operation{"4 0.5",
                  interpolation_step + " ",
                  {"nan", "0.5", "1"},
                  {"nan", "0.5", "1"},
                  "nan*x+nan",
                  {"nan", "nan", "nan"}}));

TEST(Tabulate2Dialogue, TablesOfCubeAndSquareThenAnInvalidChoice)
{
    Scratch s;
    const Result run = run_program(program("tabulate2"), "0 1 0.25 7", s.dir());
    EXPECT_EQ(run.out, up_to_menu({"0", "0.015625", "0.125", "0.421875", "1"},
                                  {"0", "0.0625", "0.25", "0.5625", "1"}) +
                           text::error);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.files.size(), 2u);
}

// A resampling of no points leaves no log behind.
TEST(Tabulate2Log, NoPointNoLog)
{
    Scratch s;
    const Result run = run_program(program("tabulate2"), "0 1 0.5 1 -0.5", s.dir());
    EXPECT_EQ(run.files.count("interpol.txt"), 0u);
    EXPECT_EQ(run.files.at("f3.txt"), narrow_lines({"0", "0.375", "2"}));
    EXPECT_EQ(run.status, 0);
}

TEST(Tabulate2Dialogue, StepAgainstTheIntervalGivesEmptyTablesAndANanResampling)
{
    // No points on [0, 1] with step -0.5; resampling the empty table gives nan points.
    Scratch s;
    const Result run = run_program(program("tabulate2"), "0 1 -0.5 1 0.5", s.dir());
    const Values nans = {"nan", "nan", "nan"};
    EXPECT_EQ(run.out, up_to_menu({}, {}) + interpolation_step + cp("Интерполяция: ") + "\n" +
                           y_lines(nans, "\n") + text::fit + "nan*x+nan\n" + y_lines(nans));
    EXPECT_EQ(run.files.at("f3.txt"), "");
    EXPECT_EQ(run.files.at("interpol.txt"), log_lines(nans));
    EXPECT_EQ(run.status, 0);
}

TEST(Tabulate2Fit, InterceptOfZeroTakesThePlusForm)
{
    Scratch s;
    const Result run = run_program(program("tabulate2"), "1 5 1 4 0.5", s.dir());
    EXPECT_NE(run.out.find(text::fit + "1*x+0\n"), std::string::npos);
    EXPECT_EQ(run.files.at("aprocsimation.txt"),
              narrow_lines({"1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"}));
}

TEST(Tabulate2Fit, OnePointIsFittedByTheHorizontalLine)
{
    Scratch s;
    const Result run = run_program(program("tabulate2"), "0.1 0.15 0.1 1 0.1", s.dir());
    EXPECT_NE(run.out.find(text::fit + "0*x+0.011\n"), std::string::npos);
    EXPECT_EQ(run.files.at("aprocsimation.txt"), narrow_lines({"0.011"}));
}

// x^3 / x^2 is x up to rounding, so the fitted intercept is made of rounding errors: its
// digits are those of the x87 format on every platform (quad precision gives -5.06262e-016).
TEST(Tabulate2Fit, InterceptOfRoundingErrorsHasTheDigitsOfTheX87Format)
{
    Scratch s;
    const Result run = run_program(program("tabulate2"), "0.1 2.3 0.13 4 0.13", s.dir());
    EXPECT_NE(run.out.find(text::fit + "1*x-5.06233e-016\n"), std::string::npos) << run.out;
}

TEST(Tabulate2Log, TwoRunsLeaveBothRunsPoints)
{
    Scratch s;
    run_program(program("tabulate2"), "0 1 0.5 1 0.25", s.dir());
    const Result run = run_program(program("tabulate2"), "0 1 0.5 3 0.5", s.dir());
    EXPECT_EQ(run.files.at("interpol.txt"), log_lines({"0", "0.1875", "0.375", "1.1875", "2"}) +
                                                log_lines({"0", "0.03125", "1"}));
}

// A log whose last line was cut off (a full disk, a kill in the middle of a write) gets a
// line end before this run's points; any other log is appended to as it is.
TEST(Tabulate2Log, CutOffLastLineIsEndedBeforeTheNewPoints)
{
    struct Case {
        std::string before;
        std::string between;
    };
    const Case cases[] = {
        {"", ""},
        {log_lines({"1"}), ""},
        {log_lines({"1"}) + "y(1) =0.", "\n"},
        {"y(0) =1 ", "\n"},
        {"y", "\n"},
    };
    for (const Case& c : cases) {
        Scratch s;
        std::string bytes = c.before;
        if (windows_programs())  // the Windows programs' files have CR LF line ends
            for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; at += 2)
                bytes.insert(at, "\r");
        std::ofstream(s.dir() / "interpol.txt", std::ios::binary) << bytes;
        const Result run = run_program(program("tabulate2"), "0 1 0.5 1 0.25", s.dir());
        EXPECT_EQ(run.files.at("interpol.txt"),
                  c.before + c.between + log_lines({"0", "0.1875", "0.375", "1.1875", "2"}))
            << c.before;
        EXPECT_EQ(run.status, 0) << c.before;
    }
}

// The quotient is nan at x = 0 (0/0); the nodes beside it keep their values when
// resampled, in either direction of the grid; points next to 0 touch the nan.
TEST(Tabulate2Log, QuotientThroughZeroKeepsTheNodesBesideIt)
{
    for (const char* input : {"-1 1 0.5 4 0.25", "1 -1 -0.5 4 -0.25"}) {
        const bool up = input[0] == '-';
        Scratch s;
        const Result run = run_program(program("tabulate2"), input, s.dir());
        const Values combined = up ? Values{"-1", "-0.5", "nan", "0.5", "1"}
                                   : Values{"1", "0.5", "nan", "-0.5", "-1"};
        Values resampled = {"-1", "-0.75", "-0.5", "nan", "nan", "nan", "0.5", "0.75", "1"};
        if (!up)
            for (std::string& v : resampled)
                if (v != "nan") v = v[0] == '-' ? v.substr(1) : "-" + v;
        EXPECT_EQ(run.files.at("f3.txt"), narrow_lines(combined)) << input;
        EXPECT_NE(run.out.find(y_lines(resampled, "\n")), std::string::npos) << input << "\n" << run.out;
        EXPECT_EQ(run.files.at("interpol.txt"), log_lines(resampled)) << input;
        EXPECT_EQ(run.status, 0) << input;
    }
}

// The sum's table runs from -inf to inf on [-6.6e102, 6.6e102] with step 2e101, and
// resampled with the same step it is shown and logged as it is: nodes 4 (-inf), 5
// (-1.75616e+308) and 63 (inf), whose quotients fall just short of them, keep their
// values too.
TEST(Tabulate2Log, ResamplingWithTheOwnStepKeepsEveryNodeBesideInfinities)
{
    Scratch s;
    const Result run = run_program(program("tabulate2"), "-6.6e102 6.6e102 2e101 1 2e101", s.dir());
    const std::string& f3 = run.files.at("f3.txt");
    Values combined;
    for (std::size_t at = 0; at < f3.size();) {
        const std::size_t value = f3.find("Y=", at) + 2, end = f3.find(" \n", value);
        combined.push_back(f3.substr(value, end - value));
        at = end + 2;
    }
    ASSERT_EQ(combined.size(), 67u);
    ASSERT_EQ(combined[4], "-inf");
    ASSERT_EQ(combined[5], "-1.75616e+308");
    EXPECT_EQ(run.files.at("interpol.txt"), log_lines(combined));
    EXPECT_NE(run.out.find(y_lines(combined, "\n")), std::string::npos);
    EXPECT_EQ(run.status, 0);
}

TEST(Tabulate2Log, UnwritableLogIsReportedOnceAndTheRunGoesOn)
{
    Scratch s;
    std::filesystem::create_directory(s.dir() / "interpol.txt");
    const Result run = run_program(program("tabulate2"), "0 1 0.5 1 0.25", s.dir());
    const std::size_t first = run.err.find("\"interpol.txt\"");
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\"interpol.txt\"", first + 1), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(y_lines({"0", "0.1875", "0.375", "1.1875", "2"}, "\n")), std::string::npos);
    EXPECT_EQ(run.files.at("aprocsimation.txt"), narrow_lines({"-0.25", "0.25", "0.75", "1.25", "1.75"}));
    EXPECT_EQ(run.status, 1);
}

// A FIFO under the log's name would block the run for ever, opened to read its last
// byte or to append: it is refused as a file that cannot be written, and the run goes on.
TEST(Tabulate2Log, FifoInPlaceOfTheLogIsRefusedWithoutWaiting)
{
    if (windows_programs()) GTEST_SKIP() << "Windows has no FIFO in its file system";
    Scratch s;
    ASSERT_EQ(mkfifo((s.dir() / "interpol.txt").c_str(), 0644), 0);
    RunOptions options;
    options.time_limit = 20;
    const Result run = run_program(program("tabulate2"), "0 1 0.5 1 0.25", s.dir(), options);
    EXPECT_EQ(run.err, cp("Не удалось записать файл \"interpol.txt\": канал (FIFO)\n"));
    EXPECT_NE(run.out.find(y_lines({"0", "0.1875", "0.375", "1.1875", "2"}, "\n")), std::string::npos);
    EXPECT_EQ(run.files.at("aprocsimation.txt"), narrow_lines({"-0.25", "0.25", "0.75", "1.25", "1.75"}));
    EXPECT_EQ(run.status, 1);
}

// A log that can be written but not read might end inside a line, which the run could
// not end first: it is left as it was, and said so once.
TEST(Tabulate2Log, LogWhoseEndCannotBeReadIsLeftAsItWas)
{
    if (windows_programs()) GTEST_SKIP() << "runs the program as another user, which wine refuses";
    for (const std::string before : {"y(0) =1 \ny(1) =2", "y(0) =1 \n"}) {
        Scratch s;
        const std::filesystem::path log = s.dir() / "interpol.txt";
        { std::ofstream(log, std::ios::binary) << before; }
        chmod(log.c_str(), 0222);
        chmod(s.dir().c_str(), 0777);
        RunOptions options;
        options.unprivileged = true;  // root could read the file anyway
        const Result run = run_program(program("tabulate2"), "0 1 0.5 1 0.25", s.dir(), options);
        ASSERT_NE(run.status, 127) << "the program could not be started as an unprivileged user";
        chmod(log.c_str(), 0644);
        EXPECT_EQ(run.files.at("interpol.txt"), before);
        EXPECT_EQ(run.err, cp("Не удалось записать файл \"interpol.txt\": Permission denied\n"));
        EXPECT_NE(run.out.find(y_lines({"0", "0.1875", "0.375", "1.1875", "2"}, "\n")), std::string::npos);
        EXPECT_EQ(run.files.at("aprocsimation.txt"), narrow_lines({"-0.25", "0.25", "0.75", "1.25", "1.75"}));
        EXPECT_EQ(run.status, 1);
    }
}

TEST(Tabulate2Log, LogThatFillsUpMidRunKeepsWhatWasWrittenBefore)
{
    if (windows_programs()) GTEST_SKIP() << "the file size limit would stop wine's own files";
    Scratch s;
    const std::string earlier =
        run_program(program("tabulate2"), "0 1 0.5 1 0.001", s.dir()).files.at("interpol.txt");
    ASSERT_GT(earlier.size(), 10000u);  // room in the limit for the run's other files
    RunOptions options;
    options.file_size_limit = static_cast<long long>((earlier + log_lines({"0", "0.1875"})).size());
    const Result run = run_program(program("tabulate2"), "0 1 0.5 1 0.25", s.dir(), options);
    // The points before the failure are in the log whole, after the earlier runs' points.
    EXPECT_EQ(run.files.at("interpol.txt"), earlier + log_lines({"0", "0.1875"}));
    const std::size_t first = run.err.find("\"interpol.txt\"");
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\"interpol.txt\"", first + 1), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(y_lines({"0", "0.1875", "0.375", "1.1875", "2"}, "\n")), std::string::npos);
    EXPECT_EQ(run.files.at("aprocsimation.txt"), narrow_lines({"-0.25", "0.25", "0.75", "1.25", "1.75"}));
    EXPECT_EQ(run.status, 1);
}

// Checks that the log holds the points 0, 1, 2, ... each on a whole line, and gives how
// many; only the last line may be cut off (a kill in the middle of a block's write), and
// what there is of it must begin that line. 0 after a failure.
std::size_t whole_points_logged(const std::string& log)
{
    std::size_t lines = 0, at = 0;
    while (at < log.size()) {
        const std::string head = "y(" + std::to_string(lines) + ") =";
        const std::size_t end = log.find(" \n", at);
        if (end == std::string::npos) {
            const std::string cut = log.substr(at);
            if (head.compare(0, cut.size(), cut) != 0 && cut.compare(0, head.size(), head) != 0)
                ADD_FAILURE() << "the cut-off last line is not point " << lines << ": " << cut;
            break;
        }
        if (log.compare(at, head.size(), head) != 0) {
            ADD_FAILURE() << "line " << lines << " is not point " << lines;
            return 0;
        }
        at = end + 2;
        ++lines;
    }
    return lines;
}

TEST(Tabulate2Log, PointsShownBeforeTheRunIsKilledAreInTheLog)
{
    if (windows_programs()) GTEST_SKIP() << "a kill of wine need not stop the program at once";
    Scratch s;
    // 20001 resampled points; the tables before them have three lines each.
    const Result run = run_killed_at(program("tabulate2"), "0 1 0.5 1 5e-5", s.dir(), "y(10000) = ");
    ASSERT_EQ(run.status, 128 + SIGKILL) << "the run ended before it was killed";
    // Every point shown (0 to 9999 at least) is in the log, each on a whole line.
    EXPECT_GE(whole_points_logged(run.files.at("interpol.txt")), 10000u);
}

// The same run with the test's own standard input closed (`0<&-`, as CI may start it):
// the pipe the harness reads the output from must not take the child's descriptor 0.
TEST(Tabulate2Log, KilledRunWhileTheTestsStandardInputIsClosed)
{
    if (windows_programs()) GTEST_SKIP() << "a kill of wine need not stop the program at once";
    const int saved = dup(0);  // -1 when it is closed already
    if (saved >= 0) close(0);
    Scratch s;
    const Result run = run_killed_at(program("tabulate2"), "0 1 0.5 1 5e-5", s.dir(), "y(10000) = ");
    if (saved >= 0) {
        dup2(saved, 0);
        close(saved);
    }
    ASSERT_EQ(run.status, 128 + SIGKILL) << "the run ended before it was killed: " << run.err;
    EXPECT_NE(run.out.find("y(10000) = "), std::string::npos);
    EXPECT_GE(whole_points_logged(run.files.at("interpol.txt")), 10000u);
}

TEST(Tabulate2Files, NoFileCanBeCreated)
{
    Scratch s;
    const RunOptions blocked = no_file_can_be_created(
        s.dir(), {"F1.txt", "F2.txt", "f3.txt", "interpol.txt", "aprocsimation.txt"});
    const Result run = run_program(program("tabulate2"), "0 1 0.5 1 0.25", s.dir(), blocked);
    for (const char* name : {"\"F1.txt\"", "\"F2.txt\"", "\"f3.txt\"", "\"interpol.txt\"", "\"aprocsimation.txt\""})
        EXPECT_NE(run.err.find(name), std::string::npos) << name << " in " << run.err;
    EXPECT_NE(run.out.find(text::fit + "2*x-0.25\n"), std::string::npos);
    EXPECT_EQ(run.status, 1);
}

struct RetriedCase {
    std::string input;
    std::string repeated;
    std::string message;
};

void expect_asked_again(const RetriedCase& c)
{
    Scratch s;
    const Result run = run_program(program("tabulate2"), c.input, s.dir());
    const std::size_t first = run.out.find(c.repeated);
    ASSERT_NE(first, std::string::npos) << c.input;
    EXPECT_EQ(run.out.substr(first + c.repeated.size(), c.repeated.size()), c.repeated) << c.input;
    EXPECT_NE(run.err.find(cp(c.message)), std::string::npos) << c.input << ": " << run.err;
    EXPECT_NE(run.out.find(text::fit + "2*x-0.208333\n"), std::string::npos) << c.input;
    EXPECT_EQ(run.status, 0) << c.input;
}

TEST(Tabulate2BadInput, RefusedAndUnreadableStepsAreAskedForAgain)
{
    const RetriedCase cases[] = {
        {"0 1 0\n0.5 1 0.5", step, "шаг не подходит"},
        {"0 1 -1e-320\n0.5 1 0.5", step, "шаг не подходит"},
        {"0 1 0.5 1 0\n0.5", interpolation_step, "шаг не подходит"},
        {"0 1 0.5 1 x\n0.5", interpolation_step, "прочитать число"},
        {"0 1 0.5 x\n1 0.5", text::menu, "прочитать число"},
        {"0 1 0.5 99999999999\n1 0.5", text::menu, "прочитать число"},
    };
    for (const RetriedCase& c : cases) expect_asked_again(c);
}

// The message names the largest point count, that of a 64-bit platform.
TEST(Tabulate2BadInput, AStepOfTooManyPointsIsAskedForAgain)
{
    expect_asked_again({"0 1 0.5 1 1e-10\n0.5", interpolation_step, "2147483647"});
}

TEST(Tabulate2BadInput, EndOfInputAtTheInterpolationStep)
{
    Scratch s;
    const Result run = run_program(program("tabulate2"), "0 1 0.5 1", s.dir());
    EXPECT_EQ(run.out, up_to_menu(cube, square) + y_lines({"0", "0.375", "2"}) + interpolation_step);
    EXPECT_EQ(run.files.at("f3.txt"), narrow_lines({"0", "0.375", "2"}));
    EXPECT_NE(run.err.find(cp("Ввод закончился")), std::string::npos);
    EXPECT_EQ(run.status, 1);
}

}  // namespace
