// The page's picture of a run: the plotter's reading of the tables (read_run), the
// check of the files by the run's answers (check.h: the run recomputed with the
// dialogues' own code, a verdict per file), the panels of its picture (panels.h: series,
// names, colours, axes, notes) and its reduction of long tables (m4), compiled to
// WebAssembly and called from the page's plotting worker; the page draws what this lays
// out.
//
// tabulate_read reads the bytes of a run's table files and keeps them;
// tabulate_picture checks the files kept by the answers given (or inferred from them)
// and lays out the run, for a width, as often as asked: the x of the tables are the
// recomputed run's, or, where there are no answers, the fields'. It gives a JSON text;
// the numbers go in arrays of doubles, one per panel: its x values, then each curve's y
// at those x (NaN where the curve has no finite point, which breaks its line).

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "format.h"
#include "m4.h"
#include "options.h"
#include "panels.h"
#include "table_layout.h"
#include "run_files.h"
#include "table_layout.h"

namespace {

using plot::Grid;
using plot::Series;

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
    if (!std::isfinite(v)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The series' value at point i, of the points it kept as it was read (run_files.h): the
// kept one, else on the line between the kept points around it; NaN in a break.
double value_at(const Series& s, std::uint64_t i)
{
    const auto at = std::lower_bound(s.index.begin(), s.index.end(), i);
    const std::size_t k = static_cast<std::size_t>(at - s.index.begin());
    if (at != s.index.end() && *at == i) return s.values[k];
    if (k == 0 || at == s.index.end()) return NAN;
    const double a = s.values[k - 1], b = s.values[k];
    if (!std::isfinite(a) || !std::isfinite(b)) return NAN;
    const double t = static_cast<double>(i - s.index[k - 1]) / static_cast<double>(s.index[k] - s.index[k - 1]);
    return a + (b - a) * t;
}

std::vector<std::vector<double>> panel_data;

// An axis's range, in its own units, and its labelled ticks: at every multiple of its
// interval within the range, with tabulate-plot's labels.
std::string axis_json(const plot::Axis& a)
{
    std::string ticks;
    const double first = std::ceil(a.low / a.tick), last = std::floor(a.high / a.tick);
    for (double k = first; k <= last && k - first < 100; ++k) {
        const double at = k * a.tick;
        ticks += std::string(ticks.empty() ? "" : ",") + "{\"at\":" + json_number(at) +
                 ",\"label\":" + json_string(a.label(at)) + "}";
    }
    return "{\"range\":[" + json_number(a.low) + "," + json_number(a.high) +
           "],\"exponent\":" + std::to_string(a.exponent) + ",\"ticks\":[" + ticks + "]}";
}

// "#1f77b4"
std::string hex(plot::Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

// One set of axes: its axes, and the points of its curves that change a picture
// `columns` pixels wide, in the axes' units.
std::string panel_json(const plot::Panel& p, int columns)
{
    const plot::Axis& x = p.x;
    const plot::Axis& y = p.y;
    // Every point that changes the picture of any curve; the curves share the panel's grid.
    const Grid grid = p.curves.empty() ? Grid{} : p.curves.front().grid;
    std::vector<std::uint64_t> kept;
    for (const plot::Curve& c : p.curves) {
        const Series& s = *c.series;
        for (std::size_t k : plot::m4(s.index, s.values, x.scaled(grid.start), x.scaled_width(grid.step), x.low, x.high,
                                      columns))
            kept.push_back(s.index[k]);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    std::vector<double> data;
    data.reserve(kept.size() * (p.curves.size() + 1));
    for (std::uint64_t i : kept) data.push_back(x.scaled(plot::abscissa(grid, i)));
    for (const plot::Curve& c : p.curves)
        for (std::uint64_t i : kept) {
            const double v = i < c.series->count ? value_at(*c.series, i) : NAN;
            data.push_back(std::isfinite(v) ? y.scaled(v) : NAN);
        }

    std::string j = "{\"title\":" + json_string(p.title) + ",\"x_label\":" + json_string(p.x_label) +
                    ",\"y_label\":\"y\",\"grid\":" +
                    (p.x_label == "x" ? "{\"start\":" + json_number(grid.start) + ",\"step\":" + json_number(grid.step) + "}"
                                      : std::string("null")) +
                    ",\"x\":" + axis_json(x) + ",\"y\":" + axis_json(y) +
                    ",\"points\":" + std::to_string(kept.size()) + ",\"data\":" + std::to_string(panel_data.size()) +
                    ",\"curves\":[";
    for (std::size_t k = 0; k < p.curves.size(); ++k) {
        const plot::Curve& c = p.curves[k];
        const plot::Mark mark = plot::mark_of(c, columns);
        j += std::string(k ? "," : "") + "{\"file\":" + json_string(c.series->file) +
             ",\"label\":" + json_string(c.label) + ",\"colour\":" + json_string(hex(plot::rgb(c.colour))) +
             ",\"markers\":" + (mark == plot::Mark::markers ? "true" : "false") +
             ",\"band\":" + (mark == plot::Mark::band ? "true" : "false") +
             ",\"note\":" + json_string(plot::note_of(*c.series)) +
             ",\"equation\":" + json_string(c.equation) + ",\"whole\":" +
             (c.series->index.size() == c.series->count && kept.size() >= c.series->count ? "true" : "false") + "}";
    }
    j += "],\"left_out\":[";
    for (std::size_t k = 0; k < p.left_out.size(); ++k)
        j += std::string(k ? "," : "") + "{\"file\":" + json_string(p.left_out[k].file) +
             ",\"why\":" + json_string(p.left_out[k].why) + "}";
    j += "],\"notes\":[";
    const std::vector<plot::Note> notes = plot::notes(p);
    for (std::size_t k = 0; k < notes.size(); ++k)
        j += std::string(k ? "," : "") + "{\"head\":" + json_string(notes[k].head) +
             ",\"text\":" + json_string(notes[k].text) + "}";
    panel_data.push_back(std::move(data));
    return j + "]}";
}

// The bytes of the table files read last, for the check by recomputing the run; and the
// run by its tables' own checks, read only where the check cannot be made, or why it
// could not be read.
check::Files kept_files;
enum class Kept { nothing, files, too_large } kept = Kept::nothing;
std::optional<plot::Run> kept_run;
bool run_read = false;
std::string kept_failure = "файлы запуска не прочитаны";

// The run by its tables' own checks, of the files in the working directory: those lent
// for the read, and the bytes kept that are not there (given ahead, or all of them once
// the files lent are given back), put there for the while.
const std::optional<plot::Run>& plain_run()
{
    if (run_read) return kept_run;
    run_read = true;
    std::vector<std::string> put;
    for (const auto& [name, bytes] : kept_files)
        if (!std::ifstream(name).good()) {
            std::ofstream(name, std::ios::binary) << bytes;
            put.push_back(name);
        }
    try {
        kept_run = plot::read_run("");
    } catch (const std::exception& e) {
        kept_failure = e.what();
    }
    for (const std::string& name : put) std::remove(name.c_str());
    return kept_run;
}

// The table files kept for the check take at most so much of the module's memory (the
// files themselves are lent to it as well, and the recomputed run holds as much again).
constexpr std::uint64_t check_room = 256u << 20;

// Table files given ahead of the read, while the run writes the next: their bytes copied
// in by the worker, kept for the read that names them.
check::Files ahead_files;

std::uint64_t total_size(const check::Files& files)
{
    std::uint64_t n = 0;
    for (const auto& f : files) n += f.second.size();
    return n;
}

// The check of the files kept, by the program and the answers it was made with, and the
// run as the check has it (checked_run), where the files were checked.
struct KeptCheck {
    int program;
    std::string answers;
    check::Report report;
    std::optional<plot::Run> run;
};
std::optional<KeptCheck> kept_check;

// program: 1, 2, or 0 for the files' own; answers: as typed, blank for those inferred.
const KeptCheck& checked(int program, const std::string& answers)
{
    if (kept_check && kept_check->program == program && kept_check->answers == answers) return *kept_check;
    std::optional<check::Program> of;
    if (program != 0) of = program == 1 ? check::Program::tabulate1 : check::Program::tabulate2;
    const bool blank = answers.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!of) of = check::program_of(kept_files);
    KeptCheck k{program, answers, {}, std::nullopt};
    if (kept == Kept::too_large)
        k.report.failure = "таблицы больше " + std::to_string(check_room >> 20) + " МБ, их не проверить на странице";
    else if (!of)
        k.report.failure = "по файлам не понять, какая программа их записала";
    else if (blank)
        k.report = check::check_files(of, kept_files);
    else
        k.report = check::check_files(*of, answers, kept_files);
    if (k.report.failure.empty()) {
        k.run = plot::checked_run("", kept_files, k.report);
        k.report.run.files.clear();  // the recomputed bytes, as large as the files
    }
    kept_check = std::move(k);
    return *kept_check;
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

// The report as the page shows it and offers it to download: the answers' line (or why
// the files were not checked), then a line per file in the check's words; and the
// numbers the dialogue took from the answers.
std::string check_json(const check::Report& r)
{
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

// The remarks of a checked run that its verdicts, shown beside the picture, do not say.
std::vector<std::string> beside_verdicts(const std::vector<std::string>& remarks, const check::Report& r)
{
    std::vector<std::string> kept;
    for (const std::string& remark : remarks) {
        bool said = false;
        for (const check::FileCheck& f : r.files)
            said = said || remark.rfind(check::describe(f), 0) == 0 || remark == "нет файла " + f.name;
        if (!said) kept.push_back(remark);
    }
    return kept;
}

std::string failure_json(const std::string& message, const check::Report* report = nullptr)
{
    return "{\"ok\":false,\"message\":" + json_string(message) +
           (report ? ",\"check\":" + check_json(*report) : "") + "}";
}

std::string picture(int columns, std::optional<Grid> tables_grid, std::optional<Grid> interpolation_grid, int program,
                    const std::string& answers)
{
    panel_data.clear();
    const bool any = kept == Kept::too_large || (kept == Kept::files && !kept_files.empty());
    const KeptCheck* check = any ? &checked(program, answers) : nullptr;
    const check::Report* report = check ? &check->report : nullptr;
    plot::Run run;
    if (check && check->run) {
        // The x of every table are the recomputed run's.
        run = *check->run;
        run.remarks = beside_verdicts(run.remarks, *report);
        if (tables_grid || interpolation_grid)
            run.remarks.push_back("x — по ответам запуска: поля начала и шагов не нужны и не использованы");
        tables_grid = run.grid;
        interpolation_grid = run.interpolation;
    } else if (plain_run()) {
        run = *kept_run;
    } else {
        return failure_json(kept_failure, report);
    }
    // The numbers a refused axis names, as the page's fields call them.
    const auto name = [](const std::optional<Grid>& g, bool resampled) {
        return g ? "начало " + core::format_number(g->start) + (resampled ? ", шаг интерполяции " : ", шаг ") +
                       core::format_number(g->step)
                 : std::string("номера точек");
    };
    std::string panels;
    for (const plot::Panel& p : plot::panels(run, tables_grid, interpolation_grid, name))
        panels += (panels.empty() ? "" : ",") + panel_json(p, columns);
    std::string remarks;
    for (const std::string& r : run.remarks) remarks += (remarks.empty() ? "" : ",") + json_string(r);
    return std::string("{\"ok\":true,\"program\":") + (run.program == plot::Program::first ? "1" : "2") +
           ",\"remarks\":[" + remarks + "],\"panels\":[" + panels + "]" +
           (report ? ",\"check\":" + check_json(*report) : "") + "}";
}

std::string result;

}  // namespace

extern "C" {

// Room for the bytes of a table file given ahead of the read (the worker copies them in),
// in place of one given before under that name; null where the files given ahead would
// pass what the check keeps.
EMSCRIPTEN_KEEPALIVE char* tabulate_ahead(const char* name, double size)
{
    ahead_files.erase(name);
    if (!(size >= 0) || total_size(ahead_files) + size > check_room) return nullptr;
    std::string& bytes = ahead_files[name];
    bytes.resize(static_cast<std::size_t>(size));
    return bytes.data();
}

// Reads the table files in the working directory (lent for the while: the plotter's
// messages name them alone) and those given ahead that `ahead` names (separated by
// '/'; the others given ahead are dropped), and keeps their bytes, in place of those
// kept before (the run read by their own checks only where the check needs it):
// {"ok":true}, or ok false with the reason.
EMSCRIPTEN_KEEPALIVE const char* tabulate_read(const char* ahead)
{
    kept_run.reset();
    run_read = false;
    kept_check.reset();
    kept_files.clear();
    kept = Kept::nothing;
    panel_data.clear();
    for (std::string_view names(ahead); !names.empty();) {
        const std::size_t end = std::min(names.find('/'), names.size());
        const auto f = ahead_files.find(std::string(names.substr(0, end)));
        if (f != ahead_files.end()) kept_files.insert(ahead_files.extract(f));
        names.remove_prefix(std::min(end + 1, names.size()));
    }
    ahead_files.clear();
    try {
        const std::uint64_t given = total_size(kept_files);
        kept = given <= check_room && plot::read_table_files("", kept_files, check_room - given) ? Kept::files
                                                                                                  : Kept::too_large;
    } catch (const std::exception& e) {
        kept_failure = e.what();
        run_read = true;
        result = failure_json(kept_failure);
        return result.c_str();
    }
    // Tables too large to keep are read now, while they are lent.
    if (kept == Kept::too_large) {
        plain_run();
        kept_files.clear();
    }
    result = "{\"ok\":true}";
    return result.c_str();
}

// The picture of the run kept, for panels `columns` pixels wide, with the check of its
// files by the answers (as typed; blank: inferred from the files) of the program (1, 2;
// 0: the one the files tell). x is the recomputed run's; where there are no answers,
// i·step + start where has_grid (the second program's resampled table:
// i·interpolation_step + start where has_interpolation), else the index i.
EMSCRIPTEN_KEEPALIVE const char* tabulate_picture(int columns, int has_grid, double start, double step,
                                                  int has_interpolation, double interpolation_step, int program,
                                                  const char* answers)
{
    std::optional<Grid> grid, interpolation;
    if (has_grid) grid = Grid{start, step};
    if (has_interpolation) interpolation = Grid{start, interpolation_step};
    try {
        result = picture(columns, grid, interpolation, program, answers);
    } catch (const std::exception& e) {
        result = failure_json(e.what());
    }
    return result.c_str();
}

// A field of the page's picture read by the plotter's rule for --start (step 0) and its
// steps: {"ok":true,"value":v} or {"ok":false,"message":the plotter's words}.
EMSCRIPTEN_KEEPALIVE const char* tabulate_grid_value(const char* text, int step)
{
    double v = 0;
    const std::optional<std::string> fault = plot::grid_value(text, step != 0, v);
    result = fault ? "{\"ok\":false,\"message\":" + json_string(*fault) + "}"
                   : "{\"ok\":true,\"value\":" + json_number(v) + "}";
    return result.c_str();
}

// The values of table lines (one a line, in any of the tables' layouts) as the files
// print them: a JSON array of texts, null for a line of no layout.
EMSCRIPTEN_KEEPALIVE const char* tabulate_table_values(const char* lines)
{
    result = "[";
    std::string_view rest(lines);
    for (bool first = true; !rest.empty() || first; first = false) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::optional<core::TableLineFields> fields;
        for (const core::TableLayout l : {core::TableLayout::wide, core::TableLayout::narrow, core::TableLayout::log})
            if (!fields) fields = core::table_line_fields(l, line);
        std::string_view value = fields ? fields->value : std::string_view();
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        result += std::string(first ? "" : ",") + (fields ? json_string(std::string(value)) : "null");
    }
    result += "]";
    return result.c_str();
}

// The abscissas of points first … first + count − 1 on the grid x = i·step + start, as
// the tables print numbers: a JSON array of texts.
EMSCRIPTEN_KEEPALIVE const char* tabulate_abscissas(double start, double step, double first, int count)
{
    result = "[";
    for (int k = 0; k < count; ++k)
        result += std::string(k ? "," : "") +
                  json_string(core::format_number(plot::abscissa(Grid{start, step}, static_cast<std::uint64_t>(first) + k)));
    result += "]";
    return result.c_str();
}

EMSCRIPTEN_KEEPALIVE const double* tabulate_picture_data(int panel) { return panel_data.at(panel).data(); }

EMSCRIPTEN_KEEPALIVE int tabulate_picture_data_size(int panel)
{
    return static_cast<int>(panel_data.at(panel).size());
}

}  // extern "C"
