#include "draw.h"

#include <plplot/plplot.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "format.h"
#include "panels.h"

namespace plot {

namespace {

// Colour map 0: background, text and axes, grid lines, notes; then the series' colours.
enum Ink { background, ink, grid_lines, notes, first_series };
constexpr PLINT plain[][3] = {{255, 255, 255}, {0, 0, 0}, {215, 215, 215}, {90, 90, 90}};
constexpr Colour series[] = {Colour::f1, Colour::f2, Colour::f3, Colour::fit, Colour::resampled};

PLINT ink_of(Colour c) { return first_series + static_cast<PLINT>(c); }

void set_colours()
{
    std::vector<PLINT> red, green, blue;
    for (const auto& c : plain) {
        red.push_back(c[0]);
        green.push_back(c[1]);
        blue.push_back(c[2]);
    }
    for (Colour c : series) {
        red.push_back(rgb(c).red);
        green.push_back(rgb(c).green);
        blue.push_back(rgb(c).blue);
    }
    plscmap0(red.data(), green.data(), blue.data(), static_cast<PLINT>(red.size()));
}

// The height of all texts, as a factor of PLplot's default.
constexpr double text_size = 0.75;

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
// at non-finite values: a line, markers, or a band drawn as a line as wide as a marker.
void draw_curve(const Curve& c, const Axis& x, const Axis& y, int columns)
{
    const std::vector<double>& v = c.series->values;
    const std::vector<std::uint64_t>& index = c.series->index;
    const std::vector<std::size_t> drawn = drawn_points(c, x, columns);
    const Mark mark = mark_of(c, columns);
    const bool markers = mark == Mark::markers;
    plcol0(ink_of(c.colour));
    plwidth(mark == Mark::band ? 5 : 2);
    std::vector<PLFLT> xs, ys;
    for (std::size_t i : drawn) {
        if (!std::isfinite(v[i])) {
            draw_points(xs, ys, markers);
            continue;
        }
        xs.push_back(x.scaled(abscissa(c.grid, index[i])));
        ys.push_back(y.scaled(v[i]));
    }
    draw_points(xs, ys, markers);
}

// The tick labels of a panel's axes, which PLplot asks for.
extern "C" void tick_label(PLINT axis, PLFLT value, char* label, PLINT length, PLPointer axes)
{
    const Panel& a = *static_cast<const Panel*>(axes);
    const std::string text = (axis == PL_X_AXIS ? a.x : a.y).label(value);
    std::snprintf(label, static_cast<std::size_t>(length), "%s", text.c_str());
}

// The panel's axes and curves in box, its legend and notes in column.
void draw_panel(const Panel& p, Box box, Box column, int page_width)
{
    const std::vector<Curve>& curves = p.curves;
    const Axis& x = p.x;
    const Axis& y = p.y;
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
    plslabelfunc(tick_label, const_cast<Panel*>(&p));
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
        const Mark mark = mark_of(c, columns);
        opts.push_back(mark == Mark::markers ? PL_LEGEND_SYMBOL : PL_LEGEND_LINE);
        texts.push_back(escaped(c.label));
        text_colours.push_back(ink);
        line_colours.push_back(ink_of(c.colour));
        line_styles.push_back(1);
        line_widths.push_back(mark == Mark::band ? 5 : 2);
        symbol_colours.push_back(ink_of(c.colour));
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
    // Each note takes two lines, of 3.8 % of the page's height each.
    const double line = 0.038 / (column.top - column.bottom);
    double at = 1 - legend_height - line;
    for (const Note& n : plot::notes(p)) {
        plptex(0.03, at, 1, 0, 0, escaped(n.head).c_str());
        if (!n.text.empty()) plptex(0.08, at - line, 1, 0, 0, escaped(n.text).c_str());
        at -= 2.5 * line;
    }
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
    // Every axis is known before PLplot starts: one that cannot be drawn stops the run.
    const auto options = [](const std::optional<Grid>& g, bool resampled) {
        return g ? "--start " + core::format_number(g->start) + (resampled ? " --interpolation-step " : " --step ") +
                       core::format_number(g->step)
                 : std::string();
    };
    const std::vector<Panel> shown = panels(run, picture.grid, picture.interpolation, options);
    // The axes on the left, the legend and notes in a column on the right; the second
    // program's two panels one above the other.
    const Box one[] = {{0.11, 0.66, 0.1, 0.93}, {0.68, 0.99, 0.1, 0.93}};
    const Box two[][2] = {{{0.11, 0.66, 0.6, 0.94}, {0.68, 0.99, 0.6, 0.94}},
                          {{0.11, 0.66, 0.1, 0.44}, {0.68, 0.99, 0.1, 0.44}}};

    plsdev(device_of(picture.format));
    plsfile(picture.stream);
    plspage(0, 0, picture.width, picture.height, 0, 0);
    set_colours();
    plinit();
    pladv(0);
    plschr(0, text_size);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Box* boxes = shown.size() == 1 ? one : two[i];
        draw_panel(shown[i], boxes[0], boxes[1], picture.width);
    }
    plend();
}

}  // namespace plot
