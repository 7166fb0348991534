#pragma once
// The table files a run writes: their names, and the layout of their lines. Each layout
// has one writer, used by the dialogues, and one parser, used by whoever reads the files
// back, so that the two cannot drift apart.
//
//   wide    the first program's tables: "X=" and "Y=" right-aligned in fields of 20,
//           "                  X=0                  Y=-1 "
//   narrow  the second program's tables: "X=0        Y=-1 "
//   log     the second program's resampled points, "interpol.txt": "y(0) =-1 "
//
// Every line ends in one blank and a line end; point indices count from 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "combine.h"
#include "format.h"

namespace core {

// Both programs.
inline constexpr const char* f1_file = "F1.txt";
inline constexpr const char* f2_file = "F2.txt";
inline constexpr const char* f3_file = "f3.txt";  // the combined table
// The first program's fitted line, in a file named after the operation.
const char* fit_file(Operation op);
// The second program's fitted line, and its log of resampled points, appended to by
// every run.
inline constexpr const char* fit2_file = "aprocsimation.txt";
inline constexpr const char* log_file = "interpol.txt";

enum class TableLayout { wide, narrow, log };

// The longest line a layout composes, its line end included.
inline constexpr std::size_t table_line_room = 2 * 20 + 2 * number_room + 2;

// Composes the line of point i with value v at first (table_line_room chars available)
// and returns its end.
char* compose_table_line(TableLayout layout, char* first, int i, double v);

// The fields of a line, its line end taken off.
struct TableLineFields {
    std::string_view index;  // the index's digits
    std::string_view value;  // what follows the value's label: the number, then one blank
};

// The fields of a line whose fixed texts are those of the layout; none otherwise.
std::optional<TableLineFields> table_line_fields(TableLayout layout, std::string_view line);

// The number in a value field: the number, then one blank, and nothing else.
bool read_table_value(std::string_view value, double& v);

}  // namespace core
