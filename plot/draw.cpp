#include "draw.h"

#include <plplot/plplot.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "axis.h"
#include "format.h"
#include "grid.h"
#include "m4.h"

namespace plot {

namespace {

// Colour map 0: background, text and axes, grid, then one colour per series.
enum Colour { background, ink, grid_lines, notes, f1_colour, f2_colour, f3_colour, fit_colour, resampled_colour };
constexpr PLINT red[] = {255, 0, 215, 90, 31, 255, 44, 214, 148};
constexpr PLINT green[] = {255, 0, 215, 90, 119, 127, 160, 39, 103};
constexpr PLINT blue[] = {255, 0, 215, 90, 180, 14, 44, 40, 189};

// The height of all texts, as a factor of PLplot's default.
constexpr double text_size = 0.75;

// A range that grows by the values added to it, starting from none.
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

struct Curve {
    const Series* series;
    Grid grid;
    Colour colour;
    std::string label;
    bool markers = false;  // points, not a line
};

// A rectangle of the page in normalized coordinates.
struct Box {
    double left, right, bottom, top;
};

// PLplot reads '#' as the start of an escape sequence.
std::string escaped(const std::string& text)
{
    std::string s;
    for (char c : text) {
        s += c;
        if (c == '#') s += '#';
    }
    return s;
}

// The abscissa of point i, as the dialogues compute it.
double abscissa(const Grid& g, std::size_t i)
{
    return i <= INT_MAX ? core::abscissa(static_cast<int>(i), g.step, g.start)
                        : static_cast<double>(i) * g.step + g.start;
}

std::string number(double v) { return core::format_number(v); }

// The x axis of the curves, of point numbers when `numbers`. Refused (BadRange, with the
// whole message) when a table's abscissas are not finite or cannot be told apart.
Axis x_axis(const std::vector<Curve>& curves, const std::string& options, bool numbers)
{
    Range r;
    for (const Curve& c : curves) {
        const std::uint64_t n = c.series->count;
        if (n == 0) continue;
        const double first = abscissa(c.grid, 0), last = abscissa(c.grid, n - 1);
        const std::string table = "таблицы " + c.series->file + " (точек: " + std::to_string(n) + ")";
        const std::string from_to = " от " + number(first) + " до " + number(last);
        if (!std::isfinite(first) || !std::isfinite(last))
            throw BadRange(options + ": абсциссы x = i·H + X " + table + " выходят за пределы чисел double (" +
                           from_to.substr(1) + "), такой оси x не нарисовать");
        if (n > 1 && !resolvable(first, last))
            throw BadRange(options + ": абсциссы " + table + from_to +
                           " в числах double неразличимы, такой оси x не нарисовать");
        r.add(first);
        r.add(last);
    }
    const double least_tick = numbers ? 1 : 0;
    if (r.empty()) return axis_for(0, 1, 0.02, 0.5, least_tick);
    return axis_for(r.low, r.high, 0.02, 0.5, least_tick);  // markers at the ends stay whole
}

// The y axis of the curves' finite values; values too close to be told apart are shown
// as one.
Axis y_axis(const std::vector<Curve>& curves)
{
    Range r;
    for (const Curve& c : curves)
        for (double v : c.series->values)
            if (std::isfinite(v)) r.add(v);
    if (r.empty()) return axis_for(0, 0, 0, 1);
    if (!resolvable(r.low, r.high)) return axis_for(r.high, r.high, 0, 1);
    return axis_for(r.low, r.high, 0.04, 1);
}

// What a curve leaves out, for a note under the legend: all of it, or its non-finite
// points.
std::string note_of(const Curve& c)
{
    const Series& s = *c.series;
    if (s.count == 0) return "пустая таблица";
    if (s.non_finite == s.count) return "только nan и inf";
    if (s.non_finite > 0) return std::to_string(s.non_finite) + " из " + std::to_string(s.count) + ": nan или inf";
    return "";
}

void draw_points(std::vector<PLFLT>& xs, std::vector<PLFLT>& ys, bool markers)
{
    if (xs.size() >= 2 && !markers)
        plline(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
    else if (!xs.empty()) {
        plschr(0, 1.5 * text_size);
        plstring(static_cast<PLINT>(xs.size()), xs.data(), ys.data(), "•");
        plschr(0, text_size);
    }
    xs.clear();
    ys.clear();
}

// The curve through the points that change the picture at `columns` pixel columns, broken
// at non-finite values. Markers closer than a few pixels make a band: it is drawn as a
// line as wide as a marker.
void draw_curve(const Curve& c, const Axis& x, const Axis& y, int columns)
{
    const std::vector<double>& v = c.series->values;
    const std::vector<std::uint64_t>& index = c.series->index;
    const std::vector<std::size_t> kept =
        m4(index, v, x.scaled(c.grid.start), x.scaled(c.grid.step), x.low, x.high, columns);
    const bool markers = c.markers && c.series->count * 4 <= static_cast<std::uint64_t>(columns);
    plcol0(c.colour);
    plwidth(c.markers && !markers ? 5 : 2);
    std::vector<PLFLT> xs, ys;
    for (std::size_t i : kept) {
        if (!std::isfinite(v[i])) {
            draw_points(xs, ys, markers);
            continue;
        }
        xs.push_back(x.scaled(abscissa(c.grid, index[i])));
        ys.push_back(y.scaled(v[i]));
    }
    draw_points(xs, ys, markers);
}

// The axes of a panel, whose tick labels PLplot asks for.
struct Axes {
    Axis x, y;
};

extern "C" void tick_label(PLINT axis, PLFLT value, char* label, PLINT length, PLPointer axes)
{
    const Axes& a = *static_cast<const Axes*>(axes);
    const std::string text = (axis == PL_X_AXIS ? a.x : a.y).label(value);
    std::snprintf(label, static_cast<std::size_t>(length), "%s", text.c_str());
}

// One set of axes with its curves; the legend and the notes, of the curves and of the
// tables left out, go into the column beside it.
struct Panel {
    std::vector<Curve> curves;
    std::vector<LeftOut> left_out;
    Axes axes;
    Box box, column;
    std::string title, x_label;
};

void draw_panel(Panel& p, int page_width)
{
    const std::vector<Curve>& curves = p.curves;
    const Axis& x = p.axes.x;
    const Axis& y = p.axes.y;
    const Box box = p.box, column = p.column;
    plvpor(box.left, box.right, box.bottom, box.top);
    plwind(x.low, x.high, y.low, y.high);
    plcol0(grid_lines);
    plwidth(1);
    plbox("g", x.tick, 0, "g", y.tick, 0);
    const int columns = std::max(1, static_cast<int>(std::lround((box.right - box.left) * page_width)));
    for (const Curve& c : curves) draw_curve(c, x, y, columns);
    plcol0(ink);
    plwidth(1);
    // The tick labels are the axes' own, each with its power of ten.
    plslabelfunc(tick_label, &p.axes);
    plbox("bcnsto", x.tick, 0, "bcnstvo", y.tick, 0);
    plslabelfunc(nullptr, nullptr);
    // The y axis is named above it, clear of its labels, which may be long ("-0.5·10⁻³¹⁰").
    pllab(escaped(p.x_label).c_str(), "", escaped(p.title).c_str());
    plmtex("t", 2.0, 0, 1, "y");

    // The legend at the top of the column, the notes under it.
    plvpor(column.left, column.right, column.bottom, column.top);
    plwind(0, 1, 0, 1);
    std::vector<PLINT> opts, text_colours, line_colours, line_styles, symbol_colours, symbol_numbers;
    std::vector<PLFLT> line_widths, symbol_scales;
    std::vector<std::string> texts;
    for (const Curve& c : curves) {
        opts.push_back(c.markers ? PL_LEGEND_SYMBOL : PL_LEGEND_LINE);
        texts.push_back(escaped(c.label));
        text_colours.push_back(ink);
        line_colours.push_back(c.colour);
        line_styles.push_back(1);
        line_widths.push_back(2);
        symbol_colours.push_back(c.colour);
        symbol_scales.push_back(1);
        symbol_numbers.push_back(3);
    }
    std::vector<const char*> text_ptrs, symbols(curves.size(), "•");
    for (const std::string& t : texts) text_ptrs.push_back(t.c_str());
    PLFLT legend_width = 0, legend_height = 0;
    if (!curves.empty())
        pllegend(&legend_width, &legend_height, 0, PL_POSITION_VIEWPORT | PL_POSITION_INSIDE | PL_POSITION_TOP | PL_POSITION_LEFT,
                 0, 0, 0.15, background, ink, 1, 0, 0, static_cast<PLINT>(curves.size()), opts.data(), 1.0,
                 text_size, 2.0, 0, text_colours.data(), text_ptrs.data(), nullptr, nullptr, nullptr, nullptr,
                 line_colours.data(), line_styles.data(), line_widths.data(), symbol_colours.data(),
                 symbol_scales.data(), symbol_numbers.data(), symbols.data());
    plcol0(notes);
    if (curves.empty()) plptex(0.03, 0.95, 1, 0, 0, "таблиц нет");
    // Each note takes two lines, the file and what is left out of it, of 3.8 % of the
    // page's height each.
    const double line = 0.038 / (column.top - column.bottom);
    double at = 1 - legend_height - line;
    for (const Curve& c : curves) {
        const std::string note = note_of(c);
        if (note.empty()) continue;
        plptex(0.03, at, 1, 0, 0, escaped(c.series->file + ":").c_str());
        plptex(0.08, at - line, 1, 0, 0, escaped(note).c_str());
        at -= 2.5 * line;
    }
    for (const LeftOut& t : p.left_out) {
        plptex(0.03, at, 1, 0, 0, escaped(t.file + ": не показан").c_str());
        plptex(0.08, at - line, 1, 0, 0, escaped(t.why).c_str());
        at -= 2.5 * line;
    }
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

}  // namespace

const char* device_of(Format format)
{
    switch (format) {
    case Format::png: return "pngcairo";
    case Format::svg: return "svg";
    case Format::pdf: return "pdfcairo";
    }
    return "";
}

bool has_device(const char* name)
{
    constexpr int room = 256;
    const char* menu_room[room];
    const char* device_room[room];
    const char** menu = menu_room;
    const char** devices = device_room;
    int n = room;
    plgDevs(&menu, &devices, &n);
    return std::any_of(devices, devices + n, [&](const char* d) { return std::string(d) == name; });
}

void draw(const Run& run, const Picture& picture)
{
    const Grid tables = picture.grid.value_or(Grid{});
    const Grid resampled = picture.interpolation.value_or(Grid{});
    const auto options = [](const std::optional<Grid>& g, const char* step) {
        return g ? "--start " + number(g->start) + " " + step + " " + number(g->step) : std::string();
    };
    const std::string f3_label =
        "f3" + (run.operation ? std::string(": ") + operation_name(*run.operation) : std::string());
    std::vector<Panel> panels(run.program == Program::first ? 1 : 2);
    Panel& top = panels[0];
    top.x_label = picture.grid ? "x" : "i (номер точки)";
    if (run.f1) top.curves.push_back({&*run.f1, tables, f1_colour, "F1: x³"});
    if (run.program == Program::first) {
        if (run.f2) top.curves.push_back({&*run.f2, tables, f2_colour, "F2: x² на сетке F1"});
        if (run.f3) top.curves.push_back({&*run.f3, tables, f3_colour, f3_label});
        if (run.fit) top.curves.push_back({&*run.fit, tables, fit_colour, "Апроксимация"});
        top.box = {0.11, 0.66, 0.1, 0.93};
        top.column = {0.68, 0.99, 0.1, 0.93};
        top.title = "Первая программа (tabulate1)";
    } else {
        if (run.f2) top.curves.push_back({&*run.f2, tables, f2_colour, "F2: x²"});
        if (run.f3) top.curves.push_back({&*run.f3, tables, f3_colour, f3_label});
        top.box = {0.11, 0.66, 0.6, 0.94};
        top.column = {0.68, 0.99, 0.6, 0.94};
        top.title = "Вторая программа (tabulate2)";
        // The fitted line under the points it was fitted to.
        Panel& second = panels[1];
        if (run.fit) second.curves.push_back({&*run.fit, resampled, fit_colour, "Апроксимация"});
        if (run.resampled)
            second.curves.push_back({&*run.resampled, resampled, resampled_colour, "f3, интерполяция", true});
        second.box = {0.11, 0.66, 0.1, 0.44};
        second.column = {0.68, 0.99, 0.1, 0.44};
        second.title = "Интерполяция f3 и апроксимация";
        second.x_label = picture.interpolation ? "x" : "i (номер точки)";
    }
    for (const LeftOut& t : run.left_out) panels[t.resampled && panels.size() > 1 ? 1 : 0].left_out.push_back(t);
    // Every axis is known before PLplot starts: one that cannot be drawn stops the run.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        Panel& p = panels[i];
        const std::optional<Grid>& grid = i == 0 ? picture.grid : picture.interpolation;
        p.axes = {x_axis(p.curves, options(grid, i == 0 ? "--step" : "--interpolation-step"), !grid),
                  y_axis(p.curves)};
    }

    plsdev(device_of(picture.format));
    plsfile(picture.stream);
    plspage(0, 0, picture.width, picture.height, 0, 0);
    plscmap0(red, green, blue, static_cast<PLINT>(std::size(red)));
    plinit();
    pladv(0);
    plschr(0, text_size);
    for (Panel& p : panels) draw_panel(p, picture.width);
    plend();
}

}  // namespace plot
