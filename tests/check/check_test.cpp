// The verdicts on a run's files: tampered sets of files of both programs, each with the
// verdict it must get, and the reasons of runs at the edges of double.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check.h"
#include "programs.h"

namespace {

using check::Files;
using check::Program;
using check::Verdict;

const std::string answers1 = "0 1 0.1 0.2 1\n";
const std::string answers2 = "0 1 0.1 1 0.05\n";

std::string answers_of(Program program) { return program == Program::tabulate1 ? answers1 : answers2; }

// The file's lines, each with its line end.
std::vector<std::string> lines_of(const std::string& bytes)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        lines.push_back(bytes.substr(at, end - at + 1));
        at = end + 1;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l;
    return s;
}

// A line without its line end (LF, or CR LF where text files take it), and that end.
std::string body(const std::string& line)
{
    std::string b = line;
    if (!b.empty() && b.back() == '\n') b.pop_back();
    if (!b.empty() && b.back() == '\r') b.pop_back();
    return b;
}

std::string end_of(const std::string& line) { return line.substr(body(line).size()); }

// The line with its value (after its last '=') replaced.
std::string with_value(const std::string& line, const std::string& value)
{
    const std::string b = body(line);
    const std::size_t first = b.find_first_not_of(' ', b.rfind('=') + 1);
    return b.substr(0, first) + value + " " + end_of(line);
}

std::string without_last_blank(const std::string& line) { return body(line).substr(0, body(line).size() - 1) + end_of(line); }

// LF for CR LF, CR LF for LF.
std::string other_line_end(const std::string& line) { return body(line) + (end_of(line) == "\n" ? "\r\n" : "\n"); }

struct Tampering {
    friend void PrintTo(const Tampering& t, std::ostream* os)
    {
        *os << check::program_name(t.program) << " " << t.file << ": " << t.what;
    }
    Program program;
    std::string file;
    std::string what;
    // Changes the files of the run; the expected verdict and line (0: none expected).
    std::function<void(Files&)> tamper;
    Verdict verdict;
    int line = 0;
};

// Line n (from 1) of the file given value.
std::function<void(Files&)> edit(std::string file, int n, std::string value)
{
    return [=](Files& files) {
        std::vector<std::string> lines = lines_of(files.at(file));
        lines.at(static_cast<std::size_t>(n - 1)) = with_value(lines[static_cast<std::size_t>(n - 1)], value);
        files[file] = joined(lines);
    };
}

std::function<void(Files&)> each_line(std::string file, std::function<std::string(std::string)> change)
{
    return [=](Files& files) {
        std::vector<std::string> lines = lines_of(files.at(file));
        for (std::string& l : lines) l = change(l);
        files[file] = joined(lines);
    };
}

// The file as another run of the program writes it.
std::function<void(Files&)> from_run(std::string file, Program program, std::string answers)
{
    return [=](Files& files) { files[file] = check::recompute(program, answers).files.at(file); };
}

