// Feeds arbitrary bytes to the plotter's reading as the table files of one directory,
// and checks the run it reads against the files read whole, in another way.
//
// The input: byte 0 picks the reduction's room (32 << (b % 8) points, so that short
// tables are reduced too); bytes 1 and 2 say which of the nine files exist (bit k of
// b1 | b2 << 8, all when the input is shorter); bytes 3 to 5 give each file a write
// time 0 to 3 seconds after a fixed moment (two bits each); the rest is the files'
// bytes, in the order of `names`, separated by NUL bytes.
//
// Checked, aborting with the check's name when one fails:
// - read_run ends in NoTables exactly when no file exists, in BadLine only at a line
//   where the file, read whole, is not a table (or too long a log line), never for the
//   first program's fit files, which are left out, and in nothing else;
// - the log's last block, the first damaged line in it and the damaged lines before it
//   are those the log read whole gives;
// - each series drawn is its file's table (or the log's last block): its length and
//   count of non-finite values; the points kept are points of it, in order, no more than
//   the room allows, all of them when it fits the room (of a run of non-finite values
//   its first); for finite values, the M4 points
//   of columns of whole buckets are those of the whole table;
// - the program, the tables drawn and left out, and the operation are those the files'
//   layouts, lengths and contents give (F1 ∘ F2, the least-squares lines, the log's
//   first value), read whole; and the same whatever the files' times: the run is read
//   again with the times turned round.
//
// And, from a hash of the input: a small run of either dialogue, recomputed in memory
// (check.h), one value of one of its table files changed: the check names exactly that
// file and line and no other, and the plotter leaves out exactly that table.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "least_squares.h"
#include "m4.h"
#include "operation.h"
#include "plot_tables.h"
#include "read_number.h"
#include "run_files.h"
#include "table_file.h"
#include "table_layout.h"

namespace fs = std::filesystem;

namespace {

const char* const names[] = {"F1.txt",           "F2.txt",          "f3.txt",
                             "SUM.txt",          "residual.txt",    "multiplication.txt",
                             "division.txt",     "aprocsimation.txt", "interpol.txt"};
constexpr int file_count = 9;

[[noreturn]] void fail(const char* check)
{
    std::fprintf(stderr, "check failed: %s\n", check);
    std::abort();
}

void require(bool ok, const char* what)
{
    if (!ok) fail(what);
}

fs::path scratch;

void enter_scratch_directory()
{
    char dir[] = "/tmp/tabulate-plot-fuzz-XXXXXX";
    if (!mkdtemp(dir)) abort();
    scratch = dir;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    });
}

bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; }

// A table read whole: its values, its layout, or the line where it is not a table.
struct Whole {
    std::vector<double> values;
    std::optional<core::TableLayout> layout;
    std::size_t bad_line = 0;
};

Whole whole_table(const std::string& bytes)
{
    Whole w;
    try {
        const plot_tables::Table t = plot_tables::parse_table(bytes, "t");
        w.values = t.values;
        w.layout = t.layout;
    } catch (const plot::BadLine& e) {
        const char* line = std::strchr(e.what(), ':') + 1;
        w.bad_line = std::strtoul(line, nullptr, 10);
    }
    return w;
}

// The log's last block read whole: the lines, then the blocks from the front.
struct WholeLog {
    std::vector<double> last;
    bool whole = true;
    std::size_t damaged_line = 0;  // the first of the last block
    std::size_t too_long = 0;  // the first line longer than a table line may be
    std::vector<std::size_t> skipped;
};

