// Reads and parses every table file of a run's directory, and does nothing else with the
// values: the floor that bench/plot_run.sh times tabulate-plot against.
//
//   plot_read_only DIR

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "check.h"
#include "table_file.h"
#include "table_layout.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: plot_read_only DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        unsigned long long points = 0;
        double sum = 0;
        // The tables, then the log, of its own layout.
        for (const std::string& name : check::table_files()) {
            if (name == core::log_file || !std::filesystem::exists(dir / name)) continue;
            plot::LineSource lines(dir / name, name);
            plot::TableReader reader(lines);
            for (double v = 0; reader.next(v);) sum += v;
            points += reader.count();
        }
        if (std::filesystem::exists(dir / core::log_file)) {
            std::string_view line;
            bool cut = false;
            plot::LineSource lines(dir / core::log_file, core::log_file);
            while (lines.next(line, cut)) {
                const auto fields = core::table_line_fields(core::TableLayout::log, line);
                double v = 0;
                if (fields && core::read_table_value(fields->value, v)) sum += v;
                ++points;
            }
        }
        std::printf("%llu points, sum %g\n", points, sum);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plot_read_only: %s\n", e.what());
        return 1;
    }
    return 0;
}
