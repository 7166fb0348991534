#include "check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <streambuf>
#include <utility>

#include "console.h"
#include "format.h"
#include "grid.h"
#include "programs.h"
#include "read_number.h"
#include "table_layout.h"
#include "tabulate1_dialogue.h"
#include "tabulate2_dialogue.h"
#include "windows1251.h"
#include "table_text.h"

namespace check {

// The programs in the order of the list of them.
const char* program_name(Program program) { return core::programs().at(static_cast<std::size_t>(program)).name; }

const std::vector<std::string>& table_files()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const core::Program& p : core::programs())
            for (const char* name : p.files)
                if (std::find(all.begin(), all.end(), name) == all.end()) all.emplace_back(name);
        return all;
    }();
    return names;
}

double Grid::x(int i) const { return core::abscissa(i, step, start); }

namespace {

// A stream that takes everything and keeps nothing: the dialogue's console output.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The dialogue's console output, of which it keeps the line of the fitted equation: the
// one that starts with the prefix (the dialogue's text as the console encodes it).
class EquationLine : public std::streambuf {
public:
    explicit EquationLine(std::string prefix) : prefix_(std::move(prefix)) {}
    // The line's text after the prefix, once its line end has come.
    const std::optional<std::string>& rest() const { return rest_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    // Of each line only its start is looked at, and only while it may be the prefix.
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const char* const end = s + n;
        while (s < end) {
            const char* eol = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
            const char* stop = eol ? eol : end;
            if (matching_) {
                // The prefix's length first, the rest only of the line that has it.
                const std::size_t want = line_.size() < prefix_.size() ? prefix_.size() - line_.size()
                                                                       : room - std::min(room, line_.size());
                line_.append(s, std::min<std::size_t>(static_cast<std::size_t>(stop - s), want));
                const std::size_t k = std::min(line_.size(), prefix_.size());
                matching_ = line_.compare(0, k, prefix_, 0, k) == 0;
                if (matching_ && line_.size() == prefix_.size() && stop - s > static_cast<std::ptrdiff_t>(want))
                    line_.append(s + want, std::min<std::size_t>(static_cast<std::size_t>(stop - s) - want, room - prefix_.size()));
            }
            if (!eol) break;
            if (matching_ && line_.size() >= prefix_.size()) rest_ = line_.substr(prefix_.size());
            line_.clear();
            matching_ = true;
            s = eol + 1;
        }
        return n;
    }

private:
    static constexpr std::size_t room = 256;  // of a line kept: the equation's are short
    std::string prefix_, line_;
    bool matching_ = true;
    std::optional<std::string> rest_;
};

// The answer taken to each question: the questions in the order first asked, each
// answered by the last number read at its prompt (a refused number is asked again at
// the same prompt).
std::vector<double> answers_taken(const std::vector<std::pair<std::string, double>>& read)
{
    std::vector<std::string> prompts;
    std::vector<double> answers;
    for (const auto& [prompt, value] : read) {
        const auto at = std::find(prompts.begin(), prompts.end(), prompt);
        if (at == prompts.end()) {
            prompts.push_back(prompt);
            answers.push_back(value);
        } else {
            answers[static_cast<std::size_t>(at - prompts.begin())] = value;
        }
    }
    return answers;
}

}  // namespace

namespace {

// The run, its files given room for the sizes foreseen (those of the files checked).
// Where compared is given, each file named there is compared with those bytes as it is
// written and, where it agrees to the end, not kept: its name goes into same.
Run recompute(Program program, std::string_view answers, const std::map<std::string, std::size_t>* sizes,
              const std::map<std::string, std::string_view>* compared = nullptr,
              std::set<std::string>* same = nullptr)
{
    std::istringstream in{std::string(answers)};
    Discard discard;
    const std::string prefix = "Апроксимация: ";
    EquationLine shown(edge::to_cp1251(prefix));  // the console's encoding of its texts
    std::ostream out(&shown), err(&discard);
    edge::Console con(in, out, err, core::max_points());
    Run run;
    run.program = program;
    std::vector<std::pair<std::string, double>> read;
    con.memory_files = &run.files;
    con.memory_file_sizes = sizes;
    con.memory_files_compared = compared;
    con.memory_files_same = same;
    con.numbers_read = &read;
    run.status = edge::run_dialogue(
        con, program == Program::tabulate1 ? tabulate1::dialogue : tabulate2::dialogue);
    run.answers = answers_taken(read);
    if (shown.rest()) run.equation = prefix + *shown.rest();

    // Every table starts at the interval's start; its step is the one it was written on.
    const std::vector<double>& a = run.answers;
    if (a.size() < 3) return run;
    for (const auto& [name, bytes] : run.files) {
        double step = a[2];
        if (program == Program::tabulate2 && (name == core::fit2_file || name == core::log_file))
            step = a[4];
        run.grids[name] = Grid{a[0], step, line_count(same && same->count(name) ? compared->at(name) : bytes)};
    }
    return run;
}

}  // namespace

