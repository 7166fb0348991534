#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "table_file.h"

namespace {

using LineFormat = core::TableLayout;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Values equal as the tables print them: nan equals nan.
void expect_values(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << "point " << i;
        else
            EXPECT_EQ(got[i], want[i]) << "point " << i;
    }
}

const std::string wide_ =
    "                  X=0                  Y=0 \n"
    "                  X=1                  Y=1e-005 \n"
    "                  X=2                  Y=-1.5e+010 \n"
    "                  X=3                  Y=inf \n"
    "                  X=4                  Y=-inf \n"
    "                  X=5                  Y=nan \n"
    "                  X=6                  Y=-0.208333 \n";
const std::string narrow_ =
    "X=0        Y=0 \n"
    "X=1        Y=1e-005 \n"
    "X=2        Y=-1.5e+010 \n"
    "X=3        Y=inf \n"
    "X=4        Y=-inf \n"
    "X=5        Y=nan \n"
    "X=6        Y=-0.208333 \n";
const std::vector<double> values_ = {0, 1e-5, -1.5e10, inf, -inf, nan, -0.208333};

std::string crlf(const std::string& lf)
{
    std::string s;
    for (char c : lf) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

struct TableCase {
    std::string name;
    std::string bytes;
    LineFormat format;
    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class TableFile : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableFile, EveryNumberFormInBothLineFormatsAndLineEnds)
{
    const plot::Table t = plot::parse_table(GetParam().bytes, "F1.txt");
    ASSERT_TRUE(t.format.has_value());
    EXPECT_EQ(*t.format, GetParam().format);
    expect_values(t.values, values_);
}

INSTANTIATE_TEST_SUITE_P(Formats, TableFile,
                         ::testing::Values(TableCase{"wide LF", wide_, LineFormat::wide},
                                           TableCase{"wide CRLF", crlf(wide_), LineFormat::wide},
                                           TableCase{"narrow LF", narrow_, LineFormat::narrow},
                                           TableCase{"narrow CRLF", crlf(narrow_), LineFormat::narrow}));

TEST(TableFile, EmptyFileIsAnEmptyTableOfNoFormat)
{
    const plot::Table t = plot::parse_table("", "f3.txt");
    EXPECT_TRUE(t.values.empty());
    EXPECT_FALSE(t.format.has_value());
}

struct BadCase {
    std::string bytes;
    std::string message;  // the start of the message
};

TEST(TableFile, MalformedLinesAreReportedWithFileAndLine)
{
    const std::string w0 = "                  X=0                  Y=0 \n";
    const std::string n0 = "X=0        Y=0 \n";
    const std::vector<BadCase> cases = {
        {"hello\n", "F1.txt:1: ожидалась строка таблицы"},
        {"                 X=0                  Y=0 \n", "F1.txt:1: ожидалась строка таблицы"},  // 17 blanks
        {"X=0       Y=0 \n", "F1.txt:1: ожидалась строка таблицы"},                        // 7 blanks
        {n0 + "X=1        Y=0.5\n", "F1.txt:2: ожидалось число после Y="},                  // no blank
        {n0 + "X=1        Y=0,5 \n", "F1.txt:2: ожидалось число после Y="},
        {n0 + "X=1        Y= \n", "F1.txt:2: ожидалось число после Y="},
        {n0 + "X=2        Y=1 \n", "F1.txt:2: ожидался номер точки 1"},
        {"X=1        Y=1 \n", "F1.txt:1: ожидался номер точки 0"},
        {n0 + "X=1        Y=1 \nX=2        Y=1 ", "F1.txt:3: строка без конца строки"},   // cut short
        {w0 + "X=1        Y=1 \n", "F1.txt:2: ожидалась строка первой программы"},
        {n0 + "                  X=1                  Y=1 \n", "F1.txt:2: ожидалась строка второй программы"},
        {n0 + "\n", "F1.txt:2: ожидалась строка второй программы"},
    };
    for (const BadCase& c : cases) {
        try {
            plot::parse_table(c.bytes, "F1.txt");
            ADD_FAILURE() << "accepted: " << c.bytes;
        } catch (const plot::BadLine& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(Log, TheLastBlockStartsAtTheLastZero)
{
    const std::string log = "y(0) =1 \ny(1) =2 \ny(2) =3 \ny(0) =-1 \ny(1) =nan \ny(0) =5 \ny(1) =1e-005 \ny(2) =-inf \n";
    expect_values(plot::parse_log_last_block(log, "interpol.txt"), {5, 1e-5, -inf});
    expect_values(plot::parse_log_last_block(crlf(log), "interpol.txt"), {5, 1e-5, -inf});
    EXPECT_TRUE(plot::parse_log_last_block("", "interpol.txt").empty());
}

TEST(Log, MalformedLines)
{
    const std::vector<BadCase> cases = {
        {"y(0) = 1 \n", "interpol.txt:1: ожидалось число"},
        {"y(0) =1\n", "interpol.txt:1: ожидалось число"},
        {"y(1) =1 \n", "interpol.txt:1: ожидался номер 0 (начало запуска) или 0"},
        {"y(0) =1 \ny(2) =1 \n", "interpol.txt:2: ожидался номер 0 (начало запуска) или 1"},
        {"X=0        Y=0 \n", "interpol.txt:1: ожидалась строка y(номер) =число"},
        {"y(0) =1 \ny(1) =1 ", "interpol.txt:2: строка без конца строки"},
    };
    for (const BadCase& c : cases) {
        try {
            plot::parse_log_last_block(c.bytes, "interpol.txt");
            ADD_FAILURE() << "accepted: " << c.bytes;
        } catch (const plot::BadLine& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// A file of its own in the temporary directory, removed at the end of the test.
class TempFile {
public:
    explicit TempFile(const std::string& bytes)
        : path_(std::filesystem::temp_directory_path() / ("tabulate-table-" + std::to_string(std::random_device()()) + ".txt"))
    {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Files of several megabytes are read in blocks: lines, CR LF pairs and numbers cut by
// a block's end read as in one piece.
TEST(TableFile, ReadInBlocksAsInOnePiece)
{
    std::string lines;
    for (int i = 0; i < 200000; ++i)
        lines += "X=" + std::to_string(i) + "        Y=" + std::to_string(i * 0.5 - 7) + " \r\n";
    const TempFile file(lines);
    const plot::Table read = plot::read_table(file.path(), "F1.txt");
    ASSERT_EQ(read.values.size(), 200000u);
    EXPECT_EQ(read.values, plot::parse_table(lines, "F1.txt").values);
    EXPECT_EQ(read.values[199999], 199999 * 0.5 - 7);

    std::string log;
    for (int block : {150000, 90000})
        for (int i = 0; i < block; ++i) log += "y(" + std::to_string(i) + ") =" + std::to_string(i) + " \n";
    const TempFile log_file(log);
    const std::vector<double> last = plot::read_log_last_block(log_file.path(), "interpol.txt");
    ASSERT_EQ(last.size(), 90000u);
    EXPECT_EQ(last[89999], 89999);

    const TempFile cut(lines + "X=200000        Y=1");
    try {
        plot::read_table(cut.path(), "F1.txt");
        ADD_FAILURE() << "accepted";
    } catch (const plot::BadLine& e) {
        EXPECT_EQ(std::string(e.what()), "F1.txt:200001: строка без конца строки: файл оборван");
    }
}

}  // namespace
