#include "run_files.h"

#include <algorithm>
#include <map>
#include <memory>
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

// The names of a directory's files.
class Directory {
public:
    explicit Directory(fs::path dir) : dir_(std::move(dir)) {}

    fs::path at(const std::string& name) const { return dir_ / name; }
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

private:
    fs::path dir_;
};

// A table as it was read: reduced, its layout and when it was written.
struct Read {
    Series series;
    std::optional<core::TableLayout> format;
    platform::FileTime written;
};

std::optional<Program> program_of(const Read& t)
{
    if (!t.format) return std::nullopt;
    return *t.format == core::TableLayout::wide ? Program::first : Program::second;
}

// A table file being read, one value at a time.
struct Reading {
    Reading(const Directory& d, const std::string& name, std::size_t room)
        : name(name), lines(d.at(name), d.path(name)), reader(lines), points(room)
    {
    }
    std::string name;
    LineSource lines;
    TableReader reader;
    Reducer points;
    double value = 0;

    bool next()
    {
        if (!reader.next(value)) return false;
        points.add(value);
        return true;
    }
    Read done()
    {
        Read r{Series{points.take(), name}, reader.format(), lines.written()};
        return r;
    }
};

// Reads the table in the file to its end.
Read read_whole(const Directory& d, const std::string& name, std::size_t room)
{
    Reading r(d, name, room);
    while (r.next()) {
    }
    return r.done();
}


}  // namespace