const std::vector<Tampering> tamperings = [] {
    std::vector<Tampering> t;
    const Program p1 = Program::tabulate1, p2 = Program::tabulate2;
    // One value changed in each table file.
    for (const char* file : {"F1.txt", "F2.txt", "f3.txt", "SUM.txt"})
        t.push_back({p1, file, "line 4 edited", edit(file, 4, "0.137"), Verdict::differs, 4});
    for (const char* file : {"F1.txt", "F2.txt", "f3.txt", "aprocsimation.txt", "interpol.txt"})
        t.push_back({p2, file, "line 7 edited", edit(file, 7, "-3"), Verdict::differs, 7});
    // Each file taken from another run: another length, another grid, another operation.
    for (const char* file : {"F1.txt", "F2.txt", "f3.txt", "SUM.txt"}) {
        t.push_back({p1, file, "of a longer run", from_run(file, p1, "0 2 0.1 0.2 1"), Verdict::other_run});
        t.push_back({p1, file, "of another grid", from_run(file, p1, "1 2 0.1 0.2 1"), Verdict::other_run});
    }
    t.push_back({p1, "f3.txt", "of another operation", from_run("f3.txt", p1, "0 1 0.1 0.2 3"), Verdict::other_run});
    for (const char* file : {"F1.txt", "F2.txt", "f3.txt", "aprocsimation.txt", "interpol.txt"})
        t.push_back({p2, file, "of another grid", from_run(file, p2, "1 2 0.1 1 0.05"), Verdict::other_run});
    t.push_back({p2, "interpol.txt", "of another step", from_run("interpol.txt", p2, "0 1 0.1 1 0.1"), Verdict::other_run});
    t.push_back({p2, "f3.txt", "of another operation", from_run("f3.txt", p2, "0 1 0.1 3 0.05"), Verdict::other_run});
    // Layouts.
    for (const Program p : {p1, p2}) {
        t.push_back({p, "F1.txt", "trailing blanks removed",
                     each_line("F1.txt", without_last_blank),
                     Verdict::layout});
        t.push_back({p, "F2.txt", "the other line end", each_line("F2.txt", other_line_end), Verdict::layout});
        t.push_back({p, "f3.txt", "blank line added", [](Files& f) { f["f3.txt"] += "\n"; }, Verdict::layout});
        t.push_back({p, "f3.txt", "blank line inside",
                     [](Files& f) { f["f3.txt"].insert(f["f3.txt"].find('\n') + 1, "  \n"); }, Verdict::layout});
        t.push_back({p, "F1.txt", "no final line end", [](Files& f) { f["F1.txt"].pop_back(); }, Verdict::layout});
    }
    // A number one unit of its last digit away, as a computation in double prints it.
    t.push_back({p1, "F1.txt", "0.343 as 0.342999", edit("F1.txt", 8, "0.342999"), Verdict::last_digit});
    t.push_back({p2, "F2.txt", "0.36 as 0.360001", edit("F2.txt", 7, "0.360001"), Verdict::last_digit});
    // One unit of a shorter number's last digit is a difference: 0.027 is not 0.028.
    t.push_back({p1, "F1.txt", "0.027 as 0.028", edit("F1.txt", 4, "0.028"), Verdict::differs, 4});
    // Missing.
    t.push_back({p1, "F2.txt", "removed", [](Files& f) { f.erase("F2.txt"); }, Verdict::missing});
    t.push_back({p2, "interpol.txt", "removed", [](Files& f) { f.erase("interpol.txt"); }, Verdict::missing});
    // Files that the run does not write, damaged or not.
    t.push_back({p1, "division.txt", "of another operation, damaged",
                 [](Files& f) { f["division.txt"] = "X=1\n\n garbage"; }, Verdict::not_of_run});
    t.push_back({p2, "SUM.txt", "of the other program", from_run("SUM.txt", p1, answers1), Verdict::not_of_run});
    return t;
}();

class Tampered : public testing::TestWithParam<Tampering> {};

TEST_P(Tampered, GetsItsVerdict)
{
    const Tampering& t = GetParam();
    Files files = check::recompute(t.program, answers_of(t.program)).files;
    t.tamper(files);
    const check::Report report = check::check_files(t.program, answers_of(t.program), files);
    ASSERT_TRUE(report.failure.empty()) << report.failure;
    bool found = false;
    for (const check::FileCheck& c : report.files) {
        if (c.name == t.file) {
            found = true;
            EXPECT_EQ(c.verdict, t.verdict) << check::describe(c);
            if (t.line != 0) {
                EXPECT_EQ(c.line, t.line) << check::describe(c);
            }
        } else {
            EXPECT_EQ(c.verdict, c.name == "division.txt" || c.name == "SUM.txt" ? c.verdict : Verdict::same)
                << check::describe(c);
        }
    }
    EXPECT_TRUE(found);
    const bool numbers_match = t.verdict == Verdict::same || t.verdict == Verdict::layout ||
                               t.verdict == Verdict::last_digit || t.verdict == Verdict::not_of_run;
    EXPECT_EQ(check::passes(report, false), numbers_match);
    EXPECT_EQ(check::passes(report, true), t.verdict == Verdict::same || t.verdict == Verdict::not_of_run);
}

