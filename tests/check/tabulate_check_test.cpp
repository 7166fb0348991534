// tabulate-check as a process: a class's directories, left by the programs' real runs
// and tampered with, its report, its CSV and its exit statuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// Runs the checker as a child process over directories that real program runs have just filled,
// and compares its report, CSV and exit status with literal expectations. The helpers run a
// program into a named directory and read or rewrite its files byte for byte. The fixture builds
// four directories from the same answers, then damages three of them in different ways before each
// of its tests. The checker is started in the scratch directory, so its arguments are bare
// directory names.
Result check(const fs::path& dir, std::vector<std::string> args)
{
    RunOptions o;
    o.args = std::move(args);
    o.env = {"LC_ALL=C.UTF-8"};
    return run_program(TABULATE_CHECK_PATH, "", dir, o);
}

// Binary mode keeps the line ends as the program wrote them. A file that cannot be opened reads as
// an empty string.
std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream replaces the old contents and closes at the end of the statement, so the
// bytes are written out before a later process reads the file.
void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A run of the program in a new directory of the class.
fs::path run_in(const fs::path& class_dir, const std::string& name, const std::string& program_name,
                const std::string& answers)
{
    const fs::path dir = class_dir / name;
    fs::create_directory(dir);
    EXPECT_EQ(run_program(program(program_name), answers + "\n", dir).status, 0);
    return dir;
}

// The class of the manual page: untouched, one value edited, trailing blanks trimmed,
// another run's f3.
class Class : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"ivanov", "petrov", "sidorov", "kozlov"}) run_in(scratch.dir(), name, "tabulate1", answers);
        const fs::path f1 = scratch.dir() / "petrov" / "F1.txt";
        std::string bytes = read(f1);
        // Old and new text are both five characters, so only a digit changes and the layout stays.
        // If "0.027" were absent, `replace` would throw on `npos` and the fixture would fail
        // instead of testing an unedited file.
        bytes.replace(bytes.find("0.027"), 5, "0.037");
        write(f1, bytes);
        const fs::path f3 = scratch.dir() / "sidorov" / "f3.txt";
        bytes = read(f3);
        // Each pass drops one blank before a newline, so a run of them goes too: "1  \n" becomes
        // "1 \n", then "1\n".
        for (std::size_t at; (at = bytes.find(" \n")) != std::string::npos;) bytes.erase(at, 1);
        write(f3, bytes);
        // Only the last answer differs, 3 instead of 1. The donor directory is removed once its f3
        // has been copied, leaving just the four.
        const fs::path other = run_in(scratch.dir(), "other", "tabulate1", "0 1 0.1 0.2 3");
        fs::copy_file(other / "f3.txt", scratch.dir() / "kozlov" / "f3.txt", fs::copy_options::overwrite_existing);
        fs::remove_all(other);
    }
    Scratch scratch;
    const std::string answers = "0 1 0.1 0.2 1";
};