// A log line, its number followed by no blank, one or more (blanks and tabs).
bool log_line(std::string_view line, std::uint64_t& index, double& v)
{
    const auto fields = core::table_line_fields(core::TableLayout::log, line);
    if (!fields || !core::read_index(fields->index, index)) return false;
    std::string_view number = fields->value;
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t')) number.remove_suffix(1);
    return !number.empty() && core::read_number(number, v);
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

WholeLog whole_log(const std::string& bytes)
{
    WholeLog log;
    std::vector<std::string_view> lines;
    std::vector<bool> ended;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t end = bytes.find('\n', pos);
        const std::size_t stop = end == std::string::npos ? bytes.size() : end;
        if (stop - pos + 1 > plot::longest_line && !log.too_long) log.too_long = lines.size() + 1;
        std::string_view line(bytes.data() + pos, stop - pos);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        ended.push_back(end != std::string::npos);
        pos = stop + 1;
    }
    std::vector<std::size_t> damaged;  // of the block going on
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (blank(lines[k])) continue;
        std::uint64_t index = 0;
        double v = 0;
        // A last line without its line end is read where its number ends in a blank.
        const bool read = (ended[k] || lines[k].back() == ' ') && log_line(lines[k], index, v);
        const std::size_t at = lines[k].rfind("y(");
        const bool torn = !read && ended[k] && at != std::string_view::npos && at > 0 &&
                          log_line(lines[k].substr(at), index, v) && index == 0;
        if (!read) damaged.push_back(k + 1);
        if ((read || torn) && index == 0) {
            log.skipped.insert(log.skipped.end(), damaged.begin(), damaged.end());
            damaged.clear();
            log.last.clear();
        } else if (read && index != log.last.size()) {
            damaged.push_back(k + 1);
            continue;
        }
        if (read || torn) log.last.push_back(v);
    }
    log.whole = damaged.empty();
    if (!damaged.empty()) log.damaged_line = damaged.front();
    return log;
}

// The kept points of a series are points of values, within the room; for finite values
// M4 finds the same points among them as among all at columns of whole buckets.
void check_series(const plot::Series& s, const std::vector<double>& values, std::size_t room)
{
    require(s.count == values.size(), "a series has its table's length");
    require(s.non_finite == static_cast<std::uint64_t>(std::count_if(values.begin(), values.end(),
                                                                   [](double v) { return !std::isfinite(v); })),
          "a series counts its non-finite values");
    require(s.index.size() == s.values.size(), "each point kept has an index and a value");
    require(s.index.size() <= std::max<std::size_t>(room, 32) + 14, "no more points kept than the room");
    if (values.size() <= room) {
        // Every finite point, and the first of each run of non-finite ones.
        std::size_t breaks = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
            breaks += !std::isfinite(values[i]) && (i == 0 || std::isfinite(values[i - 1]));
        require(s.index.size() == values.size() - s.non_finite + breaks, "a table that fits the room is kept whole");
    }
    for (std::size_t k = 0; k < s.index.size(); ++k) {
        require(s.index[k] < values.size() && (k == 0 || s.index[k - 1] < s.index[k]), "points kept in order");
        require(same(s.values[k], values[s.index[k]]), "a point kept has its table's value");
    }
    if (values.empty() || s.non_finite > 0) return;
    require(s.index.front() == 0 && s.index.back() == values.size() - 1, "the first and last points are kept");
    for (std::uint64_t width = s.bucket; width <= 8 * s.bucket; width *= 2) {
        const int columns = static_cast<int>(std::min<std::uint64_t>((values.size() + width - 1) / width, 1 << 20));
        const double x_max = static_cast<double>(width) * columns;
        const std::vector<std::size_t> all = plot_tables::m4(values, 0, 1, 0, x_max, columns);
        const std::vector<std::size_t> of_kept = plot::m4(s.index, s.values, 0, 1, 0, x_max, columns);
        require(all.size() == of_kept.size(), "as many M4 points among the kept as among all");
        for (std::size_t k = 0; k < all.size(); ++k)
            require(all[k] == s.index[of_kept[k]], "the same M4 points among the kept as among all");
    }
}

std::optional<core::Operation> operation_of_fit(const std::string& name)
{
    for (core::Operation op : core::operations)
        if (name == core::fit_file(op)) return op;
    return std::nullopt;
}

