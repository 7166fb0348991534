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

std::runtime_error cannot(const char* what, const std::string& file, int error)
{
    return std::runtime_error(platform::with_user_reason(std::string(what) + " " + file, error));
}

}  // namespace

BadLine::BadLine(const std::string& file, std::size_t line, const std::string& expected)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + expected)
{
}

LineSource::LineSource(const std::filesystem::path& path, std::string file)
    : file_(std::move(file)), input_(std::make_unique<platform::InputFile>(path.string()))
{
    if (input_->error()) throw cannot("не удалось открыть", file_, input_->error());
    if (input_->kind() != platform::FileKind::regular)
        throw std::runtime_error(file_ + ": " + platform::kind_name(input_->kind()) + ", а не файл таблицы");
    buffer_.resize(std::size_t(1) << 18);
}

LineSource::LineSource(std::string_view bytes, std::string file) : file_(std::move(file)), bytes_(bytes), at_end_(true)
{
}

LineSource::~LineSource() = default;

// Moves what is left to the start of the buffer and reads on after it; false when
// nothing more comes.
bool LineSource::fill()
{
    if (at_end_) return false;
    const std::size_t kept = bytes_.size();
    if (kept > 0) std::memmove(&buffer_[0], bytes_.data(), kept);
    const long got = input_->read(&buffer_[kept], buffer_.size() - kept);
    if (got < 0) throw cannot("не удалось прочитать", file_, input_->error());
    if (got == 0) at_end_ = true;
    bytes_ = std::string_view(buffer_.data(), kept + static_cast<std::size_t>(got));
    return got > 0;
}

bool LineSource::next(std::string_view& line, bool& cut)
{
    for (;;) {
        // A line is looked for no further than its longest.
        const std::size_t end = bytes_.substr(0, longest_line).find('\n');
        if (end != std::string_view::npos) {
            line = bytes_.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            bytes_.remove_prefix(end + 1);
            cut = false;
            ++number_;
            return true;
        }
        if (bytes_.size() >= longest_line)
            throw BadLine(file_, number_ + 1,
                          "строка длиннее " + std::to_string(longest_line) + " байт: это не файл таблицы");
        if (!fill()) break;
    }
    if (bytes_.empty()) return false;
    line = bytes_;
    bytes_ = {};
    cut = true;
    ++number_;
    return true;
}

bool TableReader::next(double& v)
{
    std::string_view line;
    bool cut = false;
    if (!lines_.next(line, cut)) return false;
    const std::size_t number = lines_.number();
    if (cut) throw BadLine(lines_.file(), number, cut_short);
    std::optional<core::TableLineFields> fields;
    for (core::TableLayout layout : {core::TableLayout::wide, core::TableLayout::narrow}) {
        if (fields || (layout_ && layout != *layout_)) continue;
        if ((fields = core::table_line_fields(layout, line))) layout_ = layout;
    }
    if (!fields) throw BadLine(lines_.file(), number, layout_ ? same_layout(*layout_) : any_table_line);
    std::uint64_t index = 0;
    if (!core::read_index(fields->index, index) || index != count_)
        throw BadLine(lines_.file(), number, point_number(count_));
    if (!core::read_table_value(fields->value, v))
        throw BadLine(lines_.file(), number, "ожидалось число после Y= и пробел в конце строки");
    ++count_;
    return true;
}

namespace {

// The index and value of a log line; false when it is not one.
bool log_line(std::string_view line, std::uint64_t& index, double& v)
{
    const std::optional<core::TableLineFields> fields = core::table_line_fields(core::TableLayout::log, line);
    return fields && core::read_index(fields->index, index) && core::read_table_value(fields->value, v);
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
    const auto start_block = [&](std::size_t number) {
        for (std::size_t n : damaged)
            if (block.skipped.size() < named) block.skipped.push_back(n);
        block.skipped_count += damaged_count;
        damaged.clear();
        damaged_count = 0;
        block.first_line = number;
        points.take();
        block.line = ValuesLine();
    };
    const auto add = [&](double v) {
        points.add(v);
        block.line.add(v);
    };
    std::string_view line;
    bool cut = false;
    while (lines.next(line, cut)) {
        const std::size_t number = lines.number();
        std::uint64_t index = 0;
        double v = 0;
        if (!cut && log_line(line, index, v)) {
            if (index == 0)
                start_block(number);
            else if (index != points.count()) {
                damage(number);
                continue;
            }
            add(v);
            continue;
        }
        damage(number);
        // A line torn by a cut write, then the first line of the next run appended to it:
        // that line begins at the last "y(".
        const std::size_t at = line.rfind("y(");
        if (!cut && at != std::string_view::npos && at > 0 && log_line(line.substr(at), index, v) && index == 0) {
            start_block(number);
            add(v);
        }
    }
    if (!damaged.empty()) block.damaged_line = damaged.front();
    block.points = points.take();
    return block;
}

}  // namespace plot