Run recompute(Program program, std::string_view answers) { return recompute(program, answers, nullptr); }

std::string number_text(double v)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // The fewest significant digits that read back as v. printf writes the digits
    // right, but its decimal point is the locale's: whatever is not a digit, a sign or
    // the exponent's letter is taken for it.
    char buf[40];
    std::string digits;
    int exponent = 0;
    for (int precision = 0; precision <= 16; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        std::string text;
        digits.clear();
        const char* p = buf;
        if (*p == '-') text += *p++;
        for (; *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9') digits += *p;
        exponent = std::atoi(p + 1);
        double back = 0;
        text += digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += "e" + std::to_string(exponent);
        if (core::read_number(text, back) && back == v) break;
    }
    // As a plain decimal where that is not longer than a few zeros: 0.001, 1500000.
    std::string text = v < 0 ? "-" : "";
    const int n = static_cast<int>(digits.size());
    if (exponent >= -5 && exponent < 17) {
        if (exponent < 0) {
            text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= n) {
            text += digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
        } else {
            text += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                    digits.substr(static_cast<std::size_t>(exponent + 1));
        }
        return text;
    }
    text += digits.substr(0, 1);
    if (n > 1) text += "." + digits.substr(1);
    return text + "e" + std::to_string(exponent);
}

std::string answers_text(const std::vector<double>& answers)
{
    std::string text;
    for (const double a : answers) {
        if (!text.empty()) text += ' ';
        text += number_text(a);
    }
    return text;
}

namespace {

enum class Agreement { equal, last_digit, differs };

// How two printed values agree: the same number, one unit of the sixth significant digit
// of the smaller apart (as a value computed in double prints beside the extended one's:
// 0.0269999 for 0.027), or not.
Agreement agreement(std::string_view written, std::string_view expected)
{
    double w = 0, e = 0;
    if (!core::read_number(written, w) || !core::read_number(expected, e)) return Agreement::differs;
    if (w == e || (std::isnan(w) && std::isnan(e))) return Agreement::equal;
    if (!std::isfinite(w) || !std::isfinite(e)) return Agreement::differs;
    double smaller = std::min(std::fabs(w), std::fabs(e));
    if (smaller == 0) smaller = std::max(std::fabs(w), std::fabs(e));
    const double unit = std::pow(10.0, std::floor(std::log10(smaller)) - 5);
    return std::fabs(w - e) <= unit * 1.000001 ? Agreement::last_digit : Agreement::differs;
}

// The part of a file present that the run writes: the log's last block (its earlier
// blocks are earlier runs'), every other file whole; first_line, the lines before it.
std::string_view runs_part(const std::string& name, core::TableLayout layout, std::string_view written,
                           int& first_line)
{
    first_line = 0;
    if (name != core::log_file) return written;
    unsigned changes = 0;
    const std::vector<TableLine> lines = table_lines(written, changes);
    if (lines.empty()) return written;
    const TableLine& first = lines[last_block(layout, lines)];
    first_line = first.number - 1;
    return written.substr(first.at);
}

FileCheck compare(const std::string& name, core::TableLayout layout, std::string_view whole,
                  const std::string& expected)
{
    FileCheck c;
    c.name = name;
    unsigned changes = 0;
    int first_line = 0;
    std::string_view written = runs_part(name, layout, whole, first_line);
    if (written == expected) {
        c.lines_written = c.lines_expected = line_count(expected);
        return c;
    }
    unsigned expected_changes = 0;
    const std::vector<TableLine> file = table_lines(written, changes, first_line);
    const std::vector<TableLine> run = table_lines(expected, expected_changes);
    c.lines_written = static_cast<int>(file.size());
    c.lines_expected = static_cast<int>(run.size());
    const std::size_t common = std::min(file.size(), run.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (file[i].text == run[i].text) continue;
        const auto w = point_of(layout, file[i].text), e = point_of(layout, run[i].text);
        Agreement a = Agreement::differs;
        if (w && e && w->index == e->index) a = agreement(w->value, e->value);
        if (a == Agreement::equal) {
            changes |= number_form;
        } else if (a == Agreement::last_digit) {
            ++c.last_digit_lines;
        } else {
            if (c.differing_lines++ == 0) {
                c.line = file[i].number;
                c.written = w && e && w->index == e->index ? w->value : std::string(file[i].text);
                c.expected = w && e && w->index == e->index ? e->value : std::string(run[i].text);
            }
        }
    }
    if (file.size() != run.size()) {
        if (c.differing_lines == 0) {
            if (file.size() > run.size()) {
                c.line = file[common].number;
                c.written = std::string(file[common].text);
            } else {
                c.line = file.empty() ? 1 : file.back().number + 1;
                c.expected = std::string(run[common].text);
            }
        }
        c.verdict = Verdict::other_run;
    } else if (c.differing_lines >= 2 && 2 * c.differing_lines > c.lines_expected) {
        c.verdict = Verdict::other_run;
    } else if (c.differing_lines > 0) {
        c.verdict = Verdict::differs;
    } else if (c.last_digit_lines > 0) {
        c.verdict = Verdict::last_digit;
    } else {
        c.verdict = Verdict::layout;
    }
    c.layout_changes = changes;
    return c;
}

}  // namespace