// A run of answers picked by `h`, one value of its files changed at a line picked by it.
void check_one_value_changed(std::uint64_t h)
{
    const auto pick = [&h](std::uint64_t n) {
        const std::uint64_t k = h % n;
        h /= n;
        return k;
    };
    const double starts[] = {-2, -1, -0.5, 0, 0.5, 1}, steps[] = {0.1, 0.25, 0.5, 1},
                 interpolation_steps[] = {0.05, 0.1, 0.3, 0.5, 2};
    const check::Program program = pick(2) ? check::Program::tabulate2 : check::Program::tabulate1;
    const double start = starts[pick(6)], step = steps[pick(4)];
    const double end = start + step * static_cast<double>(pick(20));
    std::vector<double> answers = {start, end, step};
    if (program == check::Program::tabulate1) answers.push_back(step * static_cast<double>(1 + pick(3)));
    answers.push_back(static_cast<double>(1 + pick(4)));
    if (program == check::Program::tabulate2) answers.push_back(interpolation_steps[pick(5)]);
    const std::string typed = check::answers_text(answers);
    check::Files files = check::recompute(program, typed).files;
    // The file and the line: one of the files' lines, all counted.
    std::vector<std::pair<std::string, int>> lines;
    for (const auto& [name, bytes] : files)
        for (int n = 1; n <= static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')); ++n)
            lines.emplace_back(name, n);
    if (lines.empty()) return;
    const std::pair<std::string, int> chosen = lines[pick(lines.size())];
    const std::string name = chosen.first;
    const int line = chosen.second;
    std::string& bytes = files[name];
    std::size_t at = 0;
    for (int n = 1; n < line; ++n) at = bytes.find('\n', at) + 1;
    const std::size_t end_of_line = bytes.find('\n', at);
    const std::size_t value = bytes.rfind('=', end_of_line) + 1;  // the value, then " \n"
    const std::string old_value = bytes.substr(value, end_of_line - 1 - value);
    bytes.replace(value, old_value.size(), old_value == "123456" ? "654321" : "123456");

    const check::Report report = check::check_files(program, typed, files);
    require(report.failure.empty(), "a recomputed run is checked");
    for (const check::FileCheck& c : report.files) {
        if (c.name != name) {
            require(c.verdict == check::Verdict::same, "the files not changed match the recomputation");
            continue;
        }
        require(c.verdict == check::Verdict::differs, "the changed file differs");
        require(c.line == line, "the changed line is named");
    }
    const plot::Run run = plot::checked_run("", files, report);
    require(run.differs && run.left_out.size() == 1 && run.left_out[0].file == name,
          "the plotter leaves out the changed table and no other");
    const std::string named = name + ", строка " + std::to_string(line) + ": записано ";
    require(std::count_if(run.remarks.begin(), run.remarks.end(),
                        [&](const std::string& r) { return r.rfind(named, 0) == 0; }) == 1,
          "the plotter names the changed line once");
    require(std::none_of(run.remarks.begin(), run.remarks.end(),
                       [&](const std::string& r) { return r.rfind(name, 0) != 0; }),
          "the plotter says nothing of the other files");
}

// One input's files, as written into the scratch directory and as read whole.
struct Files {
    std::size_t room = 32;
    std::map<std::string, std::string> bytes;
    std::map<std::string, int> second;  // each file's write time after `moment`
    std::map<std::string, Whole> whole;  // every file but the log
    fs::file_time_type moment;

    bool has(const std::string& name) const { return bytes.count(name) > 0; }
    // An absent table reads as an empty one.
    const Whole& table(const std::string& name) const
    {
        static const Whole none;
        const auto it = whole.find(name);
        return it == whole.end() ? none : it->second;
    }
};

// The files the input describes, written with their times.
Files write_files(const std::uint8_t* data, std::size_t size)
{
    for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
    Files f;
    f.room = std::size_t(32) << (size > 0 ? data[0] % 8 : 0);
    const unsigned present = size > 2 ? data[1] | data[2] << 8 : 0x1ff;
    const unsigned times = size > 5 ? data[3] | data[4] << 8 | data[5] << 16 : 0;
    const std::string_view rest =
        size > 6 ? std::string_view(reinterpret_cast<const char*>(data) + 6, size - 6) : std::string_view();
    std::size_t pos = 0;
    f.moment = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int k = 0; k < file_count; ++k) {
        const std::size_t end = std::min(rest.find('\0', pos), rest.size());
        const std::string text(pos < rest.size() ? rest.substr(pos, end - pos) : std::string_view());
        pos = end + 1;
        if (!(present >> k & 1)) continue;
        f.bytes[names[k]] = text;
        f.second[names[k]] = times >> (2 * k) & 3;
        std::ofstream(scratch / names[k], std::ios::binary) << text;
        fs::last_write_time(scratch / names[k], f.moment + std::chrono::seconds(f.second[names[k]]));
    }
    for (const auto& [name, text] : f.bytes)
        if (name != core::log_file) f.whole[name] = whole_table(text);
    return f;
}

