#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "plot_tables.h"
#include "table_file.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // no FIFO, no devices there
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#endif

namespace {

using LineLayout = core::TableLayout;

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
    LineLayout layout;
    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class TableFile : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableFile, EveryNumberFormInBothLineFormatsAndLineEnds)
{
    const plot_tables::Table t = plot_tables::parse_table(GetParam().bytes, "F1.txt");
    ASSERT_TRUE(t.layout.has_value());
    EXPECT_EQ(*t.layout, GetParam().layout);
    expect_values(t.values, values_);
}

INSTANTIATE_TEST_SUITE_P(Formats, TableFile,
                         ::testing::Values(TableCase{"wide LF", wide_, LineLayout::wide},
                                           TableCase{"wide CRLF", crlf(wide_), LineLayout::wide},
                                           TableCase{"narrow LF", narrow_, LineLayout::narrow},
                                           TableCase{"narrow CRLF", crlf(narrow_), LineLayout::narrow}));

TEST(TableFile, EmptyFileIsAnEmptyTableOfNoFormat)
{
    const plot_tables::Table t = plot_tables::parse_table("", "f3.txt");
    EXPECT_TRUE(t.values.empty());
    EXPECT_FALSE(t.layout.has_value());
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
        {n0 + "X=1        Y=0.5x\n", "F1.txt:2: ожидалось число после Y="},
        {n0 + "X=1        Y=0,5 \n", "F1.txt:2: ожидалось число после Y="},
        {n0 + "X=1        Y= \n", "F1.txt:2: ожидалось число после Y="},
        {n0 + "X=2        Y=1 \n", "F1.txt:2: ожидался номер точки 1"},
        {"X=1        Y=1 \n", "F1.txt:1: ожидался номер точки 0"},
        {n0 + "X=1        Y=1 \nX=2        Y=1", "F1.txt:3: строка без конца строки"},    // cut short
        {n0 + "X=1        Y=1 \nX=2", "F1.txt:3: строка без конца строки"},
        {w0 + "X=1        Y=1 \n", "F1.txt:2: ожидалась строка первой программы"},
        {n0 + "                  X=1                  Y=1 \n", "F1.txt:2: ожидалась строка второй программы"},
        {n0 + " X=1        Y=1 \n", "F1.txt:2: ожидалась строка второй программы"},
    };
    for (const BadCase& c : cases) {
        try {
            plot_tables::parse_table(c.bytes, "F1.txt");
            ADD_FAILURE() << "accepted: " << c.bytes;
        } catch (const plot::BadLine& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// What an editor does to a file without changing its numbers: read, and the first such
// line noted with how many there are.
TEST(TableFile, AnEditorsLayoutIsReadAndNoted)
{
    struct Case {
        std::string bytes;
        std::size_t line;
        std::string what;
        std::uint64_t count;
    };
    const std::string n0 = "X=0        Y=0 \n", n1 = "X=1        Y=0.5 \n";
    const std::vector<Case> cases = {
        {n0 + n1, 0, "", 0},
        {crlf(n0 + n1), 0, "", 0},  // the Windows programs' own line ends
        {"X=0        Y=0\nX=1        Y=0.5\n", 1, "нет пробела после числа", 2},
        {crlf("X=0        Y=0\nX=1        Y=0.5\n"), 1, "нет пробела после числа", 2},
        {n0 + "X=1        Y=0.5  \t\n", 2, "лишние пробелы после числа", 1},
        {n0 + n1.substr(0, n1.size() - 1), 2, "нет конца строки в конце файла", 1},
        {n0 + n1 + "\n", 3, "пустая строка", 1},
        {"\n" + n0 + "  \r\n" + n1 + "\n\n", 1, "пустая строка", 4},
        {n0 + n1 + "   ", 3, "пустая строка", 1},
    };
    for (const Case& c : cases) {
        plot::LineSource lines(std::string_view(c.bytes), "F1.txt");
        plot::TableReader reader(lines);
        std::vector<double> values;
        for (double v = 0; reader.next(v);) values.push_back(v);
        EXPECT_EQ(values, (std::vector<double>{0, 0.5})) << c.bytes;
        EXPECT_EQ(reader.drift().line, c.line) << c.bytes;
        EXPECT_EQ(std::string(reader.drift().what), c.what) << c.bytes;
        EXPECT_EQ(reader.drift().count, c.count) << c.bytes;
    }
}

TEST(Log, AnEditorsLayoutIsReadAndNotedInTheLastBlock)
{
    const std::string earlier = "y(0) =1 \n\ny(1) =2\n";  // noted, but not of the last block
    const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
        {earlier + "y(0) =5 \ny(1) =6 \n", 0, ""},
        {earlier + "y(0) =5\ny(1) =6\n", 4, "нет пробела после числа"},
        {earlier + "y(0) =5 \n\ny(1) =6 \n", 5, "пустая строка"},
        {earlier + "y(0) =5 \ny(1) =6 ", 5, "нет конца строки в конце файла"},
    };
    for (const auto& [bytes, line, what] : cases) {
        const plot::LogBlock block = plot_tables::parse_log(bytes, "interpol.txt");
        EXPECT_EQ(block.points.values, (std::vector<double>{5, 6})) << bytes;
        EXPECT_EQ(block.damaged_line, 0u) << bytes;
        EXPECT_EQ(block.skipped_count, 0u) << bytes;
        EXPECT_EQ(block.drift.line, line) << bytes;
        EXPECT_EQ(std::string(block.drift.what), what) << bytes;
    }
}

TEST(Log, TheLastBlockStartsAtTheLastZero)
{
    const std::string log = "y(0) =1 \ny(1) =2 \ny(2) =3 \ny(0) =-1 \ny(1) =nan \ny(0) =5 \ny(1) =1e-005 \ny(2) =-inf \n";
    for (const std::string& bytes : {log, crlf(log)}) {
        const plot::LogBlock block = plot_tables::parse_log(bytes, "interpol.txt");
        expect_values(block.points.values, {5, 1e-5, -inf});
        EXPECT_EQ(block.first_line, 6u);
        EXPECT_EQ(block.damaged_line, 0u);
        EXPECT_EQ(block.skipped_count, 0u);
    }
    const plot::LogBlock empty = plot_tables::parse_log("", "interpol.txt");
    EXPECT_EQ(empty.points.count, 0u);
    EXPECT_EQ(empty.damaged_line, 0u);
}

// A damaged line in the last block leaves it not whole; the first such line is named.
TEST(Log, ADamagedLineInTheLastBlock)
{
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"y(0) = 1 \n", 1},                            // a blank before the number
        {"y(0) =1x \n", 1},                            // not a number
        {"y(1) =1 \n", 1},                             // no block begins
        {"y(0) =1 \ny(2) =1 \ny(3) =1 \n", 2},          // a line lost
        {"X=0        Y=0 \n", 1},                      // a table's line
        {"y(0) =1 \ny(1) =1", 2},                      // cut short
        {"y(0) =1 \ny(1) =1 \ny(0", 3},                 // cut short in the index
        {"y(0) =1 \ny(1) =1 \nhello\ny(2) =1 \n", 3},   // the block reads on after it
    };
    for (const auto& [bytes, line] : cases) {
        const plot::LogBlock block = plot_tables::parse_log(bytes, "interpol.txt");
        EXPECT_EQ(block.damaged_line, line) << bytes;
        EXPECT_EQ(block.skipped_count, 0u) << bytes;
    }
}