TEST_F(Class, IsReportedFileByFile)
{
    const Result r = check(scratch.dir(), {"ivanov", "petrov", "sidorov", "kozlov"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // The totals add up: 4 + 3 + 3 + 3 files match, and one each is reformatted, edited and
    // foreign, giving 16. The two directories that pass are ivanov and sidorov, since changed
    // blanks alone do not fail one.
    EXPECT_EQ(r.out,
              "ivanov: tabulate1, ответы по файлам: 0 1 0.1 0.2 1\n"
              "ivanov/F1.txt: совпадает\n"
              "ivanov/F2.txt: совпадает\n"
              "ivanov/f3.txt: совпадает\n"
              "ivanov/SUM.txt: совпадает\n"
              "petrov: tabulate1, ответы по файлам: 0 1 0.1 0.2 1\n"
              "petrov/F1.txt, строка 4: записано 0.037, по ответам 0.027\n"
              "petrov/F2.txt: совпадает\n"
              "petrov/f3.txt: совпадает\n"
              "petrov/SUM.txt: совпадает\n"
              "sidorov: tabulate1, ответы по файлам: 0 1 0.1 0.2 1\n"
              "sidorov/F1.txt: совпадает\n"
              "sidorov/F2.txt: совпадает\n"
              "sidorov/f3.txt: те же числа, другая разметка (пробелы в концах строк)\n"
              "sidorov/SUM.txt: совпадает\n"
              "kozlov: tabulate1, ответы по файлам: 0 1 0.1 0.2 1\n"
              "kozlov/F1.txt: совпадает\n"
              "kozlov/F2.txt: совпадает\n"
              "kozlov/f3.txt: от другого запуска: строк с отличиями 10 из 11, первая — строка 2: записано "
              "2e-005, по ответам 0.021\n"
              "kozlov/SUM.txt: совпадает\n"
              "Итого: каталогов 4, проверку прошли 2; файлов 16, совпадает: 13, те же числа, другая "
              "разметка: 1, отличается: 1, от другого запуска: 1\n");
}

// Status 0 means every directory passed, 1 that one differs or is absent, and 2 that the command
// line is unusable. Sidorov tells the modes apart: its trimmed blanks pass by default and fail
// under `--exact`.
TEST_F(Class, ExitsByWhatMatches)
{
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    for (const Case& c : std::vector<Case>{{{"ivanov"}, 0},
                                           {{"--exact", "ivanov"}, 0},
                                           {{"sidorov"}, 0},
                                           {{"--exact", "sidorov"}, 1},
                                           {{"ivanov", "petrov"}, 1},
                                           {{"kozlov"}, 1},
                                           {{"--answers", "0 1 0.1 0.2 1", "ivanov", "sidorov"}, 0},
                                           {{"--answers=0 1 0.1 0.2 2", "ivanov"}, 1},
                                           {{"nobody"}, 1},
                                           {{}, 2},
                                           {{"--answers"}, 2},
                                           {{"--frobnicate", "ivanov"}, 2}}) {
        std::string args;
        for (const std::string& a : c.args) args += " " + a;
        EXPECT_EQ(check(scratch.dir(), c.args).status, c.status) << args;
    }
}

// The given answers replace those worked out from the files. Ending in 2 where the run had 1, they
// call for a residual.txt that ivanov lacks and make its SUM.txt foreign.
TEST_F(Class, AnswersGivenAreSaid)
{
    const Result r = check(scratch.dir(), {"--answers", "0 1 0.1 0.2 2", "ivanov"});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "ivanov: tabulate1, ответы: 0 1 0.1 0.2 2");
    EXPECT_NE(r.out.find("ivanov/residual.txt: нет файла\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ivanov/SUM.txt: не из этого запуска"), std::string::npos) << r.out;
}

TEST_F(Class, GivesOneCsvRowAFile)
{
    const Result r = check(scratch.dir(), {"--csv", "petrov", "nobody"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < r.out.size();) {
        const std::size_t end = r.out.find('\n', at);
        rows.push_back(r.out.substr(at, end - at));
        at = end + 1;
    }
    // One header, four rows for petrov's files and one for the missing directory. The assertion
    // stops the test before a short vector is indexed.
    ASSERT_EQ(rows.size(), 6u) << r.out;
    EXPECT_EQ(rows[0].substr(0, rows[0].find(',')), "каталог");
    // The message is quoted because it contains commas itself; the one in the next row has none
    // and stays bare.
    EXPECT_EQ(rows[1], "petrov,tabulate1,0 1 0.1 0.2 1,да,F1.txt,отличается,4,0.037,0.027,0,1,"
                       "\"F1.txt, строка 4: записано 0.037, по ответам 0.027\"");
    EXPECT_EQ(rows[2], "petrov,tabulate1,0 1 0.1 0.2 1,да,F2.txt,совпадает,,,,0,0,F2.txt: совпадает");
    EXPECT_EQ(rows[5], "nobody,,,,,,,,,,,нет каталога nobody");
}

TEST(TabulateCheck, ChecksBothProgramsRunsAndAnEarlierLog)
{
    Scratch scratch;
    // Two runs share this directory, so the log holds an earlier block as well. The report must
    // name the second run's answers and still pass under `--exact`.
    const fs::path dir = run_in(scratch.dir(), "run", "tabulate2", "0 2 0.5 1 0.25");
    EXPECT_EQ(run_program(program("tabulate2"), "-1 1 0.1 4 0.05\n", dir).status, 0);
    const Result r = check(scratch.dir(), {"--exact", "run"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "run: tabulate2, ответы по файлам: -1 1 0.1 4 0.05");
    const Result help = check(scratch.dir(), {"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(help.out.rfind("Использование: tabulate-check", 0), 0u);
}

}  // namespace
