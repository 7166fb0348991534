#pragma once
// The edge of a dialogue: where numbers are read from, where texts and tables go, how
// texts are encoded for each stream, and whether something could not be written.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iosfwd>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "functya/encoder.h"
#include "functya/format.h"
#include "functya/grid.h"

namespace edge {

// Thrown when input ends before the dialogue is done.
struct EndOfInput {};

// Thrown when reading the input fails (a directory, a closed descriptor): like the end
// of input, with the system's error code where it gives one.
struct InputFailed {
    int errnum;
};

class Console {
public:
    Console(std::istream& in, std::ostream& out, std::ostream& err, int max_count = core::max_points());

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    Encoder out_text;  // encodes the dialogue's texts for out
    Encoder err_text;  // and for err
    int max_count;     // the largest point count a step may give

    // Dialogue text (UTF-8 in the source) on out.
    void say(std::string_view text);
    // A message on err, with a line end.
    void warn(std::string_view text);

    // Prints the prompt and reads a number. Text that is not a number is reported, the
    // rest of its line dropped and the prompt repeated; end of input throws EndOfInput,
    // a failed read InputFailed.
    double read_double(std::string_view prompt);
    int read_int(std::string_view prompt);
    // Reads a step for the grid over [start, ending], refusing (with a message, then the
    // prompt again) one that gives no finite point count or more than max_count points.
    double read_step(std::string_view prompt, double start, double ending);

    // Opens the file, lets fill write to it and closes it. fill is called also when the
    // file cannot be opened, with the failed stream, which takes nothing, so that what
    // it shows on out is shown all the same. A file that cannot be opened or written is
    // reported on err once fill is done, once per file name, and makes failed() true.
    template <class Fill>
    void write_file(const char* name, std::ios::openmode mode, Fill fill)
    {
        errno = 0;
        std::ofstream file(name, mode);
        const int open_error = errno;
        fill(file);
        if (!file.is_open()) {
            file_failed(name, open_error);
            return;
        }
        file.close();
        if (!file) file_failed(name, errno);
    }

    bool failed() const { return !failed_files_.empty(); }

private:
    template <class T>
    T read(std::string_view prompt);
    void file_failed(const char* name, int errnum);

    std::vector<std::string> failed_files_;
};

// Runs a dialogue and gives the exit status: 0, or 1 when input ended early or could not
// be read, memory ran out, a table could not be built, or a file or out could not be
// written.
int run_dialogue(Console& con, void (*dialogue)(Console&));

// A program's main: the locale, the console and the standard streams set up for the
// dialogue, which is then run.
int run_on_standard_streams(void (*dialogue)(Console&));

class TableWriter;

// One table line, composed in place and written with a single call: in a buffer of its
// own, or at the end of a table's block (TableLine(table)), where the table's put takes
// it without a copy. A line longer than its room is a fault of the program: it throws
// std::length_error.
class TableLine {
public:
    // The longest line: two fields of 20, two numbers and short texts.
    static constexpr std::size_t room = 160;

    TableLine() : first_(buf_), end_(buf_) {}
    explicit TableLine(TableWriter& table);
    TableLine(const TableLine&) = delete;  // its end points into its own room
    TableLine& operator=(const TableLine&) = delete;

    TableLine& text(std::string_view s)
    {
        make_room(s.size());
        std::memcpy(end_, s.data(), s.size());
        end_ += s.size();
        return *this;
    }
    TableLine& number(double v)
    {
        make_room(core::number_room);
        end_ = core::format_number(end_, v);
        return *this;
    }
    TableLine& index(int i)
    {
        make_room(core::number_room);
        end_ = core::format_index(end_, i);
        return *this;
    }
    // Straight to the stream's buffer.
    void write_to(std::ostream& os) const
    {
        const std::streamsize n = end_ - first_;
        if (os.rdbuf()->sputn(first_, n) != n) os.setstate(std::ios::badbit);
    }
    std::string_view view() const { return std::string_view(first_, end_ - first_); }

private:
    void make_room(std::size_t n) const
    {
        if (n > room - static_cast<std::size_t>(end_ - first_))
            throw std::length_error("table line longer than its room");
    }

    char* first_;
    char* end_;
    char buf_[room];  // unused by a line composed in a table's block
};

// The lines of a table gathered into blocks, each handed to the stream with one call: a
// table writes millions of lines, and a block costs the stream and the system far less
// than its lines one by one. The lines gathered go out at flush() and at the end.
class TableWriter {
public:
    explicit TableWriter(std::ostream& os) : os_(os) {}
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;
    ~TableWriter() { flush(); }

    // Adds a copy of the line to the table; a line composed in place at the end of this
    // table's block (put before anything else is done with the table) is taken as it is.
    void put(const TableLine& line)
    {
        const std::string_view s = line.view();
        if (s.data() != block_.data() + used_) {
            if (s.size() > block_.size() - used_) flush();
            std::memcpy(block_.data() + used_, s.data(), s.size());
        }
        used_ += s.size();
    }
    void flush()
    {
        const auto n = static_cast<std::streamsize>(used_);
        used_ = 0;
        if (n > 0 && os_ && os_.rdbuf()->sputn(block_.data(), n) != n) os_.setstate(std::ios::badbit);
    }

private:
    friend class TableLine;
    // The end of the block, with room for a line.
    char* line_room()
    {
        if (block_.size() - used_ < TableLine::room) flush();
        return block_.data() + used_;
    }

    std::ostream& os_;
    std::vector<char> block_ = std::vector<char>(1 << 16);
    std::size_t used_ = 0;
};

inline TableLine::TableLine(TableWriter& table) : first_(table.line_room()), end_(first_) {}

}  // namespace edge
