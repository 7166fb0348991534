/*
 * Builds the JSON texts for the browser page by joining strings. picture_json gets the panels of a
 * run and has panel_json write each as an object, while the coordinates go as plain doubles into
 * data, one vector per panel, which the object refers to by its index. Strings from the run pass
 * through json_string and doubles through json_number, so quotes, control characters and
 * non-finite values do not break the syntax. The other functions give the check's verdicts, a
 * failure, the values of table lines and a stretch of abscissas.
 */
#include "picture_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "format.h"
#include "panels.h"
#include "table_layout.h"

namespace plot {

namespace {

// An axis's range, in its own units, the power of ten its labels carry, and its labelled
// ticks: at every multiple of its interval within the range, with tabulate-plot's labels.
std::string axis_json(const Axis& a)
{
    std::string ticks;
    // The ticks are counted in whole multiples of the interval, so rounding does not build up from
    // one to the next: a range of 0.3 to 2.2 with an interval of 0.5 gives k from 1 to 4, that is
    // 0.5, 1, 1.5 and 2.
    const double first = std::ceil(a.low / a.tick), last = std::floor(a.high / a.tick);
    for (double k = first; k <= last && k - first < 100; ++k) {
        const double at = k * a.tick;
        ticks += std::string(ticks.empty() ? "" : ",") + "{\"at\":" + json_number(at) +
                 ",\"label\":" + json_string(a.label(at)) + "}";
    }
    return "{\"range\":[" + json_number(a.low) + "," + json_number(a.high) +
           "],\"power\":" + json_string(a.power()) + ",\"ticks\":[" + ticks + "]}";
}

// "#1f77b4"
std::string hex(Rgb c)
{
    // Exactly "#", six digits and the ending null; a component above 255 would not fit.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// One set of axes: its axes, and the points of its curves that change a picture
// `columns` pixels wide, in the axes' units, appended to data.
std::string panel_json(const Panel& p, int columns, std::vector<std::vector<double>>& data)
{
    const Axis& x = p.x;
    const Axis& y = p.y;
    // Every point that changes the picture of any curve; the curves share the panel's grid.
    const Grid grid = p.curves.empty() ? Grid{} : p.curves.front().grid;
    std::vector<std::uint64_t> drawn;
    // drawn_points returns positions among the points a series keeps, and two series may keep
    // different ones; index turns them into point numbers, which the curves have in common.
    for (const Curve& c : p.curves)
        for (std::size_t k : drawn_points(c, x, columns)) drawn.push_back(c.series->index[k]);
    // unique drops only neighbouring duplicates, so the sort must precede it; it also puts the
    // points in the order of the grid.
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    std::vector<double> numbers;
    // One block of x, then one block per curve, all of the same length: 3 points and 2 curves give
    // 9 numbers, x at 0 to 2, the first curve at 3 to 5 and the second at 6 to 8.
    numbers.reserve(drawn.size() * (p.curves.size() + 1));
    for (std::uint64_t i : drawn) numbers.push_back(x.scaled(abscissa(grid, i)));
    for (const Curve& c : p.curves)
        for (std::uint64_t i : drawn) {
            // A point may have been chosen for another curve: this one then gets a value between
            // its kept neighbours, or nan past its own end.
            const double v = i < c.series->count ? value_at(*c.series, i) : NAN;
            numbers.push_back(std::isfinite(v) ? y.scaled(v) : NAN);
        }

    // The label is exactly "x" only when the grid is known and the axis has no offset; otherwise
    // "grid" is null.
    std::string j = "{\"title\":" + json_string(p.title) + ",\"x_label\":" + json_string(p.x_label) +
                    ",\"y_label\":\"y\",\"grid\":" +
                    (p.x_label == "x" ? "{\"start\":" + json_number(grid.start) + ",\"step\":" + json_number(grid.step) + "}"
                                      : std::string("null")) +
                    ",\"x\":" + axis_json(x) + ",\"y\":" + axis_json(y) +
                    ",\"points\":" + std::to_string(drawn.size()) + ",\"data\":" + std::to_string(data.size()) +
                    ",\"curves\":[";
    for (std::size_t k = 0; k < p.curves.size(); ++k) {
        const Curve& c = p.curves[k];
        // With 1200 columns a curve of markers has them drawn up to 300 points, and is a band
        // beyond that; for a line both flags are false.
        const Mark mark = mark_of(c, columns);
        j += std::string(k ? "," : "") + "{\"file\":" + json_string(c.series->file) +
             ",\"label\":" + json_string(c.label) + ",\"colour\":" + json_string(hex(rgb(c.colour))) +
             ",\"markers\":" + (mark == Mark::markers ? "true" : "false") +
             ",\"band\":" + (mark == Mark::band ? "true" : "false") +
             ",\"note\":" + json_string(note_of(*c.series)) +
             ",\"equation\":" + json_string(c.equation) + ",\"whole\":" +
             (c.series->index.size() == c.series->count && drawn.size() >= c.series->count ? "true" : "false") + "}";
    }
    j += "],\"left_out\":[";
    for (std::size_t k = 0; k < p.left_out.size(); ++k)
        j += std::string(k ? "," : "") + "{\"file\":" + json_string(p.left_out[k].file) +
             ",\"why\":" + json_string(p.left_out[k].why) + "}";
    j += "],\"notes\":[";
    const std::vector<Note> all = notes(p);
    for (std::size_t k = 0; k < all.size(); ++k)
        j += std::string(k ? "," : "") + "{\"head\":" + json_string(all[k].head) +
             ",\"text\":" + json_string(all[k].text) + "}";
    // Must stay after the text above, which took data.size() as the index these numbers are about
    // to get.
    data.push_back(std::move(numbers));
    return j + "]}";
}

const char* verdict_key(check::Verdict v)
{
    switch (v) {
    case check::Verdict::same: return "same";
    case check::Verdict::layout: return "layout";
    case check::Verdict::last_digit: return "last_digit";
    case check::Verdict::differs: return "differs";
    case check::Verdict::other_run: return "other_run";
    case check::Verdict::missing: return "missing";
    case check::Verdict::not_of_run: return "not_of_run";
    }
    return "differs";
}

// The remarks of a checked run that its verdicts, shown beside the picture, do not say.
std::vector<std::string> beside_verdicts(const std::vector<std::string>& remarks, const check::Report& r)
{
    std::vector<std::string> left;
    for (const std::string& remark : remarks) {
        bool said = false;
        // rfind from position 0 tests for a prefix, so a remark that opens with a file's verdict
        // is dropped even if it goes on after it.
        for (const check::FileCheck& f : r.files)
            said = said || remark.rfind(check::describe(f), 0) == 0 || remark == "нет файла " + f.name;
        if (!said) left.push_back(remark);
    }
    return left;
}

}  // namespace

std::string json_string(const std::string& s)
{
    std::string j = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            j += '\\';
            j += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            j += esc;
        } else
            j += c;
    }
    return j + "\"";
}

