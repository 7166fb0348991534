/*
 * Collects what the plotter reads as a stream into whole vectors, so that tests can compare
 * complete results. Bytes and files differ only in the LineSource made for them; both tables then
 * go through one TableReader loop, and its errors pass to the caller.
 */
#include "plot_tables.h"

#include <cmath>
#include <random>

#include "format.h"
#include "read_number.h"

#include "m4.h"
#include "operation.h"
#include "table_file.h"

namespace plot_tables {

namespace {

Table read_whole(plot::LineSource& lines)
{
    plot::TableReader reader(lines);
    Table t;
    double v = 0;
    while (reader.next(v)) t.values.push_back(v);
    // Asked after the loop, as the layout is learned from the lines read; an empty file leaves it
    // unset.
    t.layout = reader.layout();
    return t;
}

}  // namespace

Table parse_table(std::string_view bytes, const std::string& file)
{
    plot::LineSource lines(bytes, file);
    return read_whole(lines);
}

Table read_table(const std::filesystem::path& path, const std::string& file)
{
    plot::LineSource lines(path, file);
    return read_whole(lines);
}

plot::LogBlock parse_log(std::string_view bytes, const std::string& file, std::size_t room)
{
    plot::LineSource lines(bytes, file);
    return plot::read_log(lines, room);
}

std::vector<std::size_t> m4(const std::vector<double>& y, double x0, double dx, double x_min, double x_max,
                            int columns)
{
    std::vector<std::uint64_t> index(y.size());
    for (std::size_t k = 0; k < index.size(); ++k) index[k] = k;
    return plot::m4(index, y, x0, dx, x_min, x_max, columns);
}

std::optional<core::Operation> infer_operation(const std::vector<double>& f1, const std::vector<double>& f2,
                                               const std::vector<double>& f3)
{
    const std::size_t n = f3.size();
    // Checked first because the loop indexes all three by f3's length.
    if (f1.size() != n || f2.size() != n) return std::nullopt;
    plot::OperationInference inference;
    for (std::size_t i = 0; i < n; ++i) inference.add(f1[i], f2[i], f3[i]);
    return inference.result();
}

double printed(double v)
{
    double back = 0;
    core::read_number(core::format_number(v), back);
    return back;
}

std::vector<double> random_walk(std::size_t n, unsigned seed, bool rounded)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise;
    std::vector<double> y(n);
    // The sum stays unrounded, and only the stored point is rounded: steps 0.4 and 0.4 store 0 and
    // 1, not 0 and 0.
    double walk = 0;
    for (double& v : y) v = rounded ? std::round(walk += noise(random)) : (walk += noise(random));
    return y;
}

}  // namespace plot_tables
