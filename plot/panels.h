#pragma once
// What the picture of a run shows, whatever draws it (PLplot in tabulate-plot, the
// browser page): its panels, each with its curves, their names and colours, its axes
// and the notes beside it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "axis.h"
#include "options.h"
#include "run_files.h"

namespace plot {

enum class Colour { f1, f2, f3, fit, resampled };

struct Rgb {
    int red, green, blue;
};

// The colour of each series.
Rgb rgb(Colour c);

struct XLine {
    double a, b;
};
struct Curve {
    const Series* series;
    Grid grid;  // of x = i·step + start
    Colour colour;
    std::string label;
    bool markers = false;  // points, not a line
    // The fitted line's equation ("Апроксимация: 2*x+(-0.5)"): the dialogue's of a run
    // recomputed from its answers, else of the values of the files where the run's grid
    // is known (the dialogue's within their six digits); "" for other curves.
    std::string equation = {};
};

// One set of axes with its curves; the legend and the notes go into the column beside it.
struct Panel {
    std::string title, x_label;
    std::vector<Curve> curves;
    std::vector<LeftOut> left_out;  // tables not drawn, for a note each
    Axis x, y;
};

// How a grid is named where an axis is refused: the command line's "--start 0 --step
// 0.1", the page's own words. resampled: the grid of the second program's lower panel.
using GridName = std::function<std::string(const std::optional<Grid>& grid, bool resampled)>;

// The panels of the run's picture: the first program's tables on one set of axes, the
// second program's on two (the tables, then the resampled points and the fitted line).
// x is i·step + start on the grid given, else the point number. Throws BadRange when the
// abscissas of a table are not finite or cannot be told apart.
std::vector<Panel> panels(const Run& run, const std::optional<Grid>& grid, const std::optional<Grid>& interpolation,
                          const GridName& name);

// The least-squares line y = a·x + b of a line in the point number on the grid
// x = i·step + start; nan for no points.
XLine line_in_x(const FitCheck::Line& line, const Grid& grid);

// The dialogue's line of the fitted equation: "Апроксимация: 2*x+(-0.5)" of the first
// program, "Апроксимация: 2*x-0.5" of the second.
std::string fit_equation(double a, double b, Program program);

// The abscissa of point i, as the dialogues compute it.
double abscissa(const Grid& g, std::uint64_t i);

// What a curve leaves out, for a note: all of it, or its non-finite points; "" for none.
std::string note_of(const Series& s);

// How a curve is drawn across `columns` pixel columns: a line; or, for a curve of
// markers, markers, where they would stand closer than a few pixels a band as wide as a
// marker.
enum class Mark { line, markers, band };
Mark mark_of(const Curve& c, int columns);

// The points drawn of a curve across `columns` pixel columns of the axis x: their
// positions in the series's points kept, those that change its picture (m4 at their
// abscissas).
std::vector<std::size_t> drawn_points(const Curve& c, const Axis& x, int columns);

// The notes in the column beside a panel, under its legend, each of two lines: the
// file (or that the panel has no table) and, indented, what is not shown of it.
struct Note {
    std::string head, text;
};
std::vector<Note> notes(const Panel& p);

}  // namespace plot