std::string json_number(double v)
{
    // JSON has no nan or infinity. For the rest, 17 significant digits are enough to read back the
    // same double.
    if (!std::isfinite(v)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The binary search needs index in ascending order, with values parallel to it. A point that was
// not kept is interpolated in a straight line: with points 0 and 4 kept at values 1 and 3, point 1
// gives t = 1/4 and 1.5. Before the first kept point and after the last there is nothing to lean
// on, so the result is nan.
double value_at(const Series& s, std::uint64_t i)
{
    const auto at = std::lower_bound(s.index.begin(), s.index.end(), i);
    const std::size_t k = static_cast<std::size_t>(at - s.index.begin());
    if (at != s.index.end() && *at == i) return s.values[k];
    if (k == 0 || at == s.index.end()) return NAN;
    const double a = s.values[k - 1], b = s.values[k];
    // A gap next to a nan or an infinity stays a gap.
    if (!std::isfinite(a) || !std::isfinite(b)) return NAN;
    const double t = static_cast<double>(i - s.index[k - 1]) / static_cast<double>(s.index[k] - s.index[k - 1]);
    return a + (b - a) * t;
}

std::string picture_json(const Run& run, std::optional<Grid> grid, std::optional<Grid> interpolation, int columns,
                         const check::Report* report, std::vector<std::vector<double>>& data)
{
    // Cleared before panels can throw BadRange, so a refused run leaves no numbers of an earlier
    // picture behind.
    data.clear();
    std::vector<std::string> remarks = run.remarks;
    if (run.recomputed) {
        // The x of every table are the recomputed run's.
        if (report) remarks = beside_verdicts(remarks, *report);
        // Has to look at the caller's grids before the run's own replace them below.
        if (grid || interpolation)
            remarks.push_back("x — по ответам запуска: поля начала и шагов не нужны и не использованы");
        grid = run.grid;
        interpolation = run.interpolation;
    }
    // The numbers a refused axis names, as the page's fields call them.
    const auto name = [](const std::optional<Grid>& g, bool resampled) {
        return g ? "начало " + core::format_number(g->start) + (resampled ? ", шаг интерполяции " : ", шаг ") +
                       core::format_number(g->step)
                 : std::string("номера точек");
    };
    std::string panels_text;
    // The panels are all built before the first is written, and their order gives the order of
    // data.
    for (const Panel& p : panels(run, grid, interpolation, name))
        panels_text += (panels_text.empty() ? "" : ",") + panel_json(p, columns, data);
    std::string remarks_text;
    for (const std::string& r : remarks) remarks_text += (remarks_text.empty() ? "" : ",") + json_string(r);
    return std::string("{\"ok\":true,\"program\":") + (run.program == Program::first ? "1" : "2") +
           ",\"remarks\":[" + remarks_text + "],\"panels\":[" + panels_text + "]" +
           (report ? ",\"check\":" + check_json(*report) : "") + "}";
}

std::string check_json(const check::Report& r)
{
    // A failed check has no line of answers: "answers_line" is then empty and the text opens with
    // the failure. The files, if any, are listed in both cases.
    const std::string head = r.failure.empty() ? check::describe_answers(r) : "";
    std::string text = r.failure.empty() ? head : "файлы не проверены по ответам: " + r.failure;
    std::string files;
    for (const check::FileCheck& f : r.files) {
        const std::string line = check::describe(f);
        text += "\n" + line;
        files += std::string(files.empty() ? "" : ",") + "{\"file\":" + json_string(f.name) + ",\"verdict\":\"" +
                 verdict_key(f.verdict) + "\",\"text\":" + json_string(line) + "}";
    }
    std::string taken;
    for (const double a : r.run.answers) taken += (taken.empty() ? "" : ",") + json_number(a);
    return "{\"answers\":" + json_string(r.answers) + ",\"taken\":[" + taken + "],\"inferred\":" +
           (r.inferred ? "true" : "false") +
           ",\"answers_line\":" + json_string(head) + ",\"failure\":" + json_string(r.failure) + ",\"files\":[" +
           files + "],\"text\":" + json_string(text + "\n") + "}";
}

// The report is optional, so that a picture that cannot be drawn can still come with the verdicts
// on its files.
std::string failure_json(const std::string& message, const check::Report* report)
{
    return "{\"ok\":false,\"message\":" + json_string(message) +
           (report ? ",\"check\":" + check_json(*report) : "") + "}";
}

// One entry per line, null where no layout fits, so an entry's position is its line's number from
// 0.
std::string table_values_json(std::string_view lines)
{
    std::string j = "[";
    std::string_view rest = lines;
    // first lets an empty text through once, as a single empty line. A newline at the very end
    // adds no entry: "a\nb\n" has two.
    for (bool first = true; !rest.empty() || first; first = false) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::optional<core::TableLineFields> fields;
        // The layouts are tried in this order and the first that accepts the line wins.
        for (const core::TableLayout l : {core::TableLayout::wide, core::TableLayout::narrow, core::TableLayout::log})
            if (!fields) fields = core::table_line_fields(l, line);
        std::string_view value = fields ? fields->value : std::string_view();
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        j += std::string(first ? "" : ",") + (fields ? json_string(std::string(value)) : "null");
    }
    return j + "]";
}

// The abscissas are strings, not numbers, so that the page gets the digits format_number prints. A
// count of 0 gives "[]".
std::string abscissas_json(const Grid& grid, std::uint64_t first, int count)
{
    std::string j = "[";
    for (int k = 0; k < count; ++k)
        j += std::string(k ? "," : "") + json_string(core::format_number(abscissa(grid, first + k)));
    return j + "]";
}

}  // namespace plot