FileViews views_of(const Files& files)
{
    FileViews views;
    for (const auto& [name, bytes] : files) views.emplace(name, bytes);
    return views;
}

std::optional<Program> program_of(const Files& present) { return program_of_views(views_of(present)); }

std::optional<Program> program_of_views(const FileViews& present)
{
    if (const auto f1 = present.find(core::f1_file); f1 != present.end()) {
        // Its first line that is not blank tells the layout.
        unsigned changes = 0;
        std::vector<TableLine> lines;
        for (std::size_t at = 0; lines.empty() && at < f1->second.size();) {
            const std::size_t end = std::min(f1->second.find('\n', at), f1->second.size());
            lines = table_lines(std::string_view(f1->second).substr(at, end - at), changes);
            at = end + 1;
        }
        if (!lines.empty()) {
            if (point_of(core::TableLayout::wide, lines[0].text)) return Program::tabulate1;
            if (point_of(core::TableLayout::narrow, lines[0].text)) return Program::tabulate2;
        }
    }
    if (present.count(core::fit2_file) || present.count(core::log_file)) return Program::tabulate2;
    for (const core::Operation op : {core::Operation::sum, core::Operation::difference,
                                     core::Operation::product, core::Operation::quotient})
        if (present.count(core::fit_file(op))) return Program::tabulate1;
    return std::nullopt;
}

Report check_files(Program program, std::string_view answers, const Files& present)
{
    return check_file_views(program, answers, views_of(present));
}

Report check_files(std::optional<Program> program, const Files& present)
{
    return check_file_views(program, views_of(present));
}

Report check_file_views(Program program, std::string_view answers, const FileViews& present)
{
    Report report;
    report.program = program;
    // A table as long as the file's, a little longer (a last line end added), without copies.
    // The run's files are compared with the files present as they are written: only
    // those that differ are kept.
    std::map<std::string, std::size_t> sizes;
    std::map<std::string, std::string_view> compared;
    for (const auto& [name, bytes] : present) {
        if (name != core::log_file) sizes[name] = bytes.size() + 64;
        int first_line = 0;
        compared[name] = runs_part(name, layout_of(program, name), bytes, first_line);
    }
    std::set<std::string> same;
    report.run = recompute(program, answers, &sizes, &compared, &same);
    report.answers = answers_text(report.run.answers);
    for (const std::string& name : same) report.run.files.erase(name);
    for (const std::string& name : table_files()) {
        const auto written = present.find(name);
        const auto expected = report.run.files.find(name);
        if (written == present.end() && expected == report.run.files.end()) continue;
        FileCheck c;
        c.name = name;
        if (same.count(name)) {
            const auto grid = report.run.grids.find(name);
            c.lines_written = c.lines_expected =
                grid != report.run.grids.end() ? grid->second.count : line_count(compared.at(name));
        } else if (expected == report.run.files.end()) {
            c.verdict = Verdict::not_of_run;
        } else if (written == present.end()) {
            c.verdict = Verdict::missing;
            c.lines_expected = line_count(expected->second);
        } else {
            c = compare(name, layout_of(program, name), written->second, expected->second);
        }
        report.files.push_back(std::move(c));
    }
    return report;
}

