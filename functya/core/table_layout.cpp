/*
 * Composes and parses the lines of the table files from one shared set of fixed texts per layout,
 * so writer and parser agree. Composing puts index and number between those texts; parsing matches
 * them and returns views into the caller's line, still as text. The value field keeps its closing
 * blank, which the value reader then requires and removes before converting.
 */
#include "table_layout.h"

#include <cstring>

#include "read_number.h"

namespace core {

namespace {

// A layout is its three fixed texts: before the index, between the index and the
// value, and after the value.
struct Texts {
    std::string_view before_index, before_value, after_value;
};

Texts texts(TableLayout layout)
{
    switch (layout) {
    case TableLayout::wide: return {"                  X=", "                  Y=", " \n"};
    case TableLayout::narrow: return {"X=", "        Y=", " \n"};
    case TableLayout::log: return {"y(", ") =", " \n"};
    }
    return {};
}

char* put(char* first, std::string_view s)
{
    std::memcpy(first, s.data(), s.size());
    return first + s.size();
}

std::size_t digits(std::string_view s, std::size_t pos)
{
    std::size_t n = 0;
    while (pos + n < s.size() && s[pos + n] >= '0' && s[pos + n] <= '9') ++n;
    return n;
}

}  // namespace

const char* fit_file(Operation op)
{
    switch (op) {
    case Operation::sum: return "SUM.txt";
    case Operation::difference: return "residual.txt";
    case Operation::product: return "multiplication.txt";
    case Operation::quotient: return "division.txt";
    }
    return "";
}

char* compose_table_line(TableLayout layout, char* first, int i, double v)
{
    const Texts t = texts(layout);
    first = put(first, t.before_index);
    first = format_index(first, i);
    first = put(first, t.before_value);
    first = format_number(first, v);
    return put(first, t.after_value);
}

std::optional<TableLineFields> table_line_fields(TableLayout layout, std::string_view line)
{
    const Texts t = texts(layout);
    // A line shorter than the prefix compares unequal here, so the digit scan starts within the
    // line.
    if (line.compare(0, t.before_index.size(), t.before_index) != 0) return std::nullopt;
    const std::size_t x = t.before_index.size();
    const std::size_t n = digits(line, x);
    // At least one digit is needed. In log layout "y(12) =-1 " has x = 2 and n = 2, so the value
    // starts at 2 + 2 + 3 = 7.
    if (n == 0 || line.compare(x + n, t.before_value.size(), t.before_value) != 0) return std::nullopt;
    return TableLineFields{line.substr(x, n), line.substr(x + n + t.before_value.size())};
}

bool read_table_value(std::string_view value, double& v)
{
    return !value.empty() && value.back() == ' ' && read_number(value.substr(0, value.size() - 1), v);
}

}  // namespace core