// The log on its own: its last block, the damage in it and the lines skipped before.
void check_log_alone(const Files& f)
{
    if (!f.has(core::log_file)) return;
    const std::string& bytes = f.bytes.at(core::log_file);
    const WholeLog log = whole_log(bytes);
    try {
        const plot::LogBlock block = plot_tables::parse_log(bytes, "interpol.txt", f.room);
        require(!log.too_long, "a log line too long is refused");
        require(block.damaged_line == log.damaged_line, "the first damaged line of the last block is named");
        require(block.skipped_count == log.skipped.size(), "the damaged lines before the last block are counted");
        require(std::equal(block.skipped.begin(), block.skipped.end(), log.skipped.begin()) &&
                  block.skipped.size() == std::min<std::size_t>(10, log.skipped.size()),
              "the first ten damaged lines before the last block are named");
        check_series(plot::Series{block.points, core::log_file}, log.last, f.room);
    } catch (const plot::BadLine& e) {
        const char* line = std::strchr(e.what(), ':') + 1;
        require(log.too_long == std::strtoul(line, nullptr, 10), "BadLine in the log only for a line too long");
    }
}

// The run read from the scratch directory; none where it is refused, and rightly.
std::optional<plot::Run> read_or_refused(const Files& f)
{
    try {
        plot::Run run = plot::read_run(scratch, f.room);
        require(!f.bytes.empty(), "a run read from no file");
        return run;
    } catch (const plot::NoTables&) {
        require(f.bytes.empty(), "NoTables only without any table file");
    } catch (const plot::BadLine& e) {
        // "DIR/NAME:LINE: ..."
        const std::string m = e.what();
        const std::size_t name_at = scratch.string().size() + 1;
        const std::size_t colon = m.find(':', name_at);
        require(m.compare(0, name_at, scratch.string() + "/") == 0 && colon != std::string::npos,
              "BadLine names a file of the directory");
        const std::string name = m.substr(name_at, colon - name_at);
        const std::size_t line = std::strtoul(m.c_str() + colon + 1, nullptr, 10);
        require(f.has(name), "BadLine names a file that exists");
        require(!operation_of_fit(name), "a fit file with a malformed line is left out, not refused");
        if (name == core::log_file)
            require(whole_log(f.bytes.at(name)).too_long == line, "BadLine in the log only for a line too long");
        else
            require(f.table(name).bad_line == line, "BadLine at the line where the table read whole fails");
    }
    return std::nullopt;
}

// The times decide nothing: the same run with the times turned round.
void check_times_turned_round(const Files& f, const plot::Run& run)
{
    for (const auto& [name, at] : f.second)
        fs::last_write_time(scratch / name, f.moment + std::chrono::seconds(3 - at));
    const plot::Run again = plot::read_run(scratch, f.room);
    const auto drawn_files = [](const plot::Run& r) {
        std::string s;
        for (const std::optional<plot::Series>* t : {&r.f1, &r.f2, &r.f3, &r.fit, &r.resampled})
            s += (*t ? (*t)->file : "-") + " ";
        for (const plot::LeftOut& t : r.left_out) s += t.file + ":" + t.why + " ";
        return s;
    };
    require(drawn_files(again) == drawn_files(run) && again.operation == run.operation && again.remarks == run.remarks,
          "the files' times change nothing");
}

