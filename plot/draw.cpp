#include "draw.h"

#include <plplot/plplot.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

Range x_range(const std::vector<Curve>& curves)
{
    Range r;
    for (const Curve& c : curves) {
        const std::uint64_t n = c.series->count;
        if (n == 0) continue;
        r.add(c.grid.start);
        r.add(static_cast<double>(n - 1) * c.grid.step + c.grid.start);
    }
    if (r.empty()) return {0, 1};
    if (r.low == r.high) return {r.low - 0.5, r.high + 0.5};
    const double margin = (r.high - r.low) * 0.02;  // markers at the ends stay whole
    return {r.low - margin, r.high + margin};
}

// The range of the finite values, times `scale`, with a margin.
Range y_range(const std::vector<Curve>& curves, double scale)
{
    Range r;
    for (const Curve& c : curves)
        for (double v : c.series->values)
            if (std::isfinite(v)) r.add(v * scale);
    if (r.empty()) return {-1, 1};
    const double margin = r.low == r.high ? std::max(1.0, std::fabs(r.low) * 0.1) : (r.high - r.low) * 0.04;
    return {r.low - margin, r.high + margin};
}

// 1, or 10^-10 for values whose range does not fit in a double (from near -DBL_MAX to
// near DBL_MAX), so that the axis can span them.
double y_scale(const std::vector<Curve>& curves)
{
    const Range r = y_range(curves, 1);
    return std::isfinite(r.low) && std::isfinite(r.high) && std::isfinite(r.high - r.low) ? 1 : 1e-10;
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
void draw_curve(const Curve& c, Range x, int columns, double scale)
{
    const std::vector<double>& y = c.series->values;
    const std::vector<std::uint64_t>& index = c.series->index;
    const std::vector<std::size_t> kept = m4(index, y, c.grid.start, c.grid.step, x.low, x.high, columns);
    const bool markers = c.markers && c.series->count * 4 <= static_cast<std::uint64_t>(columns);
    plcol0(c.colour);
    plwidth(c.markers && !markers ? 5 : 2);
    std::vector<PLFLT> xs, ys;
    for (std::size_t i : kept) {
        if (!std::isfinite(y[i])) {
            draw_points(xs, ys, markers);
            continue;
        }
        xs.push_back(static_cast<double>(index[i]) * c.grid.step + c.grid.start);
        ys.push_back(y[i] * scale);
    }
    draw_points(xs, ys, markers);
}

// One set of axes with its curves; the legend and the notes, of the curves and of the
// tables left out, go into the column beside it.
void draw_panel(const std::vector<Curve>& curves, const std::vector<LeftOut>& left_out, Box box, Box column,
                const std::string& title, const std::string& x_label, int page_width)
{
    const Range x = x_range(curves);
    const double scale = y_scale(curves);
    const Range y = y_range(curves, scale);
    plvpor(box.left, box.right, box.bottom, box.top);
    plwind(x.low, x.high, y.low, y.high);
    plcol0(grid_lines);
    plwidth(1);
    plbox("g", 0, 0, "g", 0, 0);
    const int columns = std::max(1, static_cast<int>(std::lround((box.right - box.left) * page_width)));
    for (const Curve& c : curves) draw_curve(c, x, columns, scale);
    plcol0(ink);
    plwidth(1);
    plbox("bcnst", 0, 0, "bcnstv", 0, 0);
    pllab(escaped(x_label).c_str(), scale == 1 ? "y" : "y · 10⁻¹⁰", escaped(title).c_str());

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
    for (const LeftOut& t : left_out) {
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
    plsdev(device_of(picture.format));
    plsfnam(picture.file.c_str());
    plspage(0, 0, picture.width, picture.height, 0, 0);
    plscmap0(red, green, blue, static_cast<PLINT>(std::size(red)));
    plinit();
    pladv(0);
    plschr(0, text_size);

    const Grid tables = picture.grid.value_or(Grid{});
    const std::string x_label = picture.grid ? "x" : "i (номер точки)";
    const std::string f3_label =
        "f3" + (run.operation ? std::string(": ") + operation_name(*run.operation) : std::string());
    std::vector<LeftOut> left_out[2];  // of each panel
    for (const LeftOut& t : run.left_out) left_out[t.resampled ? 1 : 0].push_back(t);
    std::vector<Curve> curves;
    if (run.f1) curves.push_back({&*run.f1, tables, f1_colour, "F1: x³"});
    if (run.program == Program::first) {
        if (run.f2) curves.push_back({&*run.f2, tables, f2_colour, "F2: x² на сетке F1"});
        if (run.f3) curves.push_back({&*run.f3, tables, f3_colour, f3_label});
        if (run.fit) curves.push_back({&*run.fit, tables, fit_colour, "Апроксимация"});
        draw_panel(curves, left_out[0], {0.08, 0.66, 0.1, 0.93}, {0.68, 0.99, 0.1, 0.93}, "Первая программа (tabulate1)",
                   x_label, picture.width);
    } else {
        if (run.f2) curves.push_back({&*run.f2, tables, f2_colour, "F2: x²"});
        if (run.f3) curves.push_back({&*run.f3, tables, f3_colour, f3_label});
        draw_panel(curves, left_out[0], {0.08, 0.66, 0.6, 0.94}, {0.68, 0.99, 0.6, 0.94}, "Вторая программа (tabulate2)",
                   x_label, picture.width);
        const Grid resampled = picture.interpolation.value_or(Grid{});
        // The fitted line under the points it was fitted to.
        std::vector<Curve> second;
        if (run.fit) second.push_back({&*run.fit, resampled, fit_colour, "Апроксимация"});
        if (run.resampled)
            second.push_back({&*run.resampled, resampled, resampled_colour, "f3, интерполяция", true});
        draw_panel(second, left_out[1], {0.08, 0.66, 0.1, 0.44}, {0.68, 0.99, 0.1, 0.44},
                   "Интерполяция f3 и апроксимация", picture.interpolation ? "x" : "i (номер точки)",
                   picture.width);
    }
    plend();
}

}  // namespace plot