INSTANTIATE_TEST_SUITE_P(Sets, Tampered, testing::ValuesIn(tamperings));

TEST(Verdict, NamesTheLineWrittenAndTheOneExpected)
{
    Files files = check::recompute(Program::tabulate1, answers1).files;
    edit("F1.txt", 4, "0.037")(files);
    const check::Report report = check::check_files(Program::tabulate1, answers1, files);
    ASSERT_EQ(report.files.at(0).name, "F1.txt");
    EXPECT_EQ(check::describe(report.files[0]), "F1.txt, строка 4: записано 0.037, по ответам 0.027");
    EXPECT_EQ(check::describe_answers(report), "ответы: 0 1 0.1 0.2 1");
}

TEST(Verdict, OfTheLogIsOfItsLastBlock)
{
    // Earlier runs' blocks, one of them damaged, before this run's.
    Files files = check::recompute(Program::tabulate2, answers2).files;
    const std::string earlier = check::recompute(Program::tabulate2, "0 2 0.5 1 0.25").files.at("interpol.txt");
    files["interpol.txt"] = earlier + "y(1) =garbage\n" + earlier + files["interpol.txt"];
    check::Report report = check::check_files(Program::tabulate2, answers2, files);
    EXPECT_TRUE(check::passes(report, true));
    // This run's block edited: its line is named by its number in the whole file.
    const int before = 2 * static_cast<int>(lines_of(earlier).size()) + 1;
    edit("interpol.txt", before + 3, "5")(files);
    report = check::check_files(Program::tabulate2, answers2, files);
    const check::FileCheck& log = report.files.back();
    ASSERT_EQ(log.name, "interpol.txt");
    EXPECT_EQ(log.verdict, Verdict::differs);
    EXPECT_EQ(log.line, before + 3);
    EXPECT_EQ(log.written, "5");
}

TEST(Recompute, TellsTheAnswersTaken)
{
    // A refused step and a second step smaller than the first are asked again.
    const check::Run run = check::recompute(Program::tabulate1, "-1 1 0 0.1 0.05 0.3 4");
    EXPECT_EQ(check::answers_text(run.answers), "-1 1 0.1 0.3 4");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.grids.at("F2.txt").count, 21);
    EXPECT_EQ(run.grids.at("F2.txt").step, 0.1);
    // Input ending early: the files written so far, and the exit status 1.
    const check::Run cut = check::recompute(Program::tabulate2, "0 1 0.1 3");
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.files.count("f3.txt"), 1u);
    EXPECT_EQ(cut.files.count("interpol.txt"), 0u);
}

TEST(NumberText, IsTheShortestThatReadsBack)
{
    for (const double v : {0.0, 0.1, -0.05, 1e-8, 1000000.0000001, 2.5002222514558525e-13, 1500000.0, 1e20, 123.456})
        EXPECT_EQ(std::stod(check::number_text(v)), v) << check::number_text(v);
    EXPECT_EQ(check::number_text(0.1), "0.1");
    EXPECT_EQ(check::number_text(1e-8), "1e-8");
    EXPECT_EQ(check::number_text(1000000.0000001), "1000000.0000001");
    EXPECT_EQ(check::number_text(-0.05), "-0.05");
    EXPECT_EQ(check::number_text(1500000.0), "1500000");
}

// The grids of double's edge: eleven abscissas 859 units in the last place apart are
// eleven distinct x, and a fit that is nan for this run's own numbers is this run's fit.
TEST(EdgeOfDouble, DistinctAbscissasAreDistinct)
{
    const std::string answers = "1000000 1000000.0000001 1e-8 1 1e-8";
    const check::Run run = check::recompute(Program::tabulate2, answers);
    const check::Grid grid = run.grids.at("F1.txt");
    ASSERT_EQ(grid.count, 11);
    for (int i = 1; i < grid.count; ++i) EXPECT_LT(grid.x(i - 1), grid.x(i)) << i;
    EXPECT_EQ(grid.x(0), 1000000.0);
    const check::Report report = check::check_files(Program::tabulate2, answers, run.files);
    EXPECT_TRUE(check::passes(report, true));
}

