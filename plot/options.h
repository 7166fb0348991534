#pragma once
// The command line of tabulate-plot.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plot {

enum class Format { png, svg, pdf };

// Point i of a table lies at x = i·step + start.
struct Grid {
    double start = 0;
    double step = 1;
};

struct Options {
    std::string dir = ".";
    std::string output;  // the picture; "" for plot.png in dir
    int width = 1200;
    int height = 800;
    std::optional<Grid> grid;           // of the tables
    std::optional<Grid> interpolation;  // of "interpol.txt" and "aprocsimation.txt"
    std::optional<std::string> answers;  // typed in the run, as text: "0 1 0.1 0.2 1"
    bool help = false;
    bool version = false;
};

// A command line that cannot be followed.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parse_options(const std::vector<std::string>& args);

// A start (step false) or a step of the picture's x read from its text into value; where
// the text is not one, what is wrong with it as the plotter's message says it after the
// option's name ("ожидалось число, а не «abc»", "шаг не может быть нулём"). The page's
// fields are checked by this too.
std::optional<std::string> grid_value(const std::string& text, bool step, double& value);

// The picture's format by the extension of its name (any case); UsageError for another.
Format format_of(const std::string& file);

}  // namespace plot
