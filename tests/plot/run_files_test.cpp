/*
 * Builds small sets of table files in temporary directories and checks which tables plot::read_run
 * accepts, which program and operation it recognises, and what its remarks say. Fixture functions
 * write a consistent run first. A test then overwrites or removes some files, so that the change
 * it makes is what the reader has to notice. Later tests give the reader a grid to check the
 * values against, or compare it with plot::checked_run and plot::run_by_answers, which work from
 * file contents held in memory. The messages are compared as text, so rewording one in the reader
 * breaks tests here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "run_files.h"
#include "table_file.h"

namespace fs = std::filesystem;

namespace {

using core::Operation;
using plot::Program;

// A fresh directory, removed at the end of the test.
class Directory {
public:
    Directory()
    {
        // A random number in the name keeps test processes running at the same time from sharing a
        // directory.
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("tabulate-plot-test-" + std::to_string(random()));
        fs::create_directories(dir_);
    }
    ~Directory()
    {
        // Given an error_code, remove_all reports a failed removal there instead of throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }
    void write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps "\n" as one byte on every platform. Opening truncates, so writing a
        // name again replaces the table, which is how tests alter a run made by a fixture. The
        // temporary stream closes at the end of the statement, before the reader can open the
        // file.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // Sets the file's time `seconds` after the directory was made.
    void touch(const std::string& name, int seconds) const
    {
        fs::last_write_time(dir_ / name, made_ + std::chrono::seconds(seconds));
    }

private:
    fs::path dir_;
    // Set before the constructor's body runs, so it precedes every file written here. An offset of
    // -10 is therefore older than the other files, and +10 is newer as long as the test takes
    // under ten seconds.
    fs::file_time_type made_ = fs::file_time_type::clock::now();
};

// A table in the layout the reader takes for the first program's. X is the row number, not the
// abscissa, and the values are passed as text so that a test controls the printed digits exactly.
std::string wide(const std::vector<std::string>& values)
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i)
        s += "                  X=" + std::to_string(i) + "                  Y=" + values[i] + " \n";
    return s;
}

// The same rows with narrower gaps, which the reader takes for the second program's. The spacing
// is the sole difference from wide(), so changing it here changes which program is recognised.
std::string narrow(const std::vector<std::string>& values)
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i)
        s += "X=" + std::to_string(i) + "        Y=" + values[i] + " \n";
    return s;
}

// One block of the log. Numbering restarts at y(0) on every call and nothing else separates
// blocks, so joining the results of two calls gives a log of two blocks.
std::string log(const std::vector<std::string>& values)
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i) s += "y(" + std::to_string(i) + ") =" + values[i] + " \n";
    return s;
}

// [0, 1] with step 0.5: x³, x² and their sum.
void first_run(const Directory& d)
{
    // Point 1 is what singles out the sum: 0.125 + 0.25 = 0.375, while the product is 0.03125 and
    // the quotient 0.5. At point 0 the sum and the product are both 0 and cannot be told apart.
    d.write("F1.txt", wide({"0", "0.125", "1"}));
    d.write("F2.txt", wide({"0", "0.25", "1"}));
    d.write("f3.txt", wide({"0", "0.375", "2"}));
}

// The names of the tables left out, in order.
std::vector<std::string> left_out(const plot::Run& run)
{
    std::vector<std::string> names;
    for (const plot::LeftOut& t : run.left_out) names.push_back(t.file);
    return names;
}

// Of several fit files, the least-squares line of f3 is this run's, whatever the times.
TEST(FirstProgram, TheFitFileOfF3IsThisRunsWhateverTheTimes)
{
    Directory d;
    first_run(d);
    // The least-squares line of 0, 0.375, 2 over the point numbers 0, 1, 2: the mean is 2.375 / 3
    // = 0.791667 and the slope (2 - 0) / 2 = 1, hence 0.791667 - 1, 0.791667 and 0.791667 + 1.
    d.write("SUM.txt", wide({"-0.208333", "0.791667", "1.79167"}));
    d.write("division.txt", wide({"nan", "nan", "nan"}));
    // The wrong fit file is made newer and then older than the right one; the outcome must be the
    // same, so a choice by modification time would fail one of the two rounds.
    for (int later : {10, -10}) {
        d.touch("division.txt", later);
        const plot::Run run = plot::read_run(d.path());
        EXPECT_EQ(run.program, Program::first);
        EXPECT_EQ(run.operation, std::optional<Operation>(Operation::sum));
        ASSERT_TRUE(run.fit);
        EXPECT_EQ(run.fit->file, "SUM.txt");
        EXPECT_EQ(run.fit->values, (std::vector<double>{-0.208333, 0.791667, 1.79167}));
        EXPECT_EQ(left_out(run), std::vector<std::string>{"division.txt"});
        ASSERT_EQ(run.remarks.size(), 1u);
        EXPECT_NE(run.remarks[0].find("division.txt: не прямая МНК значений f3.txt (точка 0): он от другого запуска"),
                  std::string::npos)
            << run.remarks[0];
    }
}

// Two different reasons for refusing a fit file: it is a straight line but not that of f3's
// values, or its points are not on one line.
TEST(FirstProgram, AFitFileOfAnotherF3IsLeftOut)
{
    Directory d;
    first_run(d);
    d.write("residual.txt", wide({"1", "2", "3"}));  // a line, not f3's
    d.write("SUM.txt", wide({"-0.208333", "0.791667", "1.79167"}));
    plot::Run run = plot::read_run(d.path());
    EXPECT_EQ(run.operation, std::optional<Operation>(Operation::sum));
    ASSERT_TRUE(run.fit);
    EXPECT_EQ(run.fit->file, "SUM.txt");
    ASSERT_EQ(run.left_out.size(), 1u);
    EXPECT_EQ(run.left_out[0].why, "не прямая МНК по f3.txt");

    // The steps are 1.0 and then 0.9, so the points are not collinear. SUM.txt is removed next,
    // which leaves no other file that could serve as the fit.
    d.write("residual.txt", wide({"-0.2", "0.8", "1.7"}));  // no line at all
    fs::remove(d.path() / "SUM.txt");
    run = plot::read_run(d.path());
    EXPECT_FALSE(run.fit);
    ASSERT_EQ(run.left_out.size(), 1u);
    EXPECT_EQ(run.left_out[0].why, "точки не на одной прямой");
}

// The operation comes from the values of F1, F2 and f3 here, since no file name gives it. The
// single remark lists the four fit file names looked for.
TEST(FirstProgram, WithoutAFitFileTheOperationIsInferred)
{
    Directory d;
    first_run(d);
    const plot::Run run = plot::read_run(d.path());
    EXPECT_EQ(run.operation, std::optional<Operation>(Operation::sum));
    EXPECT_FALSE(run.fit);
    ASSERT_EQ(run.remarks.size(), 1u);
    EXPECT_NE(run.remarks[0].find("SUM.txt, residual.txt, multiplication.txt, division.txt"), std::string::npos);
}

// [0, 1] with step 0.5, the product, resampled with step 0.25 and fitted.
void second_run(const Directory& d, const std::string& older_log = "")
{
    // At x = 0.5 the product is 0.125 * 0.25 = 0.03125. Linear interpolation halves each interval:
    // (0 + 0.03125) / 2 = 0.015625 and (0.03125 + 1) / 2 = 0.515625. Those five values have mean
    // 1.5625 / 5 = 0.3125 and least-squares slope 2.5 / 10 = 0.25, which gives the fitted table.
    // Change one value and the tables after it must be worked out again.
    d.write("F1.txt", narrow({"0", "0.125", "1"}));
    d.write("F2.txt", narrow({"0", "0.25", "1"}));
    d.write("f3.txt", narrow({"0", "0.03125", "1"}));
    d.write("interpol.txt", older_log + log({"0", "0.015625", "0.03125", "0.515625", "1"}));
    d.write("aprocsimation.txt", narrow({"-0.1875", "0.0625", "0.3125", "0.5625", "0.8125"}));
}

TEST(SecondProgram, TheLastBlockOfTheLogAndTheInferredOperation)
{
    Directory d;
    // The log holds blocks of 2, 6 and 5 points. The middle one is longer than the last, so taking
    // the longest block, or the first, would fail. The older blocks cause no remark.
    second_run(d, log({"7", "8"}) + log({"1", "2", "3", "4", "5", "6"}));
    const plot::Run run = plot::read_run(d.path());
    EXPECT_EQ(run.program, Program::second);
    EXPECT_EQ(run.operation, std::optional<Operation>(Operation::product));
    ASSERT_TRUE(run.resampled);
    EXPECT_EQ(run.resampled->values, (std::vector<double>{0, 0.015625, 0.03125, 0.515625, 1}));
    ASSERT_TRUE(run.fit);
    EXPECT_EQ(run.fit->file, "aprocsimation.txt");
    EXPECT_TRUE(run.remarks.empty());
}

// The fitted table tells how long the last block should be: it has 0 rows and the block 5 points,
// so the block is taken for an older run's. The empty fit itself is still accepted, as a table
// without values.
TEST(SecondProgram, ALogBlockOfAnotherLengthIsLeftOut)
{
    // A run with no resampled point adds no block and leaves an empty fitted table.
    Directory d;
    second_run(d);
    d.write("aprocsimation.txt", "");
    const plot::Run run = plot::read_run(d.path());
    EXPECT_FALSE(run.resampled);
    ASSERT_TRUE(run.fit);
    EXPECT_TRUE(run.fit->values.empty());
    ASSERT_EQ(run.remarks.size(), 1u);
    EXPECT_NE(run.remarks[0].find("interpol.txt: последний блок (5 точек)"), std::string::npos) << run.remarks[0];
}

// Missing files are remarks rather than errors as long as some table exists. The expected order,
// f3, the fit, the log, is part of the check.
TEST(Directory, MissingFilesAreNamedAndTheRestRead)
{
    Directory d;
    d.write("F1.txt", narrow({"0", "1"}));
    d.write("F2.txt", narrow({"0", "1"}));
    const plot::Run run = plot::read_run(d.path());
    EXPECT_EQ(run.program, Program::second);
    EXPECT_TRUE(run.f1 && run.f2);
    EXPECT_FALSE(run.f3 || run.fit || run.resampled);
    std::vector<std::string> missing;
    // Keeps what follows the last path separator, which is the bare file name because these
    // remarks end with the path. Without a separator npos + 1 wraps to 0 and the whole remark is
    // kept.
    for (const std::string& r : run.remarks) missing.push_back(r.substr(r.find_last_of("/\\") + 1));
    EXPECT_EQ(missing, (std::vector<std::string>{"f3.txt", "aprocsimation.txt", "interpol.txt"}));
}

TEST(Directory, TablesOfTheOtherProgramAreLeftOut)
{
    // tabulate2 ran after tabulate1 and stopped at its menu: its F1.txt and F2.txt, the
    // first program's f3.txt.
    Directory d;
    // The fixture's wide tables are written first, then F1 and F2 are replaced by narrow ones. The
    // layout of those two decides the program, and f3.txt, still wide, is the odd one out.
    first_run(d);
    d.write("F1.txt", narrow({"0", "0.125", "1"}));
    d.write("F2.txt", narrow({"0", "0.25", "1"}));
    const plot::Run run = plot::read_run(d.path());
    EXPECT_EQ(run.program, Program::second);
    EXPECT_FALSE(run.f3);
    ASSERT_FALSE(run.remarks.empty());
    EXPECT_NE(run.remarks[0].find("f3.txt: таблица другой программы"), std::string::npos) << run.remarks[0];
}

// Empty tables have no rows whose layout could be recognised, so the presence of files that belong
// to one program decides: the fitted table and the log for the second, multiplication.txt for the
// first.
TEST(Directory, EmptyTablesDoNotTellTheProgramTheOtherFilesDo)
{
    Directory d;
    d.write("F1.txt", "");
    d.write("F2.txt", "");
    d.write("f3.txt", "");
    d.write("aprocsimation.txt", "");
    d.write("interpol.txt", "");
    EXPECT_EQ(plot::read_run(d.path()).program, Program::second);
    fs::remove(d.path() / "aprocsimation.txt");
    fs::remove(d.path() / "interpol.txt");
    d.write("multiplication.txt", "");
    EXPECT_EQ(plot::read_run(d.path()).program, Program::first);
}

// The row in notes.txt is well formed, so the exception shows that files are chosen by name and
// not by content.
TEST(Directory, NoTableFilesAtAll)
{
    Directory d;
    d.write("notes.txt", "X=0        Y=0 \n");
    EXPECT_THROW(plot::read_run(d.path()), plot::NoTables);
}

TEST(Directory, AMalformedLineNamesTheFileInTheDirectory)
{
    Directory d;
    first_run(d);
    d.write("F2.txt", wide({"0"}) + "garbage\n");
    try {
        plot::read_run(d.path());
        ADD_FAILURE() << "accepted";
    } catch (const plot::BadLine& e) {
        EXPECT_EQ(std::string(e.what()).rfind((d.path() / "F2.txt").string() + ":2: ", 0), 0u) << e.what();
    }
}

// A table of another run is left out, noted for the picture and named on standard
// error, whatever the times: one that should be as long as F1.txt and is not, an f3 of
// no operation, a fit that is not the least-squares line of its values, a log whose last
// block is damaged or does not start at f3's first value, and what is checked only
// against a table left out.
TEST(Directory, TablesOfAnotherRunAreLeftOut)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; a lambda
        // with captures would not convert to it.
        void (*make)(const Directory&);
        std::vector<std::string> left_out;
        std::string remark;  // a part of one
    };
    const std::vector<Case> cases = {
        {"f3 and the fit longer than F1",
         [](const Directory& d) {
             // Four rows of f3 stand against three of F1. SUM.txt is as long as f3 but goes with
             // it, having no accepted table left to be checked against.
             first_run(d);
             d.write("f3.txt", wide({"0", "0.375", "2", "3"}));
             d.write("SUM.txt", wide({"-0.2", "0.8", "1.8", "2.8"}));
         },
         {"f3.txt", "SUM.txt"}, "f3.txt: длина 4, у F1.txt 3: он от другого запуска, не показан"},
        {"F2 shorter than F1, and f3 with nothing to check it against",
         [](const Directory& d) {
             // The refusal passes down the chain: F2 is too short, so f3 cannot be checked, so the
             // fit cannot either, although f3 and SUM.txt hold the correct values.
             first_run(d);
             d.write("F2.txt", wide({"0", "0.25"}));
             d.write("SUM.txt", wide({"-0.208333", "0.791667", "1.79167"}));
         },
         {"F2.txt", "f3.txt", "SUM.txt"}, "f3.txt: сверить не с чем (F2.txt не показан), не показан"},
        {"f3 of no operation, and its fit",
         [](const Directory& d) {
             // At point 1 the value 0.5 is the quotient 0.125 / 0.25, but at point 2 the quotient
             // is 1 and f3 has 2, the sum. No one operation holds throughout. SUM.txt is the true
             // least-squares line of these altered values and is still left out with them.
             first_run(d);
             d.write("f3.txt", wide({"0", "0.5", "2"}));
             d.write("SUM.txt", wide({"-0.166667", "0.833333", "1.83333"}));
         },
         {"f3.txt", "SUM.txt"},
         "f3.txt: не F1 ∘ F2 в точке 1: отличается, F1.txt, F2.txt или f3.txt изменён, не показан"},
        {"f3 of another run: no operation at most points",
         [](const Directory& d) {
             // F1 and F2 are both 0 at point 0 and both 1 at point 2, where no operation gives 1
             // and 3. With two points of three fitting nothing, the remark speaks of another run
             // instead of a changed table.
             first_run(d);
             d.write("f3.txt", wide({"1", "0.5", "3"}));
         },
         {"f3.txt"},
         "f3.txt: не F1 ∘ F2 ни при одной операции (в точке 0 не подходит уже ни одна): он от другого запуска"},
        {"the second program's fit of other values",
         [](const Directory& d) {
             // A straight line with the right slope, 0.25, but 0.0375 too high throughout: -0.15
             // where -0.1875 is due. Checking collinearity or slope alone would accept it.
             second_run(d);
             d.write("aprocsimation.txt", narrow({"-0.15", "0.1", "0.35", "0.6", "0.85"}));
         },
         {"aprocsimation.txt"}, "aprocsimation.txt: не прямая МНК значений последнего блока interpol.txt (точка 0)"},
        {"a last block that does not start at f3's first value, and its fit",
         [](const Directory& d) {
             // The block has the right length and differs in its first value alone, 1 against f3's
             // 0. The fit is checked against this block, so it is left out too.
             second_run(d);
             d.write("interpol.txt", log({"1", "0.015625", "0.03125", "0.515625", "1"}));
         },
         {"interpol.txt", "aprocsimation.txt"},
         "interpol.txt: последний блок начинается с 1, а f3.txt с 0: он от другого запуска, не показан"},
        {"a damaged last block",
         [](const Directory& d) {
             // The fifth row lacks the space and newline that end the other rows, like a file cut
             // off while being written. Its number is the one in the remark.
             second_run(d);
             d.write("interpol.txt", log({"0", "0.015625", "0.03125", "0.515625"}) + "y(4) =1");
         },
         {"interpol.txt", "aprocsimation.txt"}, "interpol.txt:5: последний блок повреждён"},
    };
    for (const Case& c : cases) {
        Directory d;
        c.make(d);
        const plot::Run run = plot::read_run(d.path());
        // Both lists are sorted, so a case fixes which tables are left out but not the order in
        // which the reader finds them.
        std::vector<std::string> names = left_out(run), expected = c.left_out;
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << c.what;
        bool named = false;
        for (const std::string& r : run.remarks) named = named || r.find(c.remark) != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": " << ::testing::PrintToString(run.remarks);
        for (const std::string& name : c.left_out) {
            // A table named as left out must also be absent from the run's own fields, or it would
            // be reported and still drawn. F1 is not looked at because no case here lists it.
            const bool drawn = (run.f2 && run.f2->file == name) || (run.f3 && run.f3->file == name) ||
                               (run.fit && run.fit->file == name) || (run.resampled && run.resampled->file == name);
            EXPECT_FALSE(drawn) << c.what << ": " << name;
        }
    }
}

// F1, F2 and f3 are read side by side: the operation is found at every point; long
// tables are reduced.
TEST(Directory, TheOperationOfLongTablesReadSideBySide)
{
    Directory d;
    std::vector<std::string> f1, f2, f3;
    // The largest product is below 5000 * 6 = 30000, so the int arithmetic cannot overflow. F2
    // cycles through 0 to 6, which keeps the operations distinguishable along the table.
    for (int i = 0; i <= 5000; ++i) {
        f1.push_back(std::to_string(i));
        f2.push_back(std::to_string(i % 7));
        f3.push_back(std::to_string(i * (i % 7)));
    }
    d.write("F1.txt", narrow(f1));
    d.write("F2.txt", narrow(f2));
    f3[4000] = "1e+009";  // one point of no operation
    d.write("f3.txt", narrow(f3));
    // With room for 64 points most of the table is not kept, yet the one bad value, at point 4000,
    // must still be found. The check therefore has to see every row as it is read, not the reduced
    // points.
    plot::Run run = plot::read_run(d.path(), 64);
    EXPECT_FALSE(run.operation);
    EXPECT_FALSE(run.f3);
    EXPECT_NE(::testing::PrintToString(run.remarks).find("не F1 ∘ F2 в точке 4000: отличается"), std::string::npos)
        << ::testing::PrintToString(run.remarks);

    f3[4000] = std::to_string(4000 * (4000 % 7));
    d.write("f3.txt", narrow(f3));
    run = plot::read_run(d.path(), 64);
    EXPECT_EQ(run.operation, std::optional<Operation>(Operation::product));
    ASSERT_TRUE(run.f3);
    // The count remains that of the rows read, 5001, while the points kept stay within the room
    // plus 14, the same margin the reduction tests allow.
    EXPECT_EQ(run.f3->count, 5001u);
    EXPECT_LE(run.f3->index.size(), 64u + 14);
}

// A directory bearing a table's name is an error that stops the reading, not a missing file to be
// remarked on.
TEST(Directory, OnlyRegularFilesAreRead)
{
    Directory d;
    first_run(d);
    fs::remove(d.path() / "F2.txt");
    fs::create_directory(d.path() / "F2.txt");
    try {
        plot::read_run(d.path());
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), (d.path() / "F2.txt").string() + ": каталог, а не файл таблицы");
    }
}

// The working directory given as "": the messages name the files alone, as the page's.
TEST(Directory, TheWorkingDirectoryNamesItsFilesAlone)
{
    Directory d;
    // The current directory belongs to the whole process, so it is saved here and put back before
    // the checks at the end. It must also be restored before the Directory is destroyed, since
    // some platforms refuse to remove a directory in use.
    const fs::path was = fs::current_path();
    fs::current_path(d.path());
    try {
        plot::read_run("");
        ADD_FAILURE() << "no tables accepted";
    } catch (const plot::NoTables& e) {
        EXPECT_EQ(std::string(e.what()).rfind("нет файлов таблиц (F1.txt,", 0), 0u) << e.what();
    }
    d.write("F1.txt", wide({"0", "0.125", "1"}));
    const plot::Run run = plot::read_run("");
    fs::current_path(was);
    // With F1.txt alone present the run is read, and the three remarks carry no path. The absent
    // fit files share one remark because any one of them would do.
    EXPECT_EQ(run.remarks, (std::vector<std::string>{
                               "нет файла F2.txt", "нет файла f3.txt",
                               "нет ни одного из файлов SUM.txt, residual.txt, multiplication.txt, division.txt"}));
}

}  // namespace

namespace {

// On the grid given: F1 and F2 against x³ and x², the log's last block against f3's
// resampling and F1's interval. The runs above are on [0, 1] with step 0.5 (and an
// interpolation step of 0.25).
TEST(OnTheGrid, TablesCheckedAgainstTheFunctionsAndTheResampling)
{
    struct Case {
        const char* what;
        void (*make)(const Directory&);
        // The start and the step: {0, 0.5} puts three rows at x = 0, 0.5 and 1. The interpolation
        // grid in the next field is given for the second program's runs alone.
        plot::Grid grid;
        std::optional<plot::Grid> interpolation;
        std::vector<std::string> left_out;
        std::string remark;  // a part of one, "" for none
        // Whether the run keeps the grid given. When F1 does not follow x³ on it, as in the case
        // starting at 1, the grid is dropped and the tables stay, drawn by point number.
        bool has_grid;
    };
    const std::vector<Case> cases = {
        {"the first program's run on its grid", first_run, {0, 0.5}, std::nullopt, {}, "", true},
        {"the second program's run on its grids", [](const Directory& d) { second_run(d); }, {0, 0.5},
         plot::Grid{0, 0.25}, {}, "", true},
        {"another start: not the run's grid", first_run, {1, 0.5}, std::nullopt, {},
         "--start 1 --step 0.5: F1.txt не x³ на этой сетке (точка 0: записано 0, x³ = 1), по оси x номера точек",
         false},
        {"F1 changed at one point",
         [](const Directory& d) {
             // One value is off, 0.135 for 0.125, so the grid is still believed and F1 is refused
             // alone; f3 and F2 remain.
             first_run(d);
             d.write("F1.txt", wide({"0", "0.135", "1"}));
         },
         {0, 0.5}, std::nullopt, {"F1.txt"}, "F1.txt: точка 1: записано 0.135, x³ = 0.125: отличается, не показан",
         true},
        {"the second program's F2 changed at one point",
         [](const Directory& d) {
             // A changed F2 takes f3, the log and the fit with it, each being checked against the
             // table before it.
             second_run(d);
             d.write("F2.txt", narrow({"0", "0.35", "1"}));
         },
         {0, 0.5}, plot::Grid{0, 0.25}, {"F2.txt", "f3.txt", "interpol.txt", "aprocsimation.txt"},
         "F2.txt: точка 1: записано 0.35, x² = 0.25: отличается, не показан", true},
        {"a last block of another interpolation step",
         [](const Directory& d) {
             // These are f3's own three values, as a step of 0.5 would give. Read with step 0.25
             // they end at 0 + 2 * 0.25 = 0.5, short of the 1 where F1 ends.
             second_run(d);
             d.write("interpol.txt", log({"0", "0.03125", "1"}));
             d.write("aprocsimation.txt", narrow({"-0.0833333", "0.416667", "0.916667"}));
         },
         {0, 0.5}, plot::Grid{0, 0.25}, {"interpol.txt", "aprocsimation.txt"},
         "interpol.txt: последняя точка при x = 0.5, а отрезок по F1.txt кончается при x = 1: блок от другого "
         "запуска или шаг интерполяции не тот",
         true},
        {"a last block not f3's resampling",
         [](const Directory& d) {
             // Length, first and last value are all right, so the earlier checks pass. The three
             // inner points disagree with f3's resampling, enough to call the block another run's.
             second_run(d);
             d.write("interpol.txt", log({"0", "0.5", "0.75", "0.875", "1"}));
             d.write("aprocsimation.txt", narrow({"0.1", "0.325", "0.55", "0.775", "1"}));
         },
         {0, 0.5}, plot::Grid{0, 0.25}, {"interpol.txt", "aprocsimation.txt"},
         "interpol.txt: не интерполяция f3.txt с шагом 0.25 (точка 1: записано 0.5, по f3.txt 0.015625): он от "
         "другого запуска",
         true},
        {"a last block changed at one point",
         [](const Directory& d) {
             // Four of five points agree and point 2 is off by 0.01, so the remark says that it
             // differs and does not mention another run.
             second_run(d);
             d.write("interpol.txt", log({"0", "0.015625", "0.04125", "0.515625", "1"}));
         },
         {0, 0.5}, plot::Grid{0, 0.25}, {"interpol.txt", "aprocsimation.txt"},
         "interpol.txt: точка 2: записано 0.04125, по f3.txt 0.03125: отличается, не показан", true},
    };
    for (const Case& c : cases) {
        Directory d;
        c.make(d);
        const plot::Run run = plot::read_run(d.path(), c.grid, c.interpolation);
        std::vector<std::string> names = left_out(run), expected = c.left_out;
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << c.what << ": " << ::testing::PrintToString(run.remarks);
        // A case with an empty remark has nothing to look for and starts as satisfied; the loop
        // further down then makes sure that no remark of it says a table is not shown.
        bool named = c.remark.empty();
        for (const std::string& r : run.remarks) named = named || r.find(c.remark) != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": " << ::testing::PrintToString(run.remarks);
        EXPECT_EQ(run.grid.has_value(), c.has_grid) << c.what;
        // A table changed at a few points is not called another run's.
        for (const std::string& r : run.remarks) {
            EXPECT_TRUE(!c.remark.empty() || r.find("не показан") == std::string::npos) << c.what << ": " << r;
            if (c.remark.find("другого запуска") == std::string::npos) {
                EXPECT_EQ(r.find("другого запуска"), std::string::npos) << c.what << ": " << r;
            }
        }
    }
}

}  // namespace

namespace {

// A checked run keeps the line of the printed values its fit is of (f3's, the log's last
// block's), as the run read by its tables' own checks does: the fitted line's equation
// of the page's picture comes from it.
TEST(CheckedRun, TheFittedValuesLineIsTheOneOfTheTablesOwnReading)
{
    const std::pair<check::Program, const char*> runs[] = {
        {check::Program::tabulate1, "0 1 0.1 0.2 1"}, {check::Program::tabulate1, "-2 3 0.25 0.5 3"},
        {check::Program::tabulate2, "0 1 0.1 1 0.05"}, {check::Program::tabulate2, "-1 1 0.25 3 0.1"}};
    for (const auto& [program, answers] : runs) {
        Directory d;
        // The same bytes go to the directory and to the check, so both readings below start from
        // identical tables and any difference lies in how the line is obtained.
        const check::Files files = check::recompute(program, answers).files;
        for (const auto& [name, bytes] : files) d.write(name, bytes);
        const check::Report report = check::check_files(program, answers, files);
        ASSERT_EQ(report.failure, "") << answers;
        const plot::Run checked = plot::checked_run(d.path(), files, report);
        const plot::Run read = plot::read_run(d.path());
        ASSERT_TRUE(checked.fit_line && read.fit_line) << answers;
        EXPECT_EQ(checked.fit_line->count, read.fit_line->count) << answers;
        // Two points fix a straight line, so equal counts and equal values at both ends are
        // enough. The count is unsigned and must not be 0, or count - 1 would wrap.
        for (const std::uint64_t k : {std::uint64_t{0}, read.fit_line->count - 1})
            EXPECT_EQ(checked.fit_line->at(k), read.fit_line->at(k)) << answers << " at " << k;
    }
}

// The check the plotter and the page make: by the answers typed, else those inferred;
// of the program given, else the files'.
TEST(CheckedRun, ByTheAnswersTypedElseInferredOfTheProgramGivenElseTheFiles)
{
    using check::Program;
    const check::Files first = check::recompute(Program::tabulate1, "0 1 0.5 0.5 1").files;
    // A lone f3.txt does not show which program wrote it. This set fails when no program is given
    // and is checked when one is.
    const check::Files no_program = {{"f3.txt", first.at("f3.txt")}};
    const struct {
        // A reference, so both file sets are declared before the table and outlive it.
        const check::Files& files;
        std::optional<Program> program;
        std::optional<std::string> answers;
        std::string failure;     // "": checked
        std::string answers_used;
        bool inferred;
    } cases[] = {
        {first, std::nullopt, std::nullopt, "", "0 1 0.5 0.5 1", true},
        {first, std::nullopt, std::string("0 1 0.5 0.5 2"), "", "0 1 0.5 0.5 2", false},
        {first, Program::tabulate1, std::string("0 1 0.5 0.5 1"), "", "0 1 0.5 0.5 1", false},
        {no_program, std::nullopt, std::nullopt, "по файлам не понять, какая программа их записала", "", false},
        {no_program, Program::tabulate1, std::string("0 1 0.5 0.5 1"), "", "0 1 0.5 0.5 1", false},
    };
    for (const auto& c : cases) {
        const plot::RunByAnswers checked = plot::run_by_answers("", c.files, c.program, c.answers);
        const std::string what = c.answers.value_or("inferred");
        EXPECT_EQ(checked.report.failure, c.failure) << what;
        EXPECT_EQ(checked.run.has_value(), c.failure.empty()) << what;
        // A failed check has no run to look at, and the remaining expectations would dereference
        // an empty optional.
        if (!checked.run) continue;
        EXPECT_EQ(checked.report.answers, c.answers_used) << what;
        EXPECT_EQ(checked.report.inferred, c.inferred) << what;
        EXPECT_TRUE(checked.run->recomputed) << what;
        EXPECT_EQ(checked.run->program, plot::Program::first) << what;
        // Answers of another operation give another f3.txt and fit: the run differs.
        EXPECT_EQ(checked.run->differs, c.answers_used != "0 1 0.5 0.5 1") << what;
    }
}

}  // namespace
