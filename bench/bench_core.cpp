// Hot paths of a large run: formatting a number and a table line, a table written in
// blocks with and without spare threads, tabulation,
// resampling and the line fit, each per point; and reading the tables back, per
// number and per line.

#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "parallel.h"
#include "table_writer.h"
#include "fit.h"
#include "format.h"
#include "interpolation.h"
#include "read_number.h"
#include "tabulate.h"
#include "table_file.h"

namespace {

constexpr int points = 100001;  // [0, 1] with step 1e-5
constexpr double step = 1e-5;

void FormatNumber(benchmark::State& state)
{
    char buf[core::number_room];
    double v = 0.123456789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::format_number(buf, v));
        v += 1e-7;
    }
}
BENCHMARK(FormatNumber);

// The values of a whole table, x^3 on [0, 1]: every decade from 1e-15 up, exponent
// notation below 1e-4.
void FormatTable(benchmark::State& state)
{
    const std::vector<double> y = core::tabulate_cube(points, step, 0);
    char buf[core::number_room];
    for (auto _ : state)
        for (double v : y) benchmark::DoNotOptimize(core::format_number(buf, v));
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(FormatTable);

void FormatIndex(benchmark::State& state)
{
    char buf[core::number_room];
    for (auto _ : state)
        for (int i = 0; i < points; ++i) benchmark::DoNotOptimize(core::format_index(buf, i));
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(FormatIndex);

void TableLine_(benchmark::State& state)
{
    std::ostringstream out;
    int i = 0;
    for (auto _ : state) {
        edge::TableLine().point(core::TableLayout::wide, i, i * 1e-6).write_to(out);
        if (++i == 1000000) {
            i = 0;
            out.str("");
        }
    }
}
BENCHMARK(TableLine_)->Name("TableLine");

// A stream that takes everything and keeps nothing.
struct Discard : std::streambuf {
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int overflow(int c) override { return c; }
};

// A table line composed in place at the end of a block's text, as the tables are
// written; the text emptied whenever it holds a whole block.
void BlockLine(benchmark::State& state)
{
    edge::BlockText text;
    int i = 0, lines = 0;
    for (auto _ : state) {
        text.put(edge::TableLine(text).point(core::TableLayout::wide, i, i * 1e-6));
        if (++lines == edge::BlockText::lines) {
            benchmark::DoNotOptimize(text.view().data());
            text.clear();
            lines = 0;
        }
        if (++i == 1000000) i = 0;
    }
}
BENCHMARK(BlockLine);

// A table of 100,001 lines composed in blocks and written, by the calling thread alone
// (0) and with the spare threads (1), per line.
void WriteInBlocks(benchmark::State& state)
{
    Discard discard;
    std::ostream out(&discard);
    const std::vector<double> values = core::tabulate_cube(points, step, 0);
    const int workers = state.range(0) == 0 ? 0 : edge::spare_threads();
    for (auto _ : state) {
        edge::write_in_blocks(
            points,
            [&](int first, int last, edge::Block& block) {
                for (int i = first; i < last; ++i)
                    block.shown.put(edge::TableLine(block.shown).point(core::TableLayout::wide, i, values[i]));
            },
            [&](const edge::Block& block) { edge::put(out, block.shown.view()); }, workers);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(WriteInBlocks)->Arg(0)->Arg(1)->UseRealTime();

void Tabulate(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(core::tabulate_cube(points, step, 0));
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(Tabulate);

void Resample(benchmark::State& state)
{
    const std::vector<double> y = core::tabulate_square(points / 2 + 1, 2 * step, 0);
    for (auto _ : state) benchmark::DoNotOptimize(core::resample(y, 2 * step, 0, 1, step));
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(Resample);

void FitLine(benchmark::State& state)
{
    const std::vector<double> y = core::tabulate_cube(points, step, 0);
    for (auto _ : state) {
        const core::Line line = core::fit_line(y, step, 0);
        benchmark::DoNotOptimize(core::line_table(line, points, step, 0));
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(FitLine);

// The texts of the cube's values on the grid, as a table holds them.
std::vector<std::string> cube_texts()
{
    std::vector<std::string> texts;
    for (double v : core::tabulate_cube(points, step, 0)) texts.push_back(core::format_number(v));
    return texts;
}

void ReadNumber(benchmark::State& state)
{
    const std::vector<std::string> texts = cube_texts();
    std::size_t i = 0;
    double v;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::read_number(texts[i], v));
        if (++i == texts.size()) i = 0;
    }
}
BENCHMARK(ReadNumber);

// A whole table file of the first program (the wider lines) read from memory, as the
// plotter reads its files: line by line, each value handed on.
void ReadTableFile(benchmark::State& state)
{
    std::string bytes;
    const std::vector<std::string> texts = cube_texts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        bytes += "                  X=" + std::to_string(i) + "                  Y=" + texts[i] + " \n";
    for (auto _ : state) {
        plot::LineSource lines(std::string_view(bytes), "F1.txt");
        plot::TableReader reader(lines);
        double sum = 0;
        for (double v = 0; reader.next(v);) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(ReadTableFile);

}  // namespace

BENCHMARK_MAIN();