Report check_file_views(std::optional<Program> program, const FileViews& present)
{
    if (!program) program = program_of_views(present);
    if (!program) {
        Report report;
        report.failure = "по файлам не понять, какая программа их записала";
        return report;
    }
    const Inference inferred = infer_answers_of_views(*program, present);
    if (!inferred.answers) {
        Report report;
        report.program = *program;
        report.failure = inferred.failure;
        return report;
    }
    Report report = check_file_views(*program, *inferred.answers, present);
    report.inferred = true;
    return report;
}

bool passes(const Report& report, bool exact)
{
    if (!report.failure.empty()) return false;
    for (const FileCheck& c : report.files) {
        switch (c.verdict) {
        case Verdict::same:
        case Verdict::not_of_run: break;
        case Verdict::layout:
        case Verdict::last_digit:
            if (exact) return false;
            break;
        case Verdict::differs:
        case Verdict::other_run:
        case Verdict::missing: return false;
        }
    }
    return true;
}

const char* verdict_text(Verdict verdict)
{
    switch (verdict) {
    case Verdict::same: return "совпадает";
    case Verdict::layout: return "те же числа, другая разметка";
    case Verdict::last_digit: return "до единицы последнего знака";
    case Verdict::differs: return "отличается";
    case Verdict::other_run: return "от другого запуска";
    case Verdict::missing: return "нет файла";
    case Verdict::not_of_run: return "не из этого запуска";
    }
    return "";
}

namespace {

std::string layout_text(unsigned changes)
{
    static const std::pair<unsigned, const char*> texts[] = {
        {blanks, "пробелы в концах строк"},
        {crlf, "концы строк CR LF"},
        {blank_lines, "пустые строки"},
        {last_line_end, "без конца последней строки"},
        {number_form, "запись чисел"},
    };
    std::string text;
    for (const auto& [change, words] : texts) {
        if (!(changes & change)) continue;
        if (!text.empty()) text += ", ";
        text += words;
    }
    return text;
}

std::string shown(const std::string& text) { return text.empty() ? "конец файла" : text; }

}  // namespace

std::string describe(const FileCheck& c)
{
    switch (c.verdict) {
    case Verdict::same:
    case Verdict::missing: return c.name + ": " + verdict_text(c.verdict);
    case Verdict::layout: {
        const std::string what = layout_text(c.layout_changes);
        return c.name + ": " + verdict_text(c.verdict) + (what.empty() ? "" : " (" + what + ")");
    }
    case Verdict::last_digit:
        return c.name + ": " + verdict_text(c.verdict) + " (строк: " + std::to_string(c.last_digit_lines) + ")";
    case Verdict::differs:
        return c.name + ", строка " + std::to_string(c.line) + ": записано " + shown(c.written) +
               ", по ответам " + shown(c.expected) +
               (c.differing_lines > 1 ? " (всего строк с отличиями: " + std::to_string(c.differing_lines) + ")" : "");
    case Verdict::other_run:
        if (c.lines_written != c.lines_expected)
            return c.name + ": " + verdict_text(c.verdict) + ": строк " + std::to_string(c.lines_written) +
                   ", по ответам " + std::to_string(c.lines_expected);
        return c.name + ": " + verdict_text(c.verdict) + ": строк с отличиями " + std::to_string(c.differing_lines) +
               " из " + std::to_string(c.lines_expected) + ", первая — строка " + std::to_string(c.line) +
               ": записано " + shown(c.written) + ", по ответам " + shown(c.expected);
    case Verdict::not_of_run:
        return c.name + ": " + verdict_text(c.verdict) + " (по ответам его нет), не проверен";
    }
    return c.name;
}

std::string describe_answers(const Report& report)
{
    return std::string(report.inferred ? "ответы по файлам: " : "ответы: ") + report.answers;
}

}  // namespace check