TEST(EdgeOfDouble, ANanFitOfThisRunIsThisRunsFit)
{
    const std::string answers = "0.5 0.50000000000050004 2.5002222514558525e-13 2 1.2501111257279263e-13";
    const check::Run run = check::recompute(Program::tabulate2, answers);
    ASSERT_NE(run.files.at("aprocsimation.txt").find("nan"), std::string::npos);
    const check::Report report = check::check_files(Program::tabulate2, answers, run.files);
    EXPECT_TRUE(check::passes(report, true));
    for (const check::FileCheck& c : report.files) EXPECT_EQ(c.verdict, Verdict::same) << check::describe(c);
}

TEST(ProgramOf, IsToldByTheFiles)
{
    EXPECT_EQ(check::program_of(check::recompute(Program::tabulate1, answers1).files), Program::tabulate1);
    EXPECT_EQ(check::program_of(check::recompute(Program::tabulate2, answers2).files), Program::tabulate2);
    EXPECT_EQ(check::program_of({{"interpol.txt", ""}}), Program::tabulate2);
    EXPECT_EQ(check::program_of({{"multiplication.txt", ""}}), Program::tabulate1);
    EXPECT_EQ(check::program_of({{"notes.txt", "x"}}), std::nullopt);
}

}  // namespace

namespace {

// The answers inferred from files held whole.
check::Inference infer_answers(Program program, const Files& present)
{
    return check::infer_answers_of_views(program, check::views_of(present));
}

// The answers inferred from a run's own files are answers whose run writes those files.
class Inferred : public testing::TestWithParam<std::pair<Program, std::string>> {};

TEST_P(Inferred, GiveTheRunBack)
{
    const auto& [program, answers] = GetParam();
    const check::Run run = check::recompute(program, answers);
    const check::Inference inferred = infer_answers(program, run.files);
    ASSERT_TRUE(inferred.answers) << inferred.failure;
    EXPECT_EQ(*inferred.answers, check::answers_text(run.answers));
    const check::Report report = check::check_files(std::nullopt, run.files);
    EXPECT_TRUE(report.inferred);
    EXPECT_EQ(report.program, program);
    EXPECT_TRUE(check::passes(report, true)) << check::describe_answers(report);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, Inferred,
    testing::Values(std::pair{Program::tabulate1, std::string("0 1 0.1 0.2 1")},
                    std::pair{Program::tabulate1, std::string("-1 1 0.1 0.3 4")},
                    std::pair{Program::tabulate1, std::string("0 2 0.01 0.03 2")},
                    std::pair{Program::tabulate1, std::string("1 3 0.25 0.5 3")},
                    std::pair{Program::tabulate1, std::string("0 1 0.1 0.1 2")},
                    std::pair{Program::tabulate1, std::string("-2.5 4 0.005 0.07 3")},
                    std::pair{Program::tabulate1, std::string("0 1 0.1 0.2")},
                    std::pair{Program::tabulate2, std::string("0 1 0.1 1 0.05")},
                    std::pair{Program::tabulate2, std::string("-1 1 0.1 4 0.05")},
                    std::pair{Program::tabulate2, std::string("0 2 0.1 3 0.3")},
                    std::pair{Program::tabulate2, std::string("0 1 0.1 3")},
                    std::pair{Program::tabulate2, std::string("-3 5 0.002 2 0.07")},
                    // Near-degenerate grids: a second step twice the first, negative
                    // grids, a quotient through x = 0.
                    std::pair{Program::tabulate1, std::string("-1 1 0.01 0.02 2")},
                    std::pair{Program::tabulate1, std::string("-2 -1 0.1 0.2 3")},
                    std::pair{Program::tabulate1, std::string("-1 1 0.1 0.2 4")},
                    std::pair{Program::tabulate2, std::string("-2 -1 0.1 3 0.05")},
                    std::pair{Program::tabulate2, std::string("-1 1 0.1 4 0.05")}));

// Grids of tiny steps and up to 100,001 points, where a second step's resampling shows
// near x = 0 only: the slowest inferences, of the most candidates.
INSTANTIATE_TEST_SUITE_P(
    TinySteps, Inferred,
    testing::Values(std::pair{Program::tabulate1, std::string("0 1 0.00001 0.00002 1")},
                    std::pair{Program::tabulate1, std::string("0 0.001 0.000001 0.000002 1")},
                    std::pair{Program::tabulate1, std::string("0 0.0001 1e-08 2e-08 3")},
                    std::pair{Program::tabulate1, std::string("-1 -0.5 0.00001 0.00002 1")},
                    std::pair{Program::tabulate1, std::string("-0.5 0.5 0.00001 0.00002 4")},
                    std::pair{Program::tabulate2, std::string("0 1 0.00001 1 0.00002")},
                    std::pair{Program::tabulate2, std::string("0 0.001 0.000001 2 0.000002")},
                    std::pair{Program::tabulate2, std::string("-0.5 0.5 0.00001 4 0.00002")}));

TEST(Inferred, SaysWhatCannotBe)
{
    EXPECT_FALSE(infer_answers(Program::tabulate1, {{"f3.txt", ""}}).answers);
    // x^3 on no uniform grid.
    EXPECT_FALSE(infer_answers(Program::tabulate2, {{"F1.txt", "X=0        Y=0 \nX=1        Y=1 \nX=2        Y=0 \n"}})
                     .answers);
    // A grid of steps far below the printed digits: the shortest decimals that print F1
    // as it is give another fit.
    const check::Run tiny = check::recompute(
        Program::tabulate2, "0.5 0.50000000000050004 2.5002222514558525e-13 2 1.2501111257279263e-13");
    const check::Inference guessed = infer_answers(Program::tabulate2, tiny.files);
    EXPECT_FALSE(guessed.answers) << *guessed.answers;
    EXPECT_NE(guessed.failure.find("F1.txt"), std::string::npos) << guessed.failure;
    const check::Report report = check::check_files(std::nullopt, {{"F1.txt", "garbage\n"}});
    EXPECT_FALSE(report.failure.empty());
    EXPECT_FALSE(check::passes(report, false));
}

// The run's files that are the same as the files present are not kept twice; one that
// differs is kept whole, as the recomputation writes it.
TEST(Checked, KeepsOnlyTheRunsFilesThatDiffer)
{
    const check::Run run = check::recompute(Program::tabulate1, answers1);
    Files files = run.files;
    edit("F2.txt", 3, "0.05")(files);
    const check::Report report = check::check_files(Program::tabulate1, answers1, files);
    EXPECT_EQ(report.run.files, (Files{{"F2.txt", run.files.at("F2.txt")}}));
    EXPECT_EQ(report.run.grids.at("F1.txt").count, run.grids.at("F1.txt").count);
    for (const check::FileCheck& c : report.files) {
        EXPECT_EQ(c.verdict, c.name == "F2.txt" ? Verdict::differs : Verdict::same) << check::describe(c);
        EXPECT_EQ(c.lines_written, run.grids.at(c.name).count) << c.name;
    }
}

TEST(Inferred, AnEditedLineIsNamedAfterAllAndTheAnswersSaid)
{
    Files files = check::recompute(Program::tabulate1, answers1).files;
    edit("F1.txt", 4, "0.037")(files);
    edit("f3.txt", 4, "0.137")(files);
    const check::Report report = check::check_files(std::nullopt, files);
    ASSERT_TRUE(report.failure.empty()) << report.failure;
    EXPECT_EQ(check::describe_answers(report), "ответы по файлам: 0 1 0.1 0.2 1");
    EXPECT_EQ(check::describe(report.files.at(0)), "F1.txt, строка 4: записано 0.037, по ответам 0.027");
    EXPECT_EQ(report.files.at(1).verdict, Verdict::same);
    EXPECT_EQ(check::describe(report.files.at(2)), "f3.txt, строка 4: записано 0.137, по ответам 0.127");
}

}  // namespace

