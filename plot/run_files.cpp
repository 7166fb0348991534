#include "run_files.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "operation.h"
#include "platform.h"
#include "table_file.h"
#include "table_layout.h"

namespace fs = std::filesystem;

namespace plot {

namespace {

constexpr core::Operation operations[] = {core::Operation::sum, core::Operation::difference, core::Operation::product,
                                    core::Operation::quotient};

// The files of a directory, each read when first asked for.
class Directory {
public:
    explicit Directory(fs::path dir) : dir_(std::move(dir)) {}

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Whether the file is there; a name that cannot be looked up (a loop of symbolic
    // links, a directory that cannot be searched) is reported with the system's reason.
    bool has(const std::string& name) const
    {
        std::error_code ec;
        if (fs::exists(fs::status(dir_ / name, ec))) return true;
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw std::runtime_error("не удалось открыть " + path(name) + ": " + platform::user_error_text(ec.value()));
        return false;
    }
    fs::file_time_type written(const std::string& name) const
    {
        std::error_code ec;
        return fs::last_write_time(dir_ / name, ec);
    }
    // The table in the file, or null when there is no such file.
    Table* table(const std::string& name)
    {
        if (const auto it = tables_.find(name); it != tables_.end()) return &it->second;
        if (!has(name)) return nullptr;
        return &tables_.emplace(name, read_table(dir_ / name, path(name))).first->second;
    }

private:
    fs::path dir_;
    std::map<std::string, Table> tables_;
};

std::optional<Program> program_of(const Table& t)
{
    if (!t.format) return std::nullopt;
    return *t.format == core::TableLayout::wide ? Program::first : Program::second;
}

}  // namespace

Run read_run(const fs::path& dir)
{
    Directory d(dir);
    const bool has_fit = std::any_of(std::begin(operations), std::end(operations),
                                     [&](core::Operation op) { return d.has(core::fit_file(op)); });
    const bool has_second = d.has("interpol.txt") || d.has("aprocsimation.txt");
    if (!has_fit && !has_second && !d.has("F1.txt") && !d.has("F2.txt") && !d.has("f3.txt"))
        throw NoTables("в каталоге " + dir.string() +
                       " нет файлов таблиц (F1.txt, F2.txt, f3.txt, SUM.txt, residual.txt, "
                       "multiplication.txt, division.txt, interpol.txt, aprocsimation.txt)");

    // The program is the one that wrote F1.txt, which every run writes first; empty
    // tables do not tell, the files only one program writes do.
    Run run;
    std::optional<Program> program;
    for (const char* name : {"F1.txt", "F2.txt", "f3.txt"})
        if (const Table* t = d.table(name); !program && t) program = program_of(*t);
    run.program = program ? *program : has_second && !has_fit ? Program::second : Program::first;

    // A table in the other program's line format is from another run.
    const auto take = [&](const std::string& name) -> std::optional<Series> {
        Table* t = d.table(name);
        if (!t) return std::nullopt;
        const std::optional<Program> by = program_of(*t);
        if (by && *by != run.program) {
            run.remarks.push_back(d.path(name) + ": таблица другой программы, не показана");
            return std::nullopt;
        }
        return Series{name, std::move(t->values)};
    };
    const auto missing = [&](const std::string& name) { run.remarks.push_back("нет файла " + d.path(name)); };
    for (const char* name : {"F1.txt", "F2.txt", "f3.txt"})
        if (!d.has(name)) missing(name);
    run.f1 = take("F1.txt");
    run.f2 = take("F2.txt");
    run.f3 = take("f3.txt");
    std::optional<core::Operation> inferred;
    if (run.f1 && run.f2 && run.f3) inferred = infer_operation(run.f1->values, run.f2->values, run.f3->values);

    if (run.program == Program::first) {
        // The newest fit file names the operation; of files written at the same moment,
        // the one of the operation f3 was made by, else the first in the menu.
        std::optional<core::Operation> newest;
        fs::file_time_type newest_written;
        for (core::Operation op : operations) {
            if (!d.has(core::fit_file(op))) continue;
            const fs::file_time_type written = d.written(core::fit_file(op));
            if (!newest || written > newest_written || (written == newest_written && inferred == op)) {
                newest = op;
                newest_written = written;
            }
        }
        if (newest) {
            run.operation = newest;
            run.fit = take(core::fit_file(*newest));
        } else {
            run.operation = inferred;
            run.remarks.push_back("нет ни одного из файлов SUM.txt, residual.txt, multiplication.txt, "
                                  "division.txt в каталоге " + dir.string());
        }
        return run;
    }

    run.operation = inferred;
    if (!d.has("aprocsimation.txt")) missing("aprocsimation.txt");
    run.fit = take("aprocsimation.txt");
    if (!d.has("interpol.txt")) {
        missing("interpol.txt");
        return run;
    }
    // The log keeps every run's points; its last block is this run's only when it is as
    // long as the fitted table (a run with no resampled point adds no block).
    std::vector<double> block = read_log_last_block(dir / "interpol.txt", d.path("interpol.txt"));
    if (run.fit && run.fit->values.size() == block.size())
        run.resampled = Series{"interpol.txt", std::move(block)};
    else if (run.fit)
        run.remarks.push_back(d.path("interpol.txt") + ": последний блок (" + std::to_string(block.size()) +
                              " точек) не той же длины, что aprocsimation.txt (" +
                              std::to_string(run.fit->values.size()) + "): он от другого запуска, не показан");
    else
        run.remarks.push_back(d.path("interpol.txt") + ": без aprocsimation.txt не видно, от какого "
                              "запуска последний блок, не показан");
    return run;
}

}  // namespace plot
