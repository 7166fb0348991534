#pragma once
// Reading the table files the dialogues write, in their layouts (table_layout.h), with
// LF or CR LF line ends: a table's lines are all wide (the first program's) or all
// narrow (the second's); the log holds a block of lines per run. The files are read as
// a stream, a block of bytes at a time, each value handed on as it is read.
//
// What an editor does to a file without changing its numbers is read past and noted
// (Drift): blank lines, a value without its blank or with more blanks after it, a last
// line without its line end. A last line without both its blank and its line end is a
// file cut short, whose last number may have lost digits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input_file.h"
#include "least_squares.h"
#include "reduction.h"
#include "table_layout.h"

namespace plot {

// A line that is not what its file holds, reported as "FILE:LINE: what was expected".
class BadLine : public std::runtime_error {
public:
    BadLine(const std::string& file, std::size_t line, const std::string& expected);
    std::size_t line() const { return line_; }
    const std::string& expected() const { return expected_; }

private:
    std::size_t line_;
    std::string expected_;
};

// Lines of a file laid out otherwise than the dialogues write them, its numbers read all
// the same: the first such line, what is other in it, and how many there are.
struct Drift {
    std::size_t line = 0;  // 0: none
    const char* what = "";
    std::uint64_t count = 0;
    void add(std::size_t number, const char* kind)
    {
        if (count++ == 0) {
            line = number;
            what = kind;
        }
    }
};

// The longest line a table file may hold, its line end included: a few times the longest
// line the dialogues write. A longer line is refused before more of the file is read.
inline constexpr std::size_t longest_line = 4096;
static_assert(longest_line > core::table_line_room + 1);

// The lines of a file, or of bytes in memory, without their LF or CR LF.
class LineSource {
public:
    // Opens the file at path, named `file` in the messages. Only a regular file is
    // read: what the name leads to is opened without waiting (a FIFO with no writer
    // opens at once) and refused unless it is one. Throws std::runtime_error.
    LineSource(const std::filesystem::path& path, std::string file);
    LineSource(std::string_view bytes, std::string file);
    ~LineSource();
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // The next whole line, or the bytes after the last line end when `cut` is set (a
    // file cut short). False at the end. Throws BadLine for a line longer than
    // longest_line and std::runtime_error for a file that cannot be read.
    bool next(std::string_view& line, bool& cut);
    // The number of the line last returned, from 1.
    std::size_t number() const { return number_; }
    const std::string& file() const { return file_; }

private:
    bool fill();

    std::string file_;
    std::unique_ptr<platform::InputFile> input_;
    std::string buffer_;
    std::string_view bytes_;  // what is not yet handed on
    bool at_end_ = false;
    std::size_t number_ = 0;
};

// The bytes of the file at path, named `file` in the messages, read whole, with the
// checks of LineSource: only a regular file is read. Throws std::runtime_error.
std::string read_whole_file(const std::filesystem::path& path, const std::string& file);

// The values of a table, one at a time.
class TableReader {
public:
    explicit TableReader(LineSource& lines) : lines_(lines) {}
    // The next value; false at the end. Throws BadLine.
    bool next(double& v);
    // Wide or narrow, as its first line; none before the first line or for an empty file.
    std::optional<core::TableLayout> layout() const { return layout_; }
    std::uint64_t count() const { return count_; }
    const Drift& drift() const { return drift_; }

private:
    LineSource& lines_;
    std::optional<core::TableLayout> layout_;
    std::uint64_t count_ = 0;
    Drift drift_;
};

// The last block of the log: the lines from its last "y(0)" line on.
struct LogBlock {
    Reduced points;
    ValuesLine line;  // of the block's points, for the check of the fitted line
    std::size_t first_line = 0;  // of the block, 0 for an empty log
    // The first damaged line of the block (not a log line, out of order, or cut short),
    // 0 when the block is whole.
    std::size_t damaged_line = 0;
    // The damaged lines before the block, skipped: the first few, and how many in all.
    std::vector<std::size_t> skipped;
    std::size_t skipped_count = 0;
    Drift drift;  // of the last block
};

// Reads the log. A blank line is passed over; a damaged line is skipped, except that of a line torn by a cut write
// and followed by the next run's first line ("y(5y(0) =0 ") that first line is read.
// Throws BadLine only for a line that is too long.
LogBlock read_log(LineSource& lines, std::size_t room = Reducer::default_room);

}  // namespace plot