namespace {

// Another run's f3.txt beside this run's tables is called so, the operation taken from
// the files that agree with each other.
TEST(Inferred, ThroughAnotherRunsTable)
{
    for (const auto& [program, answers, other] :
         {std::tuple{Program::tabulate1, answers1, std::string("0 1 0.1 0.2 3")},
          std::tuple{Program::tabulate2, answers2, std::string("0 1 0.1 3 0.05")}}) {
        Files files = check::recompute(program, answers).files;
        files["f3.txt"] = check::recompute(program, other).files.at("f3.txt");
        const check::Report report = check::check_files(std::nullopt, files);
        ASSERT_TRUE(report.failure.empty()) << report.failure;
        EXPECT_EQ(report.answers, check::answers_text(check::recompute(program, answers).answers));
        for (const check::FileCheck& c : report.files)
            EXPECT_EQ(c.verdict, c.name == "f3.txt" ? Verdict::other_run : Verdict::same) << check::describe(c);
    }
}

}  // namespace

namespace {

TEST(Inferred, ThroughAnotherLayout)
{
    Files files = check::recompute(Program::tabulate2, answers2).files;
    for (auto& [name, bytes] : files) {
        std::string mended;
        for (const std::string& l : lines_of(bytes)) mended += other_line_end(without_last_blank(l));
        bytes = mended;
    }
    const check::Report report = check::check_files(std::nullopt, files);
    ASSERT_TRUE(report.failure.empty()) << report.failure;
    EXPECT_EQ(report.answers, "0 1 0.1 1 0.05");
    for (const check::FileCheck& c : report.files) EXPECT_EQ(c.verdict, Verdict::layout) << check::describe(c);
    EXPECT_TRUE(check::passes(report, false));
    EXPECT_FALSE(check::passes(report, true));
}

// The files of a run on the other system, every line as the dialogue writes it but for
// its line end: the answers are found all the same, of both programs.
TEST(Inferred, ThroughTheOtherLineEndAlone)
{
    for (const Program program : {Program::tabulate1, Program::tabulate2}) {
        Files files = check::recompute(program, answers_of(program)).files;
        for (auto& [name, bytes] : files) {
            std::string other;
            for (const std::string& l : lines_of(bytes)) other += other_line_end(l);
            bytes = other;
        }
        const check::Report report = check::check_files(std::nullopt, files);
        ASSERT_TRUE(report.failure.empty()) << report.failure;
        EXPECT_TRUE(report.inferred);
        EXPECT_EQ(report.answers + "\n", answers_of(program));
        for (const check::FileCheck& c : report.files) EXPECT_EQ(c.verdict, Verdict::layout) << check::describe(c);
    }
}

}  // namespace

