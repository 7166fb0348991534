#pragma once
// Table lines composed in place and written in blocks: a table writes millions of lines,
// and a block costs the stream and the system far less than its lines one by one.

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "format.h"
#include "table_layout.h"

namespace edge {

class BlockText;

// Throws the std::length_error of a line longer than its room. Out of line, so that the
// check of a line's room stays small enough to be inlined into the table loops: where
// the throw itself was inlined, the composition of a console line was left a call, which
// the WebAssembly build makes through JavaScript (a call that may throw goes through a
// trampoline of emscripten's exception handling).
[[noreturn]] void throw_line_too_long();

// One table line, composed in place and written with a single call: in a buffer of its
// own, or at the end of a block's text (TableLine(text)), where the text's put takes it
// without a copy. A line longer than its room is a fault of the program: it throws
// std::length_error.
class TableLine {
public:
    // The longest line: two fields of 20, two numbers and short texts.
    static constexpr std::size_t room = 160;
    static_assert(room >= core::table_line_room);

    TableLine() : first_(buf_), end_(buf_) {}
    explicit TableLine(BlockText& text);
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
    // A number or an index formatted before, for several lines.
    TableLine& formatted(const core::FormattedNumber& f)
    {
        make_room(core::number_room);
        end_ = core::put_formatted(end_, f);
        return *this;
    }
    // The line of point i with value v in a table file's layout, its line end included.
    TableLine& point(core::TableLayout layout, int i, double v)
    {
        make_room(core::table_line_room);
        end_ = core::compose_table_line(layout, end_, i, v);
        return *this;
    }
    TableLine& point(core::TableLayout layout, const core::FormattedNumber& i,
                     const core::FormattedNumber& v)
    {
        make_room(core::table_line_room);
        end_ = core::compose_table_line(layout, end_, i, v);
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
        if (n > room - static_cast<std::size_t>(end_ - first_)) throw_line_too_long();
    }

    char* first_;
    char* end_;
    char buf_[room];  // unused by a line composed in a block's text
};

// One text of a block of a table's lines (see write_in_blocks), its lines composed in
// place at its end: TableLine(text), then put.
class BlockText {
public:
    static constexpr int lines = 8192;  // the most a block holds

    // The line composed at the end of this text (TableLine(*this)) taken into it.
    void put(const TableLine& line) { size_ = static_cast<std::size_t>(line.view().end() - data_.get()); }
    std::string_view view() const { return std::string_view(data_.get(), size_); }
    void clear() { size_ = 0; }

private:
    friend class TableLine;
    // The end of the text, with room for a line; the room of all the lines is taken
    // when the first is composed, and only what they fill is touched.
    char* line_room()
    {
        if (!data_) data_.reset(new char[lines * TableLine::room]);
        return data_.get() + size_;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

inline TableLine::TableLine(BlockText& text) : first_(text.line_room()), end_(first_) {}

// A block of a table's lines: as shown, and as written to a file (either may be unused).
struct Block {
    BlockText shown, written;
};

// Composes the lines [first, last) of a table into a block; called from any thread.
using ComposeBlock = std::function<void(int first, int last, Block& block)>;
// Hands a block to its streams; called from the calling thread, the blocks in order.
using WriteBlock = std::function<void(const Block& block)>;

// The lines [0, count) of a table composed in blocks of BlockText::lines, each handed
// to write in order. Where the platform has threads, spare cores compose the blocks
// ahead while this thread writes those before them: formatting the numbers costs about
// as much as the system's writing, and the two then overlap. A few blocks are ahead at
// most, so that a table's memory does not grow with its length. An exception thrown
// by compose or write is thrown here, once no block is being composed.
void write_in_blocks(int count, const ComposeBlock& compose, const WriteBlock& write);
// The same with the given number of threads composing beside this one (none: this
// thread composes each block, then writes it).
void write_in_blocks(int count, const ComposeBlock& compose, const WriteBlock& write, int workers);

// Hands the text to the stream's buffer with one call; a stream that failed takes
// nothing more.
inline void put(std::ostream& os, std::string_view text)
{
    const auto n = static_cast<std::streamsize>(text.size());
    if (n > 0 && os && os.rdbuf()->sputn(text.data(), n) != n) os.setstate(std::ios::badbit);
}

// A block's lines logged, then shown: the written text handed to the log and flushed
// before the shown one goes out, so that a run killed at any moment has logged every
// line it has shown. A block costs the system a write to each stream, where its lines
// one by one would cost two each.
void put_logged(const Block& block, std::ostream& log, std::ostream& shown);

}  // namespace edge
