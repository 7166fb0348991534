#include "plot/table_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "functya/read_number.h"

namespace plot {

namespace {

std::size_t blanks(std::string_view s, std::size_t pos)
{
    std::size_t n = 0;
    while (pos + n < s.size() && s[pos + n] == ' ') ++n;
    return n;
}

std::size_t digits(std::string_view s, std::size_t pos)
{
    std::size_t n = 0;
    while (pos + n < s.size() && s[pos + n] >= '0' && s[pos + n] <= '9') ++n;
    return n;
}

// The number that ends the line, followed by one blank.
bool trailing_number(std::string_view s, double& v)
{
    return !s.empty() && s.back() == ' ' && core::read_number(s.substr(0, s.size() - 1), v);
}

const char* const any_table_line =
    "ожидалась строка таблицы: X=номер и Y=число, затем пробел "
    "(в полях по 20 знаков у первой программы, через 8 пробелов у второй)";

const char* same_format(LineFormat f)
{
    return f == LineFormat::wide ? "ожидалась строка первой программы, как в строке 1 "
                                   "(X= и Y= в полях по 20 знаков)"
                                 : "ожидалась строка второй программы, как в строке 1 "
                                   "(X=номер, 8 пробелов, Y=число)";
}

std::string point_number(std::size_t i) { return "ожидался номер точки " + std::to_string(i); }

// Reads the lines of a table: a blanks, "X=", the index, b blanks, "Y=", the value, " ";
// a = b = 18 in the first program's files, a = 0 and b = 8 in the second's.
class TableLines {
public:
    explicit TableLines(const std::string& file) : file_(file) {}
    Table table;

    void add(std::string_view line, std::size_t number)
    {
        const std::size_t a = blanks(line, 0);
        const std::size_t x = a + 2;
        const std::size_t nx = line.compare(a, 2, "X=") == 0 ? digits(line, x) : 0;
        const std::size_t b = blanks(line, x + nx);
        const std::size_t y = x + nx + b;
        const char* const expected = table.format ? same_format(*table.format) : any_table_line;
        if (nx == 0 || line.compare(y, 2, "Y=") != 0) throw BadLine(file_, number, expected);
        LineFormat format;
        if (a == 18 && b == 18)
            format = LineFormat::wide;
        else if (a == 0 && b == 8)
            format = LineFormat::narrow;
        else
            throw BadLine(file_, number, expected);
        if (table.format && format != *table.format) throw BadLine(file_, number, expected);
        table.format = format;

        const std::size_t i = table.values.size();
        std::uint64_t index = 0;
        if (!core::read_index(line.substr(x, nx), index) || index != i) throw BadLine(file_, number, point_number(i));
        double v = 0;
        if (!trailing_number(line.substr(y + 2), v))
            throw BadLine(file_, number, "ожидалось число после Y= и пробел в конце строки");
        table.values.push_back(v);
    }

private:
    const std::string& file_;
};

// Reads the lines of the log, "y(", the index, ") =", the value, " ", keeping the block
// since the last index 0: the index is 0 where a block begins and one more than on the
// line before elsewhere.
class LogLines {
public:
    explicit LogLines(const std::string& file) : file_(file) {}
    std::vector<double> block;

    void add(std::string_view line, std::size_t number)
    {
        const std::size_t nd = line.compare(0, 2, "y(") == 0 ? digits(line, 2) : 0;
        if (nd == 0 || line.compare(2 + nd, 3, ") =") != 0)
            throw BadLine(file_, number, "ожидалась строка y(номер) =число и пробел");
        std::uint64_t index = 0;
        if (!core::read_index(line.substr(2, nd), index) || (index != 0 && index != block.size()))
            throw BadLine(file_, number, "ожидался номер 0 (начало запуска) или " + std::to_string(block.size()));
        double v = 0;
        if (!trailing_number(line.substr(2 + nd + 3), v))
            throw BadLine(file_, number, "ожидалось число после = и пробел в конце строки");
        if (index == 0) block.clear();
        block.push_back(v);
    }

private:
    const std::string& file_;
};

// Hands each whole line of bytes to lines.add, without its LF or CR LF, counting them
// in number; returns the bytes after the last line end.
template <class Lines>
std::string_view add_lines(std::string_view bytes, Lines& lines, std::size_t& number)
{
    std::size_t pos = 0;
    for (std::size_t end; (end = bytes.find('\n', pos)) != std::string_view::npos; pos = end + 1) {
        std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.add(line, ++number);
    }
    return bytes.substr(pos);
}

// A last line without a line end is a file cut short.
void check_end(std::string_view rest, const std::string& file, std::size_t number)
{
    if (!rest.empty()) throw BadLine(file, number + 1, "строка без конца строки: файл оборван");
}

template <class Lines>
void parse(std::string_view bytes, Lines& lines, const std::string& file)
{
    std::size_t number = 0;
    const std::string_view rest = add_lines(bytes, lines, number);
    check_end(rest, file, number);
}

// Reads the file in blocks of a megabyte, carrying an unfinished line into the next one,
// so that a table of a million lines takes no more memory than its values.
template <class Lines>
void read(const std::filesystem::path& path, Lines& lines, const std::string& file)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.string().c_str(), "rb"), std::fclose);
    if (!f) throw std::runtime_error(file + ": " + std::strerror(errno));
    std::string buf(1 << 20, '\0');
    std::size_t kept = 0;  // bytes of an unfinished line at the start of buf
    std::size_t number = 0;
    for (;;) {
        if (kept == buf.size()) buf.resize(2 * buf.size());  // a line longer than the block
        const std::size_t n = std::fread(&buf[kept], 1, buf.size() - kept, f.get());
        if (n == 0) break;
        const std::string_view rest = add_lines(std::string_view(buf.data(), kept + n), lines, number);
        std::memmove(&buf[0], rest.data(), rest.size());
        kept = rest.size();
    }
    if (std::ferror(f.get())) throw std::runtime_error(file + ": " + std::strerror(errno));
    check_end(std::string_view(buf.data(), kept), file, number);
}

}  // namespace

BadLine::BadLine(const std::string& file, std::size_t line, const std::string& expected)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + expected)
{
}

Table parse_table(std::string_view bytes, const std::string& file)
{
    TableLines lines(file);
    parse(bytes, lines, file);
    return std::move(lines.table);
}

Table read_table(const std::filesystem::path& path, const std::string& file)
{
    TableLines lines(file);
    read(path, lines, file);
    return std::move(lines.table);
}

std::vector<double> parse_log_last_block(std::string_view bytes, const std::string& file)
{
    LogLines lines(file);
    parse(bytes, lines, file);
    return std::move(lines.block);
}

std::vector<double> read_log_last_block(const std::filesystem::path& path, const std::string& file)
{
    LogLines lines(file);
    read(path, lines, file);
    return std::move(lines.block);
}

}  // namespace plot