namespace {

// core's list of the programs is the dialogues': each program's example runs to its end on
// as many answers as the list names, and its files over the four operations are the
// list's, the appended one among them; the check names the programs as the list does.
TEST(Programs, TheListIsTheDialogues)
{
    ASSERT_EQ(core::programs().size(), 2u);
    for (const Program program : {Program::tabulate1, Program::tabulate2}) {
        const core::Program& listed = core::programs().at(static_cast<std::size_t>(program));
        EXPECT_STREQ(check::program_name(program), listed.name);
        const check::Run run = check::recompute(program, listed.example);
        EXPECT_EQ(run.status, 0) << listed.name;
        EXPECT_EQ(run.answers.size(), listed.answers.size()) << listed.name;
        EXPECT_EQ(check::answers_text(run.answers), listed.example) << listed.name;
        std::set<std::string> written;
        std::vector<double> answers = run.answers;
        for (int operation = 1; operation <= 4; ++operation) {
            for (std::size_t k = 0; k < listed.answers.size(); ++k)
                if (listed.answers[k] == core::Answer::operation) answers[k] = operation;
            for (const auto& [name, bytes] : check::recompute(program, check::answers_text(answers)).files)
                written.insert(name);
        }
        EXPECT_EQ(written, std::set<std::string>(listed.files.begin(), listed.files.end())) << listed.name;
        if (listed.appended) {
            EXPECT_EQ(written.count(listed.appended), 1u) << listed.name;
        }
    }
}

}  // namespace
