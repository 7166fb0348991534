/*
 * Splits a table file's bytes into lines and reads points from them. table_lines strips each line
 * and records layout differences as flags; point_of and last_block put one blank back before
 * handing a line to core::table_line_fields. The TableLine texts are views into the caller's
 * bytes, which must outlive them.
 */
#include "table_text.h"

#include <algorithm>
#include <cstring>

namespace check {

// Counts line ends, so an unterminated last line is left out: "a\nb" gives 1, though table_lines
// numbers two lines.
int line_count(std::string_view bytes)
{
    // memchr, which the C library makes fast, from line end to line end.
    int n = 0;
    for (const char *p = bytes.data(), *end = p + bytes.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr; ++p)
        ++n;
    return n;
}

core::TableLayout layout_of(Program program, const std::string& name)
{
    // Tested before the program, since the log has its own layout whichever program wrote it.
    if (name == core::log_file) return core::TableLayout::log;
    if (program == Program::tabulate2) return core::TableLayout::narrow;
    return core::TableLayout::wide;
}

std::vector<TableLine> table_lines(std::string_view bytes, unsigned& changes, int number)
{
    std::vector<TableLine> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) {
            end = bytes.size();
            changes |= last_line_end;
        }
        // Blank lines are numbered too, so later numbers still match the file.
        ++number;
        const std::size_t first = at;
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            changes |= crlf;
            line.remove_suffix(1);
        }
        const std::size_t last = line.find_last_not_of(" \t");
        if (last == std::string_view::npos) {
            changes |= blank_lines;
            continue;
        }
        // Exactly one space may follow the text: "0 1.5 " has last = 4 and size 6; a tab there
        // also sets the flag.
        if (line.size() != last + 2 || line.back() != ' ') changes |= blanks;
        lines.push_back({line.substr(0, last + 1), number, first});
    }
    return lines;
}

std::optional<Point> point_of(core::TableLayout layout, std::string_view text)
{
    const std::string line = std::string(text) + ' ';
    const auto fields = core::table_line_fields(layout, line);
    if (!fields) return std::nullopt;
    std::string_view value = fields->value;
    value.remove_suffix(1);
    return Point{std::string(fields->index), std::string(value)};
}

// The log's last block: from its last line of point 0 on.
std::size_t last_block(core::TableLayout layout, const std::vector<TableLine>& lines)
{
    // point_of's fields without its copies: a long block is read line by line here.
    std::string line;
    for (std::size_t i = lines.size(); i-- > 0;) {
        line.assign(lines[i].text);
        line += ' ';
        const auto fields = core::table_line_fields(layout, line);
        if (fields && fields->index == "0") return i;
    }
    // Also the result when no line is point 0 or lines is empty, so it is not always a valid
    // index.
    return 0;
}

}  // namespace check
