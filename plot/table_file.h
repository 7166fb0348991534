#pragma once
// Reading the table files the dialogues write, in their layouts (table_layout.h), with
// LF or CR LF line ends: a table's lines are all wide (the first program's) or all
// narrow (the second's); the log holds a block of lines per run.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "table_layout.h"

namespace plot {

struct Table {
    std::vector<double> values;                // by point index
    std::optional<core::TableLayout> format;  // wide or narrow; none for an empty file
};

// A line that is not what its file holds, reported as "FILE:LINE: what was expected".
class BadLine : public std::runtime_error {
public:
    BadLine(const std::string& file, std::size_t line, const std::string& expected);
};

// The table in the bytes of the file named `file` (the name goes into the messages).
Table parse_table(std::string_view bytes, const std::string& file);
// The same, read from the file at path.
Table read_table(const std::filesystem::path& path, const std::string& file);

// The points of the last block of the log, which starts at its last "y(0)" line.
std::vector<double> parse_log_last_block(std::string_view bytes, const std::string& file);
std::vector<double> read_log_last_block(const std::filesystem::path& path, const std::string& file);

// Besides BadLine, the read_ functions throw std::runtime_error for a file that cannot
// be read.

}  // namespace plot