// An empty dir is the working directory, and the messages name its files alone (the
// page's files, as the user sees them).
Run read_run(const fs::path& dir, std::size_t room)
{
    Directory d(dir);
    const bool has_fit = std::any_of(std::begin(operations), std::end(operations),
                                     [&](core::Operation op) { return d.has(core::fit_file(op)); });
    const bool has_second = d.has(core::log_file) || d.has(core::fit2_file);
    if (!has_fit && !has_second && !d.has(core::f1_file) && !d.has(core::f2_file) && !d.has(core::f3_file))
        throw NoTables((dir.empty() ? std::string() : "в каталоге " + dir.string() + " ") +
                       "нет файлов таблиц (F1.txt, F2.txt, f3.txt, SUM.txt, residual.txt, "
                       "multiplication.txt, division.txt, interpol.txt, aprocsimation.txt)");

    Run run;
    const auto missing = [&](const std::string& name) { run.remarks.push_back("нет файла " + d.path(name)); };
    for (const char* name : {core::f1_file, core::f2_file, core::f3_file})
        if (!d.has(name)) missing(name);

    // F1, F2 and f3 are read side by side, a point of each at a time, so that the
    // operation that made f3 is checked at every point without keeping the tables.
    std::vector<std::unique_ptr<Reading>> side;
    for (const char* name : {core::f1_file, core::f2_file, core::f3_file})
        if (d.has(name)) side.push_back(std::make_unique<Reading>(d, name, room));
    OperationInference inference;
    bool all_three = side.size() == 3;
    for (bool more = true; more;) {
        more = false;
        bool each = true;
        for (const auto& r : side) {
            const bool got = r->next();
            more = more || got;
            each = each && got;
        }
        if (each && all_three) inference.add(side[0]->value, side[1]->value, side[2]->value);
        else if (more) all_three = false;  // the tables differ in length
    }
    std::map<std::string, Read> tables;
    for (const auto& r : side) tables.emplace(r->name, r->done());
    side.clear();
    const Read* f1 = tables.count(core::f1_file) ? &tables.at(core::f1_file) : nullptr;

    // The program is the one that wrote F1.txt, which every run writes first; empty
    // tables do not tell, the files only one program writes do.
    std::optional<Program> program;
    for (const char* name : {core::f1_file, core::f2_file, core::f3_file})
        if (const auto it = tables.find(name); !program && it != tables.end()) program = program_of(it->second);
    run.program = program ? *program : has_second && !has_fit ? Program::second : Program::first;

    // A table is of another run when it is in the other program's layout, when it was
    // written before F1.txt, or, where it has one point per point of F1.txt, when its
    // length is not F1's.
    const auto leave_out = [&](const std::string& name, const std::string& why, const std::string& note,
                               bool resampled) {
        run.remarks.push_back(d.path(name) + ": " + why);
        run.left_out.push_back({name, note, resampled});
    };
    const auto of_this_run = [&](const Read& t, bool as_long_as_f1, bool resampled) {
        const std::string& name = t.series.file;
        const std::optional<Program> by = program_of(t);
        if (by && *by != run.program) {
            leave_out(name, "таблица другой программы, не показана", "таблица другой программы", resampled);
            return false;
        }
        if (!f1 || &t == f1) return true;
        if (t.written < f1->written) {
            leave_out(name, "записан раньше F1.txt: он от другого запуска, не показан", "записан раньше F1.txt",
                      resampled);
            return false;
        }
        if (as_long_as_f1 && t.series.count != f1->series.count) {
            const std::string lengths =
                "длина " + std::to_string(t.series.count) + ", у F1.txt " + std::to_string(f1->series.count);
            leave_out(name, lengths + ": он от другого запуска, не показан", lengths, resampled);
            return false;
        }
        return true;
    };
    const auto take = [&](Read& t, bool as_long_as_f1, bool resampled = false) -> std::optional<Series> {
        if (!of_this_run(t, as_long_as_f1, resampled)) return std::nullopt;
        return std::move(t.series);
    };
    if (const auto it = tables.find(core::f1_file); it != tables.end()) run.f1 = take(it->second, true);
    if (const auto it = tables.find(core::f2_file); it != tables.end()) run.f2 = take(it->second, true);
    if (const auto it = tables.find(core::f3_file); it != tables.end()) run.f3 = take(it->second, true);
    std::optional<core::Operation> inferred;
    if (run.f1 && run.f2 && run.f3 && all_three) inferred = inference.result();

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
        run.operation = inferred;
        if (newest) {
            Read fit = read_whole(d, core::fit_file(*newest), room);
            run.fit = take(fit, true);
            if (run.fit) run.operation = newest;
        } else {
            run.remarks.push_back("нет ни одного из файлов SUM.txt, residual.txt, multiplication.txt, "
                                  "division.txt" + (dir.empty() ? std::string() : " в каталоге " + dir.string()));
        }
        return run;
    }

    run.operation = inferred;
    if (d.has(core::fit2_file)) {
        Read fit = read_whole(d, core::fit2_file, room);
        run.fit = take(fit, false, true);
    } else {
        missing(core::fit2_file);
    }
    if (!d.has(core::log_file)) {
        missing(core::log_file);
        return run;
    }
    // The log keeps every run's points; its last block is this run's only when it is
    // whole, not older than F1.txt, and as long as the fitted table (a run with no
    // resampled point adds no block).
    LineSource lines(d.at(core::log_file), d.path(core::log_file));
    LogBlock block = read_log(lines, room);
    const std::string log = d.path(core::log_file);
    if (block.skipped_count > 0) {
        std::string numbers;
        for (std::size_t n : block.skipped) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
        if (block.skipped_count > block.skipped.size())
            numbers += " и ещё " + std::to_string(block.skipped_count - block.skipped.size());
        run.remarks.push_back(log + ": повреждённые строки до последнего блока пропущены: " + numbers);
    }
    const std::uint64_t n = block.points.count;
    if (block.damaged_line) {
        run.remarks.push_back(log + ":" + std::to_string(block.damaged_line) +
                              ": последний блок повреждён (строка оборвана или не по порядку), он не показан");
        run.left_out.push_back({core::log_file, "последний блок повреждён", true});
    } else if (f1 && lines.written() < f1->written) {
        leave_out(core::log_file, "записан раньше F1.txt: последний блок от другого запуска, не показан",
                  "записан раньше F1.txt", true);
    } else if (run.fit && run.fit->count == n) {
        run.resampled = Series{std::move(block.points), core::log_file};
    } else if (run.fit) {
        leave_out(core::log_file,
                  "последний блок (" + std::to_string(n) + " точек) не той же длины, что aprocsimation.txt (" +
                      std::to_string(run.fit->count) + "): он от другого запуска, не показан",
                  "длина последнего блока " + std::to_string(n) + ", у aprocsimation.txt " +
                      std::to_string(run.fit->count),
                  true);
    } else {
        run.remarks.push_back(log + ": без aprocsimation.txt не видно, от какого запуска последний блок, не показан");
    }
    return run;
}

}  // namespace plot