// The program: that of the first of F1, F2, f3 with a layout, else the files say.
plot::Program expected_program(const Files& f)
{
    for (const char* name : {core::f1_file, core::f2_file, core::f3_file})
        if (f.has(name) && f.table(name).layout)
            return *f.table(name).layout == core::TableLayout::wide ? plot::Program::first : plot::Program::second;
    const bool has_fit = f.has("SUM.txt") || f.has("residual.txt") || f.has("multiplication.txt") || f.has("division.txt");
    const bool has_second = f.has(core::log_file) || f.has(core::fit2_file);
    return has_second && !has_fit ? plot::Program::second : plot::Program::first;
}

// Whether the least-squares line of values is fit, by the check read whole.
bool fitted_line(const std::vector<double>& values, const std::vector<double>& fit)
{
    plot::ValuesLine line;
    for (double v : values) line.add(v);
    plot::FitCheck c(line);
    for (double v : fit) c.add(v);
    return c.fits();
}

// The run read, checked table by table against the files read whole.
struct RunCheck {
    const Files& f;
    const plot::Run& run;

    bool left_out(const std::string& name) const
    {
        return std::any_of(run.left_out.begin(), run.left_out.end(),
                           [&](const plot::LeftOut& t) { return t.file == name; });
    }
    bool layout_ok(const std::string& name) const
    {
        const Whole& w = f.table(name);
        return !w.layout || (*w.layout == core::TableLayout::wide) == (run.program == plot::Program::first);
    }
    void table(const std::optional<plot::Series>& s, const std::string& name, bool drawn) const
    {
        if (!f.has(name)) {
            require(!s, "no series without its file");
            return;
        }
        require(drawn == s.has_value(), "a table of this run is drawn, another left out");
        require(drawn != left_out(name), "a table left out is noted");
        if (s) {
            require(s->file == name, "a series names its file");
            check_series(*s, f.table(name).values, f.room);
        }
    }
};

// Which of F1, F2 and f3 are drawn, and the operation inferred from them.
struct MainTables {
    bool f1 = false, f2 = false, f3 = false;
    std::optional<core::Operation> inferred;
};

// F1 in this program's layout; F2 and f3 as long as it; f3 checked against F2, and
// F1 ∘ F2 for some operation.
MainTables check_main_tables(const RunCheck& c)
{
    const std::vector<double>& f1 = c.f.table(core::f1_file).values;
    const std::vector<double>& f2 = c.f.table(core::f2_file).values;
    const std::vector<double>& f3 = c.f.table(core::f3_file).values;
    MainTables m;
    m.f1 = c.f.has(core::f1_file) && c.layout_ok(core::f1_file);
    m.f2 = c.f.has(core::f2_file) && c.layout_ok(core::f2_file) && (!m.f1 || f2.size() == f1.size());
    plot::OperationInference inference;
    if (m.f1 && m.f2)
        for (std::size_t i = 0; i < std::min({f1.size(), f2.size(), f3.size()}); ++i) inference.add(f1[i], f2[i], f3[i]);
    m.f3 = c.f.has(core::f3_file) && c.layout_ok(core::f3_file) && (!m.f1 || f3.size() == f1.size()) &&
           (!c.f.has(core::f2_file) || m.f2) && (!(m.f1 && m.f2) || inference.any());
    c.table(c.run.f1, core::f1_file, m.f1);
    c.table(c.run.f2, core::f2_file, m.f2);
    c.table(c.run.f3, core::f3_file, m.f3);
    m.inferred = m.f3 && m.f1 && m.f2 ? plot_tables::infer_operation(f1, f2, f3) : std::nullopt;
    return m;
}

