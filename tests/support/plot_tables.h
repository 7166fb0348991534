#pragma once
// The plotter's tables read whole, for the tests and the fuzz target that check its
// reading as a stream against them: the values of a table file or of bytes in memory,
// and the operation that made f3 from F1 and F2.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combine.h"
#include "table_file.h"
#include "table_layout.h"

namespace plot_tables {

struct Table {
    std::vector<double> values;               // by point index
    std::optional<core::TableLayout> layout;  // wide or narrow; none for an empty file
};

// Throw plot::BadLine for any line that is not a table line.
Table parse_table(std::string_view bytes, const std::string& file);
Table read_table(const std::filesystem::path& path, const std::string& file);

// The one operation with f3[i] = f1[i] ∘ f2[i] at every point (plot::OperationInference);
// none for tables of different lengths.
std::optional<core::Operation> infer_operation(const std::vector<double>& f1, const std::vector<double>& f2,
                                               const std::vector<double>& f3);

// The log read from bytes in memory, as plot::read_log reads it from a file.
plot::LogBlock parse_log(std::string_view bytes, const std::string& file,
                         std::size_t room = plot::Reducer::default_room);

// plot::m4 of the whole series y, point k with index k.
std::vector<std::size_t> m4(const std::vector<double>& y, double x0, double dx, double x_min, double x_max,
                            int columns);

// A value as a table holds it: printed with six digits and read back.
double printed(double v);

// A random walk of n steps of the standard normal distribution, from seed; rounded,
// each point to a whole number (a series of many ties).
std::vector<double> random_walk(std::size_t n, unsigned seed, bool rounded = false);

}  // namespace plot_tables
