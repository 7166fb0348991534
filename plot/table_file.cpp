/*
 * Turns the bytes of table files and of the log into numbered points, strict about the numbers and
 * lenient about blanks and line ends. Lines come from LineSource, which reads a file through a
 * sliding buffer or walks bytes already in memory. TableReader takes them one value per call and
 * throws BadLine at the first line that does not fit, while read_log records such lines and goes
 * on, keeping only the last block. Departures in spacing whose numbers can still be read are
 * gathered as drift and do not stop the reading.
 */
#include "table_file.h"

#include <cerrno>
#include <cstring>

#include "platform.h"
#include "read_number.h"

namespace plot {

namespace {

const char* const any_table_line =
    "ожидалась строка таблицы: X=номер и Y=число, затем пробел "
    "(в полях по 20 знаков у первой программы, через 8 пробелов у второй)";

const char* same_layout(core::TableLayout f)
{
    return f == core::TableLayout::wide ? "ожидалась строка первой программы, как в строке 1 "
                                          "(X= и Y= в полях по 20 знаков)"
                                        : "ожидалась строка второй программы, как в строке 1 "
                                          "(X=номер, 8 пробелов, Y=число)";
}

std::string point_number(std::uint64_t i) { return "ожидался номер точки " + std::to_string(i); }

const char* const cut_short = "строка без конца строки: файл оборван";

// What a line holds besides the dialogues' layout.
const char* const blank_line = "пустая строка";
const char* const no_blank = "нет пробела после числа";
const char* const more_blanks = "лишние пробелы после числа";
const char* const no_line_end = "нет конца строки в конце файла";

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// A last line without its line end is whole only where the blank after its number
// shows that the number is.
bool whole(std::string_view line, bool cut) { return !cut || line.back() == ' '; }

// The number of a value field: the number and one blank, as the dialogues write it, or
// with no blank or more blanks and tabs after it, which `other` then names.
bool read_value(std::string_view field, double& v, const char*& other)
{
    other = nullptr;
    // The dialogues' own form is tried first, so a field that passes leaves other null and counts
    // as no drift.
    if (core::read_table_value(field, v)) return true;
    const std::size_t end = field.find_last_not_of(" \t");
    // A field of nothing but blanks stops at the npos test, before end + 1 could wrap round to 0.
    if (end == std::string_view::npos || !core::read_number(field.substr(0, end + 1), v)) return false;
    // For "3.5" end is 2 and the size 3, so no blank follows; for "3.5" and two blanks the size is
    // 5, which means extra ones.
    other = end + 1 == field.size() ? no_blank : more_blanks;
    return true;
}

std::runtime_error cannot(const char* what, const std::string& file, int error)
{
    return std::runtime_error(platform::with_user_reason(std::string(what) + " " + file, error));
}

}  // namespace

BadLine::BadLine(const std::string& file, std::size_t line, const std::string& expected)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + expected), line_(line), expected_(expected)
{
}

LineSource::LineSource(const std::filesystem::path& path, std::string file)
    : file_(std::move(file)), input_(std::make_unique<platform::InputFile>(path.string()))
{
    if (input_->error()) throw cannot("не удалось открыть", file_, input_->error());
    if (input_->kind() != platform::FileKind::regular)
        throw std::runtime_error(file_ + ": " + platform::kind_name(input_->kind()) + ", а не файл таблицы");
    // The buffer has to be longer than longest_line: fill() is called only with less than that
    // left over, so there is room to read into, and a read of no bytes would pass for the end of
    // the file.
    buffer_.resize(std::size_t(1) << 18);
}