// The first program's fit files: those that pass, and the one of them drawn.
void check_first_program(const RunCheck& c, const MainTables& m)
{
    const Files& f = c.f;
    const plot::Run& run = c.run;
    require(!run.resampled, "no resampled points in the first program's run");
    const std::vector<double>& f3 = f.table(core::f3_file).values;
    const std::size_t length = m.f1 ? f.table(core::f1_file).values.size() : f3.size();
    std::vector<core::Operation> passing;
    for (core::Operation op : core::operations) {
        const std::string name = core::fit_file(op);
        if (!f.has(name)) continue;
        const Whole& w = f.table(name);
        const bool ok = w.bad_line == 0 && c.layout_ok(name) && (!(m.f1 || m.f3) || w.values.size() == length) &&
                        (!f.has(core::f3_file) || m.f3) && (!m.f3 || fitted_line(f3, w.values));
        if (ok) passing.push_back(op);
        require(ok || c.left_out(name), "a fit file that fails a check is left out");
    }
    if (passing.empty() || (passing.size() > 1 && !m.f3)) {
        require(!run.fit, "no fit drawn where none passes or nothing tells them apart");
        require(run.operation == m.inferred, "without a fit file the operation is inferred");
        return;
    }
    require(run.fit.has_value(), "a fit file that passes is drawn");
    const std::optional<core::Operation> op = operation_of_fit(run.fit->file);
    require(op && std::find(passing.begin(), passing.end(), *op) != passing.end(), "the fit drawn passes");
    if (m.inferred && std::find(passing.begin(), passing.end(), *m.inferred) != passing.end())
        require(op == m.inferred, "the fit of f3's operation is drawn");
    c.table(run.fit, run.fit->file, true);
    require(m.inferred ? run.operation == m.inferred : !run.operation || run.operation == op,
          "the operation is f3's, else the fit file's");
}

// The second program's log block and its fitted table.
void check_second_program(const RunCheck& c, const MainTables& m)
{
    const Files& f = c.f;
    const plot::Run& run = c.run;
    const std::vector<double>& f3 = f.table(core::f3_file).values;
    require(run.operation == m.inferred, "the second program's operation is inferred");
    const WholeLog log = f.has(core::log_file) ? whole_log(f.bytes.at(core::log_file)) : WholeLog{};
    require(!log.too_long, "a log line too long is refused");
    // The block: whole, checked against f3, starting at its first value.
    const bool block_ok = log.whole && (!f.has(core::f3_file) || m.f3) &&
                          (!m.f3 || log.last.empty() || same(log.last[0], f3.empty() ? NAN : f3[0]));
    const Whole& fit = f.table(core::fit2_file);
    const bool same_length = fit.values.size() == log.last.size();
    const bool fit_drawn = f.has(core::fit2_file) && c.layout_ok(core::fit2_file) &&
                           (!f.has(core::log_file) || (block_ok && (!same_length || fitted_line(log.last, fit.values))));
    c.table(run.fit, core::fit2_file, fit_drawn);
    if (!f.has(core::log_file)) {
        require(!run.resampled, "no resampled points without the log");
        return;
    }
    const bool drawn = block_ok && f.has(core::fit2_file) && !(c.layout_ok(core::fit2_file) && !same_length);
    require(drawn == run.resampled.has_value(), "the log's last block is drawn when whole and of this run");
    if (run.resampled) check_series(*run.resampled, log.last, f.room);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (scratch.empty()) enter_scratch_directory();
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
    check_one_value_changed(hash);

    const Files files = write_files(data, size);
    check_log_alone(files);
    const std::optional<plot::Run> run = read_or_refused(files);
    if (!run) return 0;
    check_times_turned_round(files, *run);
    require(run->program == expected_program(files), "the program of F1's layout");
    const RunCheck check{files, *run};
    const MainTables main = check_main_tables(check);
    if (run->program == plot::Program::first)
        check_first_program(check, main);
    else
        check_second_program(check, main);
    return 0;
}
