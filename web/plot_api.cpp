// The page's picture of a run: the plotter's reading of the tables (read_run), its
// operation found from them and its reduction of long tables (m4), compiled to
// WebAssembly and called from the page's plotting worker. The series, names, colours
// and notes are tabulate-plot's (plot/draw.cpp); the page draws what this lays out.
//
// tabulate_picture gives a JSON text; the numbers go in arrays of doubles, one per
// panel: its x values, then each curve's y at those x (NaN where the curve has no
// finite point, which breaks its line).

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "axis.h"
#include "format.h"
#include "grid.h"
#include "m4.h"
#include "options.h"
#include "run_files.h"
#include "table_file.h"

namespace {

using plot::Grid;
using plot::Series;

// The colours of tabulate-plot's series.
const char* const f1_colour = "#1f77b4";
const char* const f2_colour = "#ff7f0e";
const char* const f3_colour = "#2ca02c";
const char* const fit_colour = "#d62728";
const char* const resampled_colour = "#9467bd";

struct Curve {
    const Series* series;
    const char* colour;
    std::string label;
    bool markers = false;  // points, not a line
};

struct Range {
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    bool empty() const { return low > high; }
    void add(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

// The abscissa of point i, as the dialogues compute it.
double abscissa(const Grid& g, std::size_t i)
{
    return i <= INT_MAX ? core::abscissa(static_cast<int>(i), g.step, g.start)
                        : static_cast<double>(i) * g.step + g.start;
}

std::string number(double v) { return core::format_number(v); }

// tabulate-plot's x axis of the curves, of point numbers when `numbers`; BadRange when a
// table's abscissas are not finite or cannot be told apart.
plot::Axis x_axis(const std::vector<Curve>& curves, Grid grid, const std::string& options, bool numbers)
{
    Range r;
    for (const Curve& c : curves) {
        const std::uint64_t n = c.series->count;
        if (n == 0) continue;
        const double first = abscissa(grid, 0), last = abscissa(grid, n - 1);
        const std::string table = "таблицы " + c.series->file + " (точек: " + std::to_string(n) + ")";
        const std::string from_to = " от " + number(first) + " до " + number(last);
        if (!std::isfinite(first) || !std::isfinite(last))
            throw plot::BadRange(options + ": абсциссы x = i·H + X " + table + " выходят за пределы чисел double (" +
                                 from_to.substr(1) + "), такой оси x не нарисовать");
        if (n > 1 && !plot::resolvable(first, last))
            throw plot::BadRange(options + ": абсциссы " + table + from_to +
                                 " в числах double неразличимы, такой оси x не нарисовать");
        r.add(first);
        r.add(last);
    }
    const double least_tick = numbers ? 1 : 0;
    if (r.empty()) return plot::axis_for(0, 1, 0.02, 0.5, least_tick);
    return plot::axis_for(r.low, r.high, 0.02, 0.5, least_tick);  // markers at the ends stay whole
}

// tabulate-plot's y axis of the curves' finite values.
plot::Axis y_axis(const std::vector<Curve>& curves)
{
    Range r;
    for (const Curve& c : curves)
        for (double v : c.series->values)
            if (std::isfinite(v)) r.add(v);
    if (r.empty()) return plot::axis_for(0, 0, 0, 1);
    if (!plot::resolvable(r.low, r.high)) return plot::axis_for(r.high, r.high, 0, 1);
    return plot::axis_for(r.low, r.high, 0.04, 1);
}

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

// What a curve leaves out: all of it, or its non-finite points.
std::string note_of(const Curve& c)
{
    const Series& s = *c.series;
    if (s.count == 0) return "пустая таблица";
    if (s.non_finite == s.count) return "только nan и inf";
    if (s.non_finite > 0) return std::to_string(s.non_finite) + " из " + std::to_string(s.count) + ": nan или inf";
    return "";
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

const char* operation_name(core::Operation op)
{
    switch (op) {
    case core::Operation::sum: return "сумма F1 + F2";
    case core::Operation::difference: return "разность F1 − F2";
    case core::Operation::product: return "произведение F1 · F2";
    case core::Operation::quotient: return "частное F1 / F2";
    }
    return "";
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
    return "{\"range\":[" + json_number(a.low) + "," + json_number(a.high) + "],\"ticks\":[" + ticks + "]}";
}

// One set of axes: its axes as tabulate-plot draws them, and the points of its curves
// that change a picture `columns` pixels wide, in the axes' units.
std::string panel(const std::vector<Curve>& curves, Grid grid, const std::string& options, bool numbers,
                  const std::string& title, const std::string& x_label, int columns)
{
    const plot::Axis x = x_axis(curves, grid, options, numbers);
    const plot::Axis y = y_axis(curves);

    // Every point that changes the picture of any curve; the curves share the panel's grid.
    std::vector<std::uint64_t> kept;
    for (const Curve& c : curves) {
        const Series& s = *c.series;
        for (std::size_t k : plot::m4(s.index, s.values, x.scaled(grid.start), x.scaled(grid.step), x.low, x.high,
                                      columns))
            kept.push_back(s.index[k]);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    std::vector<double> data;
    data.reserve(kept.size() * (curves.size() + 1));
    for (std::uint64_t i : kept) data.push_back(x.scaled(abscissa(grid, i)));
    for (const Curve& c : curves)
        for (std::uint64_t i : kept) {
            const double v = i < c.series->count ? value_at(*c.series, i) : NAN;
            data.push_back(std::isfinite(v) ? y.scaled(v) : NAN);
        }

    std::string j = "{\"title\":" + json_string(title) + ",\"x_label\":" + json_string(x_label) +
                    ",\"y_label\":\"y\",\"x\":" + axis_json(x) + ",\"y\":" + axis_json(y) +
                    ",\"points\":" + std::to_string(kept.size()) + ",\"data\":" + std::to_string(panel_data.size()) +
                    ",\"curves\":[";
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const Curve& c = curves[k];
        // Markers closer than a few pixels make a band: a line as wide as a marker.
        const bool markers = c.markers && c.series->count * 4 <= static_cast<std::uint64_t>(columns);
        j += std::string(k ? "," : "") + "{\"file\":" + json_string(c.series->file) +
             ",\"label\":" + json_string(c.label) + ",\"colour\":" + json_string(c.colour) +
             ",\"markers\":" + (markers ? "true" : "false") +
             ",\"band\":" + (c.markers && !markers ? "true" : "false") +
             ",\"note\":" + json_string(note_of(c)) + "}";
    }
    panel_data.push_back(std::move(data));
    return j + "]}";
}

std::string picture(const char* dir, int columns, std::optional<Grid> tables_grid,
                    std::optional<Grid> interpolation_grid)
{
    panel_data.clear();
    const plot::Run run = plot::read_run(dir);
    const Grid tables = tables_grid.value_or(Grid{});
    const std::string x_label = tables_grid ? "x" : "i (номер точки)";
    const std::string f3_label =
        "f3" + (run.operation ? std::string(": ") + operation_name(*run.operation) : std::string());
    // The numbers a refused axis names, as the page's fields call them.
    const auto options = [](const std::optional<Grid>& g, const char* step) {
        return g ? "начало " + number(g->start) + ", " + step + " " + number(g->step) : std::string("номера точек");
    };
    std::vector<Curve> curves;
    std::string panels;
    if (run.f1) curves.push_back({&*run.f1, f1_colour, "F1: x³"});
    if (run.program == plot::Program::first) {
        if (run.f2) curves.push_back({&*run.f2, f2_colour, "F2: x² на сетке F1"});
        if (run.f3) curves.push_back({&*run.f3, f3_colour, f3_label});
        if (run.fit) curves.push_back({&*run.fit, fit_colour, "Апроксимация"});
        panels = panel(curves, tables, options(tables_grid, "шаг"), !tables_grid, "Первая программа (tabulate1)",
                       x_label, columns);
    } else {
        if (run.f2) curves.push_back({&*run.f2, f2_colour, "F2: x²"});
        if (run.f3) curves.push_back({&*run.f3, f3_colour, f3_label});
        panels = panel(curves, tables, options(tables_grid, "шаг"), !tables_grid, "Вторая программа (tabulate2)",
                       x_label, columns);
        // The fitted line under the points it was fitted to.
        std::vector<Curve> second;
        if (run.fit) second.push_back({&*run.fit, fit_colour, "Апроксимация"});
        if (run.resampled) second.push_back({&*run.resampled, resampled_colour, "f3, интерполяция", true});
        panels += "," + panel(second, interpolation_grid.value_or(Grid{}), options(interpolation_grid, "шаг интерполяции"),
                              !interpolation_grid, "Интерполяция f3 и апроксимация",
                              interpolation_grid ? "x" : "i (номер точки)", columns);
    }
    std::string remarks;
    for (const std::string& r : run.remarks) remarks += (remarks.empty() ? "" : ",") + json_string(r);
    return std::string("{\"ok\":true,\"program\":") + (run.program == plot::Program::first ? "1" : "2") +
           ",\"remarks\":[" + remarks + "],\"panels\":[" + panels + "]}";
}

std::string result;

}  // namespace

extern "C" {

// The picture of the run whose files are in dir, for panels `columns` pixels wide; x is
// i·step + start where has_grid (the second program's resampled table:
// i·interpolation_step + start where has_interpolation), else the index i.
EMSCRIPTEN_KEEPALIVE const char* tabulate_picture(const char* dir, int columns, int has_grid, double start,
                                                  double step, int has_interpolation,
                                                  double interpolation_step)
{
    std::optional<Grid> grid, interpolation;
    if (has_grid) grid = Grid{start, step};
    if (has_interpolation) interpolation = Grid{start, interpolation_step};
    try {
        result = picture(dir, columns, grid, interpolation);
    } catch (const std::exception& e) {
        result = "{\"ok\":false,\"message\":" + json_string(e.what()) + "}";
    }
    return result.c_str();
}

EMSCRIPTEN_KEEPALIVE const double* tabulate_picture_data(int panel) { return panel_data.at(panel).data(); }

EMSCRIPTEN_KEEPALIVE int tabulate_picture_data_size(int panel)
{
    return static_cast<int>(panel_data.at(panel).size());
}

}  // extern "C"