std::string read_whole_file(const std::filesystem::path& path, const std::string& file)
{
    platform::InputFile input(path.string());
    if (input.error()) throw cannot("не удалось открыть", file, input.error());
    if (input.kind() != platform::FileKind::regular)
        throw std::runtime_error(file + ": " + platform::kind_name(input.kind()) + ", а не файл таблицы");
    std::string bytes;
    std::size_t size = 0;
    for (;;) {
        // Room for one more chunk is added before each read, which may return less than asked; the
        // unused tail is cut off after the loop.
        bytes.resize(size + (std::size_t(1) << 18));
        const long got = input.read(&bytes[size], bytes.size() - size);
        if (got < 0) throw cannot("не удалось прочитать", file, input.error());
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    bytes.resize(size);
    return bytes;
}

// With at_end_ set from the start, fill() returns before it touches input_, which is null here.
// The bytes are viewed, not copied, so they must outlive the source.
LineSource::LineSource(std::string_view bytes, std::string file) : file_(std::move(file)), bytes_(bytes), at_end_(true)
{
}

LineSource::~LineSource() = default;

// Moves what is left to the start of the buffer and reads on after it; false when
// nothing more comes.
bool LineSource::fill()
{
    if (at_end_) return false;
    const std::size_t left = bytes_.size();
    // The two ranges may overlap, hence memmove. Lines handed out earlier point into this buffer
    // and are overwritten, so a caller must be done with one before asking for the next.
    if (left > 0) std::memmove(&buffer_[0], bytes_.data(), left);
    const long got = input_->read(&buffer_[left], buffer_.size() - left);
    if (got < 0) throw cannot("не удалось прочитать", file_, input_->error());
    if (got == 0) at_end_ = true;
    bytes_ = std::string_view(buffer_.data(), left + static_cast<std::size_t>(got));
    return got > 0;
}

bool LineSource::next(std::string_view& line, bool& cut)
{
    for (;;) {
        // A line is looked for no further than its longest.
        const std::size_t end = bytes_.substr(0, longest_line).find('\n');
        if (end != std::string_view::npos) {
            line = bytes_.substr(0, end);
            // A line ended by CR LF reads the same as one ended by LF alone.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            bytes_.remove_prefix(end + 1);
            cut = false;
            ++number_;
            return true;
        }
        // number_ counts the lines already returned, so the offending one is number_ + 1.
        if (bytes_.size() >= longest_line)
            throw BadLine(file_, number_ + 1,
                          "строка длиннее " + std::to_string(longest_line) + " байт: это не файл таблицы");
        if (!fill()) break;
    }
    // A file that ends in a line end gives no extra empty line, and a cut line has at least one
    // byte, which whole() relies on when it looks at the last one.
    if (bytes_.empty()) return false;
    line = bytes_;
    bytes_ = {};
    cut = true;
    ++number_;
    return true;
}

// Returns false only at the end of the lines. Blank lines are skipped and advance the line number
// but not count_, so the point numbers still have to run on without a gap.
bool TableReader::next(double& v)
{
    std::string_view line;
    bool cut = false;
    std::size_t number = 0;
    for (;;) {
        if (!lines_.next(line, cut)) return false;
        number = lines_.number();
        if (!blank(line)) break;
        drift_.add(number, blank_line);
    }
    if (!whole(line, cut)) throw BadLine(lines_.file(), number, cut_short);
    std::optional<core::TableLineFields> fields;
    for (core::TableLayout layout : {core::TableLayout::wide, core::TableLayout::narrow}) {
        // Until a line has fitted, both layouts are tried, wide first; the one that fits is kept
        // in layout_ and is the only one accepted afterwards.
        if (fields || (layout_ && layout != *layout_)) continue;
        if ((fields = core::table_line_fields(layout, line))) layout_ = layout;
    }
    if (!fields) throw BadLine(lines_.file(), number, layout_ ? same_layout(*layout_) : any_table_line);
    std::uint64_t index = 0;
    if (!core::read_index(fields->index, index) || index != count_)
        throw BadLine(lines_.file(), number, point_number(count_));
    const char* other = nullptr;
    if (!read_value(fields->value, v, other))
        throw BadLine(lines_.file(), number, "ожидалось число после Y= и пробел в конце строки");
    // One drift per line: odd spacing after the number is reported in preference to a missing line
    // end.
    if (other || cut) drift_.add(number, other ? other : no_line_end);
    ++count_;
    return true;
}

namespace {

// The index and value of a log line; false when it is not one.
bool log_line(std::string_view line, std::uint64_t& index, double& v, const char*& other)
{
    const std::optional<core::TableLineFields> fields = core::table_line_fields(core::TableLayout::log, line);
    return fields && core::read_index(fields->index, index) && read_value(fields->value, v, other);
}

}  // namespace

LogBlock read_log(LineSource& lines, std::size_t room)
{
    constexpr std::size_t named = 10;  // damaged lines named one by one
    LogBlock block;
    Reducer points(room);
    std::vector<std::size_t> damaged;  // in the block going on: the first few
    std::size_t damaged_count = 0;
    const auto damage = [&](std::size_t number) {
        if (damaged.size() < named) damaged.push_back(number);
        ++damaged_count;
    };
    // Point number 0 begins a new run, so everything gathered so far is dropped, and the damage of
    // the old block moves to the skipped lines. With 12 damaged lines in the first block, 10 are
    // listed and skipped_count is 12.
    const auto start_block = [&](std::size_t number) {
        for (std::size_t n : damaged)
            if (block.skipped.size() < named) block.skipped.push_back(n);
        block.skipped_count += damaged_count;
        damaged.clear();
        damaged_count = 0;
        block.first_line = number;
        // The result is discarded on purpose: the call empties the reducer, so that the next
        // indexes are compared with a count from 0.
        points.take();
        block.line = ValuesLine();
        block.drift = Drift();
    };
    const auto add = [&](double v) {
        points.add(v);
        block.line.add(v);
    };
    std::string_view line;
    bool cut = false;
    while (lines.next(line, cut)) {
        const std::size_t number = lines.number();
        if (blank(line)) {
            block.drift.add(number, blank_line);
            continue;
        }
        std::uint64_t index = 0;
        double v = 0;
        const char* other = nullptr;
        if (whole(line, cut) && log_line(line, index, v, other)) {
            if (index == 0)
                start_block(number);
            else if (index != points.count()) {
                // The count does not advance here. After points 0, 1 and 2 a line numbered 4 is
                // damaged, and so is 5, until a 3 or a new 0 comes.
                damage(number);
                continue;
            }
            if (other || cut) block.drift.add(number, other ? other : no_line_end);
            add(v);
            continue;
        }
        // Recorded before the search below, so that if a new block starts on this same line the
        // damage goes to the block that ended.
        damage(number);
        // A line torn by a cut write, then the first line of the next run appended to it:
        // that line begins at the last "y(".
        const std::size_t at = line.rfind("y(");
        // At position 0 the tail would be the whole line, which has already failed. Only a tail
        // with index 0 is accepted, since any other could not begin a run.
        if (!cut && at != std::string_view::npos && at > 0 && log_line(line.substr(at), index, v, other) &&
            index == 0) {
            start_block(number);
            if (other) block.drift.add(number, other);
            add(v);
        }
    }
    // What remains in damaged belongs to the last block, or to the whole log when no line with
    // index 0 was found.
    if (!damaged.empty()) block.damaged_line = damaged.front();
    block.points = points.take();
    return block;
}

}  // namespace plot