// A write cut by a full disk or a kill leaves a torn line, and the next run appends to
// it: its first line is glued to the torn one. The damage before the last block is
// skipped and named, and the last block is read whole.
TEST(Log, DamagedLinesBeforeTheLastBlockAreSkipped)
{
    struct Case {
        std::string bytes;
        std::vector<double> last;
        std::size_t first_line;
        std::vector<std::size_t> skipped;
    };
    const std::vector<Case> cases = {
        {"y(0) =1 \ny(1) =2 \ny(5y(0) =7 \ny(1) =8 \n", {7, 8}, 3, {3}},
        {"y(0) =1 \ny(1) =2 \ny(2) =3.5e-0y(0) =7 \ny(1) =8 \n", {7, 8}, 3, {3}},
        {"y(0) =1 \ny(1) =2 \ny(5\ny(0) =7 \n", {7}, 4, {3}},                 // a line end after the tear
        {"hello\ny(3) =1 \ny(0) =7 \ny(1) =8 \n", {7, 8}, 3, {1, 2}},          // before any block
        {"y(0) =1 \ny(2) =1 \ny(4) =1 \ny(0) =7 \n", {7}, 4, {2, 3}},
        {"y(0) =1 \r\ny(5y(0) =7 \r\n", {7}, 2, {2}},
    };
    for (const Case& c : cases) {
        const plot::LogBlock block = plot_tables::parse_log(c.bytes, "interpol.txt");
        EXPECT_EQ(block.points.values, c.last) << c.bytes;
        EXPECT_EQ(block.first_line, c.first_line) << c.bytes;
        EXPECT_EQ(block.damaged_line, 0u) << c.bytes;
        EXPECT_EQ(block.skipped, c.skipped) << c.bytes;
        EXPECT_EQ(block.skipped_count, c.skipped.size()) << c.bytes;
    }
    // Many damaged lines: the first ten named, all counted.
    std::string many = "y(0) =1 \n";
    for (int i = 0; i < 25; ++i) many += "garbage\n";
    many += "y(0) =2 \n";
    const plot::LogBlock block = plot_tables::parse_log(many, "interpol.txt");
    EXPECT_EQ(block.skipped, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(block.skipped_count, 25u);
    EXPECT_EQ(block.points.values, std::vector<double>{2});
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
    const plot_tables::Table read = plot_tables::read_table(file.path(), "F1.txt");
    ASSERT_EQ(read.values.size(), 200000u);
    EXPECT_EQ(read.values, plot_tables::parse_table(lines, "F1.txt").values);
    EXPECT_EQ(read.values[199999], 199999 * 0.5 - 7);

    std::string log;
    for (int block : {150000, 90000})
        for (int i = 0; i < block; ++i) log += "y(" + std::to_string(i) + ") =" + std::to_string(i) + " \n";
    const TempFile log_file(log);
    plot::LineSource log_lines(log_file.path(), "interpol.txt");
    const plot::LogBlock last = plot::read_log(log_lines);
    ASSERT_EQ(last.points.count, 90000u);
    ASSERT_EQ(last.points.values.size(), 90000u);
    EXPECT_EQ(last.points.values[89999], 89999);
    EXPECT_EQ(last.first_line, 150001u);

    const TempFile cut(lines + "X=200000        Y=1");
    try {
        plot_tables::read_table(cut.path(), "F1.txt");
        ADD_FAILURE() << "accepted";
    } catch (const plot::BadLine& e) {
        EXPECT_EQ(std::string(e.what()), "F1.txt:200001: строка без конца строки: файл оборван");
    }
}

// The message of the error that reading the file at path ends in, "" for none.
std::string read_failure(const std::filesystem::path& path)
{
    try {
        plot_tables::read_table(path, "F1.txt");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A line longer than any table line is refused at once, with its file and line, however
// long the line is.
TEST(TableFile, ALineLongerThanATableLineIsRefused)
{
    const std::string w0 = "                  X=0                  Y=0 \n";
    const std::string refused = "строка длиннее 4096 байт";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(5000, 'x'), "F1.txt:1: " + refused},
        {w0 + std::string(3 << 20, '\0') + "\n", "F1.txt:2: " + refused},
        {w0 + std::string(4095, 'x') + "\n", "F1.txt:2: ожидалась строка первой программы"},  // as long as may be
    };
    for (const auto& [bytes, message] : cases) {
        const TempFile file(bytes);
        EXPECT_EQ(read_failure(file.path()).rfind(message, 0), 0u) << read_failure(file.path());
        try {
            plot_tables::parse_table(bytes, "F1.txt");
            ADD_FAILURE() << "accepted";
        } catch (const plot::BadLine& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

// Only a regular file is read: a directory, a FIFO (which is opened without waiting for
// a writer), a device.
TEST(TableFile, OnlyARegularFileIsATableFile)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tabulate-kinds-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(dir / "F1.txt");
    EXPECT_EQ(read_failure(dir / "F1.txt"), "F1.txt: каталог, а не файл таблицы");
    EXPECT_EQ(read_failure(dir / "none.txt").rfind("не удалось открыть F1.txt: ", 0), 0u);
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // no FIFO, no devices there
    const std::filesystem::path fifo = dir / "fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> failure = std::async(std::launch::async, [&] { return read_failure(fifo); });
    if (failure.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "waits for a writer";
        ::close(::open(fifo.c_str(), O_RDWR));  // lets it go on
    }
    EXPECT_EQ(failure.get(), "F1.txt: канал (FIFO), а не файл таблицы");
    std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");
    EXPECT_EQ(read_failure(dir / "zero.txt"), "F1.txt: устройство, а не файл таблицы");
#endif
    std::filesystem::remove_all(dir);
}

}  // namespace
