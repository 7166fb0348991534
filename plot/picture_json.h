#pragma once
// The picture of a run as the page draws it (web/plot_api.cpp hands it to the page's
// plotting worker): a JSON text of its panels (titles, axes with their ticks and labels,
// curves with their names, colours and marks, notes), the run's remarks and the check of
// its files; and the numbers, in arrays of doubles, one per panel: its x values, then
// each curve's y at those x (NaN where the curve has no finite point, which breaks its
// line). And, for the run's table beside it, the values and abscissas of its lines as
// the tables print them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "options.h"
#include "run_files.h"

namespace plot {

// A string as JSON writes it, quoted: '"' and '\' escaped, control characters as \u00XX,
// every other byte as it is (the texts are UTF-8).
std::string json_string(const std::string& s);

// A number as JSON writes it, with the 17 digits that read back as the same double;
// null where it is not finite.
std::string json_number(double v);

// The series' value at point i, of the points it kept as it was read (run_files.h): the
// kept one, else on the line between the kept points around it; NaN in a break and
// outside the points kept.
double value_at(const Series& s, std::uint64_t i);

// The picture of the run for panels `columns` pixels wide, its numbers in `data` (a
// panel's "data" is its place there). x is a checked run's own (run.recomputed), the
// grids given being remarked as not used; else i·step + start on the grid given (the
// page's fields), else the point number. `report`: the check of the run's files, where
// one was made or tried; the remarks of a checked run leave out what its verdicts say.
std::string picture_json(const Run& run, std::optional<Grid> grid, std::optional<Grid> interpolation, int columns,
                         const check::Report* report, std::vector<std::vector<double>>& data);

// The check's report as the page shows it and offers it to download: the answers' line
// (or why the files were not checked), then a line per file in the check's words; and
// the numbers the dialogue took from the answers.
std::string check_json(const check::Report& r);

// A picture that cannot be drawn: why, and the check's report where there is one.
std::string failure_json(const std::string& message, const check::Report* report = nullptr);

// The values of table lines (one a line, in any of the tables' layouts, a CR before its
// end left aside) as the files print them: a JSON array of texts, null for a line of no
// layout.
std::string table_values_json(std::string_view lines);

// The abscissas of points first … first + count − 1 on the grid, as the tables print
// numbers: a JSON array of texts.
std::string abscissas_json(const Grid& grid, std::uint64_t first, int count);

}  // namespace plot
