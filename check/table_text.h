#pragma once
// The text of a run's table files: their lines, as a file holds them and as a layout
// reads them, for the verdicts and the inference.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "table_layout.h"

namespace check {

int line_count(std::string_view bytes);

// The layout of a table file of the program.
core::TableLayout layout_of(Program program, const std::string& name);

// A line of a table file: its text without the blanks at its end, a CR and the line
// end, and its number in the file (from 1).
struct TableLine {
    std::string_view text;
    int number;
    std::size_t at;  // where the line starts in the file
};

// What a file's layout differs in from the dialogue's: each line ends in one blank and
// a line end.
enum LayoutChange : unsigned {
    blanks = 1,        // other blanks at the ends of lines
    crlf = 2,          // CR LF line ends
    blank_lines = 4,   // lines of blanks only
    last_line_end = 8, // the last line without its end
    number_form = 16,  // a number written otherwise (1e-05 for 1e-005)
};

// The lines of a file that are not blank, the first numbered number + 1; what their
// layout differs in is added to changes.
std::vector<TableLine> table_lines(std::string_view bytes, unsigned& changes, int number = 0);

// The index and the value's text of a line of the layout.
struct Point {
    std::string index;
    std::string value;
};

std::optional<Point> point_of(core::TableLayout layout, std::string_view text);

// The log's last block: the index of its last line of point 0.
std::size_t last_block(core::TableLayout layout, const std::vector<TableLine>& lines);

}  // namespace check
