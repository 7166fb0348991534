#include "panels.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "format.h"
#include "grid.h"
#include "m4.h"

namespace plot {

namespace {

// A range that grows by the values added to it, starting from none.
struct Range {
    // The ends start inverted, so the first value added becomes both of them, and low > high means
    // that nothing was added. The callers add finite values only; an infinity would leave no
    // usable axis.
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    bool empty() const { return low > high; }
    void add(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

std::string number(double v) { return core::format_number(v); }

// Whether the n abscissas of the grid are n different doubles. They never decrease
// nor grow along the grid, so neighbours are compared; a step wider than two units in
// the last place of the largest tells them apart without that.
bool distinct(const Grid& g, std::uint64_t n)
{
    if (n < 2) return true;
    const double first = abscissa(g, 0), last = abscissa(g, n - 1);
    const double largest = std::max(std::fabs(first), std::fabs(last));
    if (std::fabs(g.step) > 2 * (std::nextafter(largest, HUGE_VAL) - largest)) return true;
    double x = first;
    for (std::uint64_t i = 1; i < n; ++i) {
        const double next = abscissa(g, i);
        if (next == x) return false;
        x = next;
    }
    return true;
}

// The x axis of the curves, of point numbers when `numbers`. Refused (BadRange, with the
// whole message) when a table's abscissas are not finite or cannot be told apart.
Axis x_axis(const std::vector<Curve>& curves, const std::string& grid_name, bool numbers)
{
    Range r;
    for (const Curve& c : curves) {
        const std::uint64_t n = c.series->count;
        if (n == 0) continue;
        const double first = abscissa(c.grid, 0), last = abscissa(c.grid, n - 1);
        const std::string table = "таблицы " + c.series->file + " (точек: " + std::to_string(n) + ")";
        const std::string from_to = " от " + number(first) + " до " + number(last);
        if (!std::isfinite(first) || !std::isfinite(last))
            throw BadRange(grid_name + ": абсциссы x = i·H + X " + table + " выходят за пределы чисел double (" +
                           from_to.substr(1) + "), такой оси x не нарисовать");
        if (!distinct(c.grid, n))
            throw BadRange(grid_name + ": абсциссы " + table + from_to +
                           " в числах double неразличимы, такой оси x не нарисовать");
        r.add(first);
        r.add(last);
    }
    const double least_tick = numbers ? 1 : 0;
    if (r.empty()) return axis_for(0, 1, 0.02, 0.5, least_tick);
    return axis_for(r.low, r.high, 0.02, 0.5, least_tick);  // markers at the ends stay whole
}

// The y axis of the curves' finite values (the extremes are among the points a table
// keeps as it is read); values too close to be told apart are shown as one.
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

// The fitted curve's equation: the dialogue's, else that of the files' line on the grid.
void set_equation(Curve& c, const Run& run, const std::optional<Grid>& grid)
{
    if (!run.equation.empty()) {
        c.equation = run.equation;
    } else if (run.fit_line && grid) {
        const XLine l = line_in_x(*run.fit_line, *grid);
        c.equation = fit_equation(l.a, l.b, run.program);
    }
}

}  // namespace

Rgb rgb(Colour c)
{
    switch (c) {
    case Colour::f1: return {31, 119, 180};
    case Colour::f2: return {255, 127, 14};
    case Colour::f3: return {44, 160, 44};
    case Colour::fit: return {214, 39, 40};
    case Colour::resampled: return {148, 103, 189};
    }
    return {0, 0, 0};
}

double abscissa(const Grid& g, std::uint64_t i)
{
    // core::abscissa takes an int, so larger indices use the same formula in double here; casting
    // them to int would not keep their value.
    return i <= INT_MAX ? core::abscissa(static_cast<int>(i), g.step, g.start)
                        : static_cast<double>(i) * g.step + g.start;
}

std::string note_of(const Series& s)
{
    // The empty table must be tested first: with a count of 0 the next test would hold too, and
    // the note would speak of nan and inf.
    if (s.count == 0) return "пустая таблица";
    if (s.non_finite == s.count) return "только nan и inf";
    if (s.non_finite > 0) return std::to_string(s.non_finite) + " из " + std::to_string(s.count) + ": nan или inf";
    return "";
}

Mark mark_of(const Curve& c, int columns)
{
    if (!c.markers) return Mark::line;
    // Markers need at least 4 columns for each point: across 800 columns 200 points are drawn as
    // markers and 201 as a band. The count includes non-finite points.
    return c.series->count * 4 <= static_cast<std::uint64_t>(columns) ? Mark::markers : Mark::band;
}

std::vector<std::size_t> drawn_points(const Curve& c, const Axis& x, int columns)
{
    const Series& s = *c.series;
    return m4(s.index, s.values, x.scaled(c.grid.start), x.scaled_width(c.grid.step), x.low, x.high, columns);
}

XLine line_in_x(const FitCheck::Line& line, const Grid& grid)
{
    // y = mean + slope·(i − centre), in units of 2^exponent, and i = (x − start) / step.
    if (line.count == 0) return {NAN, NAN};
    const double a = std::ldexp(line.slope, line.exponent) / grid.step;
    return {a, std::ldexp(line.mean - line.slope * line.centre, line.exponent) - a * grid.start};
}

std::string fit_equation(double a, double b, Program program)
{
    // The first program prints "a*x+(b)"; the second "a*x+b" or "a*x-b", a zero b as 0.
    std::string text = "Апроксимация: " + number(a);
    if (program == Program::first) return text + "*x+(" + number(b) + ")";
    if (b < 0) return text + "*x" + number(b);
    return text + "*x+" + number(b == 0 ? 0.0 : b);
}

std::vector<Note> notes(const Panel& p)
{
    // A panel may give several notes: first that it has no tables, then what its curves omit, in
    // drawing order, then the tables left out. Curves shown in full add nothing.
    std::vector<Note> all;
    if (p.curves.empty()) all.push_back({"таблиц нет", ""});
    for (const Curve& c : p.curves)
        if (std::string note = note_of(*c.series); !note.empty()) all.push_back({c.series->file + ":", note});
    for (const LeftOut& t : p.left_out) all.push_back({t.file + ": не показан", t.why});
    return all;
}

std::vector<Panel> panels(const Run& run, const std::optional<Grid>& grid, const std::optional<Grid>& interpolation,
                          const GridName& name)
{
    const Grid tables = grid.value_or(Grid{});
    const Grid resampled = interpolation.value_or(Grid{});
    const std::string f3_label =
        "f3" + (run.operation ? std::string(": ") + operation_name(*run.operation) : std::string());
    std::vector<Panel> panels(run.program == Program::first ? 1 : 2);
    Panel& top = panels[0];
    top.x_label = grid ? "x" : "i (номер точки)";
    if (run.f1) top.curves.push_back({&*run.f1, tables, Colour::f1, "F1: x³"});
    if (run.program == Program::first) {
        top.title = "Первая программа (tabulate1)";
        if (run.f2) top.curves.push_back({&*run.f2, tables, Colour::f2, "F2: x² на сетке F1"});
        if (run.f3) top.curves.push_back({&*run.f3, tables, Colour::f3, f3_label});
        if (run.fit) top.curves.push_back({&*run.fit, tables, Colour::fit, "Аппроксимация"});
        if (run.fit) set_equation(top.curves.back(), run, grid);
    } else {
        top.title = "Вторая программа (tabulate2)";
        if (run.f2) top.curves.push_back({&*run.f2, tables, Colour::f2, "F2: x²"});
        if (run.f3) top.curves.push_back({&*run.f3, tables, Colour::f3, f3_label});
        // The fitted line under the points it was fitted to.
        Panel& second = panels[1];
        second.title = "Интерполяция f3 и аппроксимация";
        second.x_label = interpolation ? "x" : "i (номер точки)";
        if (run.fit) second.curves.push_back({&*run.fit, resampled, Colour::fit, "Аппроксимация"});
        if (run.fit) set_equation(second.curves.back(), run, interpolation);
        if (run.resampled)
            second.curves.push_back({&*run.resampled, resampled, Colour::resampled, "f3, интерполяция", true});
    }
    for (const LeftOut& t : run.left_out) panels[t.resampled && panels.size() > 1 ? 1 : 0].left_out.push_back(t);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        Panel& p = panels[i];
        const std::optional<Grid>& g = i == 0 ? grid : interpolation;
        p.x = x_axis(p.curves, name(g, i > 0), !g);
        p.y = y_axis(p.curves);
        if (!p.x.offset_text.empty()) p.x_label += " − " + p.x.offset_text;
    }
    return panels;
}

}  // namespace plot
