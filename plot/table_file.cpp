#include "plot/table_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "functya/read_number.h"

namespace plot {

namespace {

// Splits off the next line at pos, without its LF or CR LF; false at the end. A last
// line without a line end is a file cut short.
bool next_line(std::string_view bytes, std::size_t& pos, std::string_view& line,
               const std::string& file, std::size_t number)
{
    if (pos == bytes.size()) return false;
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) throw BadLine(file, number, "строка без конца строки: файл оборван");
    line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    return true;
}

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

}  // namespace

BadLine::BadLine(const std::string& file, std::size_t line, const std::string& expected)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + expected)
{
}

// A table line is: a blanks, "X=", the index, b blanks, "Y=", the value, " ";
// a = b = 18 in the first program's files, a = 0 and b = 8 in the second's.
Table parse_table(std::string_view bytes, const std::string& file)
{
    Table table;
    std::string_view line;
    std::size_t pos = 0;
    for (std::size_t i = 0; next_line(bytes, pos, line, file, i + 1); ++i) {
        const std::size_t a = blanks(line, 0);
        const std::size_t x = a + 2;
        const std::size_t nx = line.compare(a, 2, "X=") == 0 ? digits(line, x) : 0;
        const std::size_t b = blanks(line, x + nx);
        const std::size_t y = x + nx + b;
        LineFormat format;
        if (nx == 0 || line.compare(y, 2, "Y=") != 0)
            throw BadLine(file, i + 1, table.format ? same_format(*table.format) : any_table_line);
        if (a == 18 && b == 18)
            format = LineFormat::wide;
        else if (a == 0 && b == 8)
            format = LineFormat::narrow;
        else
            throw BadLine(file, i + 1, table.format ? same_format(*table.format) : any_table_line);
        if (table.format && format != *table.format) throw BadLine(file, i + 1, same_format(*table.format));
        table.format = format;

        std::uint64_t index = 0;
        if (!core::read_index(line.substr(x, nx), index) || index != i)
            throw BadLine(file, i + 1, point_number(i));
        double v = 0;
        if (!trailing_number(line.substr(y + 2), v))
            throw BadLine(file, i + 1, "ожидалось число после Y= и пробел в конце строки");
        table.values.push_back(v);
    }
    return table;
}

// A log line is "y(", the index, ") =", the value, " ". The index is 0 where a block
// begins and one more than on the line before elsewhere.
std::vector<double> parse_log_last_block(std::string_view bytes, const std::string& file)
{
    std::vector<double> block;
    std::string_view line;
    std::size_t pos = 0;
    for (std::size_t n = 1; next_line(bytes, pos, line, file, n); ++n) {
        const std::size_t nd = line.compare(0, 2, "y(") == 0 ? digits(line, 2) : 0;
        if (nd == 0 || line.compare(2 + nd, 3, ") =") != 0)
            throw BadLine(file, n, "ожидалась строка y(номер) =число и пробел");
        std::uint64_t index = 0;
        if (!core::read_index(line.substr(2, nd), index) || (index != 0 && index != block.size()))
            throw BadLine(file, n, "ожидался номер 0 (начало запуска) или " + std::to_string(block.size()));
        double v = 0;
        if (!trailing_number(line.substr(2 + nd + 3), v))
            throw BadLine(file, n, "ожидалось число после = и пробел в конце строки");
        if (index == 0) block.clear();
        block.push_back(v);
    }
    return block;
}

std::string read_file(const std::filesystem::path& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.string().c_str(), "rb"), std::fclose);
    if (!f) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    std::string bytes;
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(path, ec); !ec) bytes.reserve(size);
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
    if (std::ferror(f.get())) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    return bytes;
}

}  // namespace plot
