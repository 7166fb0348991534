#include "table_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform.h"
#include "read_number.h"

namespace plot {

namespace {

const char* const any_table_line =
    "ожидалась строка таблицы: X=номер и Y=число, затем пробел "
    "(в полях по 20 знаков у первой программы, через 8 пробелов у второй)";

const char* same_format(core::TableLayout f)
{
    return f == core::TableLayout::wide ? "ожидалась строка первой программы, как в строке 1 "
                                          "(X= и Y= в полях по 20 знаков)"
                                        : "ожидалась строка второй программы, как в строке 1 "
                                          "(X=номер, 8 пробелов, Y=число)";
}

std::string point_number(std::size_t i) { return "ожидался номер точки " + std::to_string(i); }

// Reads the lines of a table, all in the layout of its first line, wide or narrow.
class TableLines {
public:
    explicit TableLines(const std::string& file) : file_(file) {}
    Table table;

    void add(std::string_view line, std::size_t number)
    {
        std::optional<core::TableLineFields> fields;
        for (core::TableLayout layout : {core::TableLayout::wide, core::TableLayout::narrow}) {
            if (fields || (table.format && layout != *table.format)) continue;
            if ((fields = core::table_line_fields(layout, line))) table.format = layout;
        }
        if (!fields) throw BadLine(file_, number, table.format ? same_format(*table.format) : any_table_line);

        const std::size_t i = table.values.size();
        std::uint64_t index = 0;
        if (!core::read_index(fields->index, index) || index != i) throw BadLine(file_, number, point_number(i));
        double v = 0;
        if (!core::read_table_value(fields->value, v))
            throw BadLine(file_, number, "ожидалось число после Y= и пробел в конце строки");
        table.values.push_back(v);
    }

private:
    const std::string& file_;
};

// Reads the lines of the log, keeping the block since the last index 0: the index is 0
// where a block begins and one more than on the line before elsewhere.
class LogLines {
public:
    explicit LogLines(const std::string& file) : file_(file) {}
    std::vector<double> block;

    void add(std::string_view line, std::size_t number)
    {
        const std::optional<core::TableLineFields> fields = core::table_line_fields(core::TableLayout::log, line);
        if (!fields) throw BadLine(file_, number, "ожидалась строка y(номер) =число и пробел");
        std::uint64_t index = 0;
        if (!core::read_index(fields->index, index) || (index != 0 && index != block.size()))
            throw BadLine(file_, number, "ожидался номер 0 (начало запуска) или " + std::to_string(block.size()));
        double v = 0;
        if (!core::read_table_value(fields->value, v))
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
    if (!f) throw std::runtime_error("не удалось открыть " + file + ": " + platform::user_error_text(errno));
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
    if (std::ferror(f.get()))
        throw std::runtime_error("не удалось прочитать " + file + ": " + platform::user_error_text(errno));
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
