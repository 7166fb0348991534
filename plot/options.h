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
    bool help = false;
    bool version = false;
};

// A command line that cannot be followed.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parse_options(const std::vector<std::string>& args);

// The picture's format by the extension of its name (any case); UsageError for another.
Format format_of(const std::string& file);

}  // namespace plot
