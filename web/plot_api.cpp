// The page's picture of a run, compiled to WebAssembly and called from the page's
// plotting worker: the run's table files read and kept (read_table_files), checked by
// the run's answers (check.h: the run recomputed with the dialogues' own code, a verdict
// per file), else read by their own checks (read_run), and laid out as JSON
// (picture_json.h); the page draws what this lays out.
//
// tabulate_read reads the bytes of a run's table files and keeps them;
// tabulate_picture checks the files kept by the answers given (or inferred from them)
// and lays out the run, for a width, as often as asked: the x of the tables are the
// recomputed run's, or, where there are no answers, the fields'.

#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "options.h"
#include "picture_json.h"
#include "run_files.h"

namespace {

using plot::Grid;

// The numbers of the panels of the picture laid out last.
std::vector<std::vector<double>> panel_data;

// The bytes of the table files read last, for the check by recomputing the run; and the
// run by its tables' own checks, read only where the check cannot be made, or why it
// could not be read.
check::Files kept_files;
enum class Kept { nothing, files, too_large } kept = Kept::nothing;
std::optional<plot::Run> kept_run;
bool run_read = false;
std::string kept_failure = "файлы запуска не прочитаны";

// The run by its tables' own checks, of the files in the working directory: those lent
// for the read, and the bytes kept that are not there (given ahead, or all of them once
// the files lent are given back), put there for the while.
const std::optional<plot::Run>& plain_run()
{
    if (run_read) return kept_run;
    run_read = true;
    std::vector<std::string> put;
    for (const auto& [name, bytes] : kept_files)
        if (!std::ifstream(name).good()) {
            std::ofstream(name, std::ios::binary) << bytes;
            put.push_back(name);
        }
    try {
        kept_run = plot::read_run("");
    } catch (const std::exception& e) {
        kept_failure = e.what();
    }
    for (const std::string& name : put) std::remove(name.c_str());
    return kept_run;
}

// The table files kept for the check take at most so much of the module's memory (the
// files themselves are lent to it as well, and the recomputed run holds as much again).
constexpr std::uint64_t check_room = 256u << 20;

// Table files given ahead of the read, while the run writes the next: their bytes copied
// in by the worker, kept for the read that names them.
check::Files ahead_files;

std::uint64_t total_size(const check::Files& files)
{
    std::uint64_t n = 0;
    for (const auto& f : files) n += f.second.size();
    return n;
}

// The check of the files kept, by the program and the answers it was made with, and the
// run as the check has it (checked_run), where the files were checked.
struct KeptCheck {
    int program;
    std::string answers;
    check::Report report;
    std::optional<plot::Run> run;
};
std::optional<KeptCheck> kept_check;

// program: 1, 2, or 0 for the files' own; answers: as typed, blank for those inferred.
const KeptCheck& checked(int program, const std::string& answers)
{
    if (kept_check && kept_check->program == program && kept_check->answers == answers) return *kept_check;
    std::optional<check::Program> of;
    if (program != 0) of = program == 1 ? check::Program::tabulate1 : check::Program::tabulate2;
    std::optional<std::string> typed;
    if (answers.find_first_not_of(" \t\r\n") != std::string::npos) typed = answers;
    KeptCheck k{program, answers, {}, std::nullopt};
    if (kept == Kept::too_large) {
        k.report.failure = "таблицы больше " + std::to_string(check_room >> 20) + " МБ, их не проверить на странице";
    } else {
        plot::RunByAnswers checked = plot::run_by_answers("", kept_files, of, typed);
        k.report = std::move(checked.report);
        k.run = std::move(checked.run);
        k.report.run.files.clear();  // the recomputed bytes, as large as the files
    }
    kept_check = std::move(k);
    return *kept_check;
}

// The picture of the run kept, for the answers given, as JSON.
std::string picture(int columns, std::optional<Grid> tables_grid, std::optional<Grid> interpolation_grid, int program,
                    const std::string& answers)
{
    panel_data.clear();
    const bool any = kept == Kept::too_large || (kept == Kept::files && !kept_files.empty());
    const KeptCheck* check = any ? &checked(program, answers) : nullptr;
    const check::Report* report = check ? &check->report : nullptr;
    if (check && check->run)
        return plot::picture_json(*check->run, tables_grid, interpolation_grid, columns, report, panel_data);
    if (plain_run()) return plot::picture_json(*kept_run, tables_grid, interpolation_grid, columns, report, panel_data);
    return plot::failure_json(kept_failure, report);
}

std::string result;

}  // namespace

extern "C" {

// Room for the bytes of a table file given ahead of the read (the worker copies them in),
// in place of one given before under that name; null where the files given ahead would
// pass what the check keeps.
EMSCRIPTEN_KEEPALIVE char* tabulate_ahead(const char* name, double size)
{
    ahead_files.erase(name);
    if (!(size >= 0) || total_size(ahead_files) + size > check_room) return nullptr;
    std::string& bytes = ahead_files[name];
    bytes.resize(static_cast<std::size_t>(size));
    return bytes.data();
}

// Reads the table files in the working directory (lent for the while: the plotter's
// messages name them alone) and those given ahead that `ahead` names (separated by
// '/'; the others given ahead are dropped), and keeps their bytes, in place of those
// kept before (the run read by their own checks only where the check needs it):
// {"ok":true}, or ok false with the reason.
EMSCRIPTEN_KEEPALIVE const char* tabulate_read(const char* ahead)
{
    kept_run.reset();
    run_read = false;
    kept_check.reset();
    kept_files.clear();
    kept = Kept::nothing;
    panel_data.clear();
    for (std::string_view names(ahead); !names.empty();) {
        const std::size_t end = std::min(names.find('/'), names.size());
        const auto f = ahead_files.find(std::string(names.substr(0, end)));
        if (f != ahead_files.end()) kept_files.insert(ahead_files.extract(f));
        names.remove_prefix(std::min(end + 1, names.size()));
    }
    ahead_files.clear();
    try {
        const std::uint64_t given = total_size(kept_files);
        kept = given <= check_room && plot::read_table_files("", kept_files, check_room - given) ? Kept::files
                                                                                                  : Kept::too_large;
    } catch (const std::exception& e) {
        kept_failure = e.what();
        run_read = true;
        result = plot::failure_json(kept_failure);
        return result.c_str();
    }
    // Tables too large to keep are read now, while they are lent.
    if (kept == Kept::too_large) {
        plain_run();
        kept_files.clear();
    }
    result = "{\"ok\":true}";
    return result.c_str();
}

// The picture of the run kept, for panels `columns` pixels wide, with the check of its
// files by the answers (as typed; blank: inferred from the files) of the program (1, 2;
// 0: the one the files tell). x is the recomputed run's; where there are no answers,
// i·step + start where has_grid (the second program's resampled table:
// i·interpolation_step + start where has_interpolation), else the index i.
EMSCRIPTEN_KEEPALIVE const char* tabulate_picture(int columns, int has_grid, double start, double step,
                                                  int has_interpolation, double interpolation_step, int program,
                                                  const char* answers)
{
    std::optional<Grid> grid, interpolation;
    if (has_grid) grid = Grid{start, step};
    if (has_interpolation) interpolation = Grid{start, interpolation_step};
    try {
        result = picture(columns, grid, interpolation, program, answers);
    } catch (const std::exception& e) {
        result = plot::failure_json(e.what());
    }
    return result.c_str();
}

// A field of the page's picture read by the plotter's rule for --start (step 0) and its
// steps: {"ok":true,"value":v} or {"ok":false,"message":the plotter's words}.
EMSCRIPTEN_KEEPALIVE const char* tabulate_grid_value(const char* text, int step)
{
    double v = 0;
    const std::optional<std::string> fault = plot::grid_value(text, step != 0, v);
    result = fault ? "{\"ok\":false,\"message\":" + plot::json_string(*fault) + "}"
                   : "{\"ok\":true,\"value\":" + plot::json_number(v) + "}";
    return result.c_str();
}

// The values of table lines (one a line, in any of the tables' layouts) as the files
// print them: a JSON array of texts, null for a line of no layout.
EMSCRIPTEN_KEEPALIVE const char* tabulate_table_values(const char* lines)
{
    result = plot::table_values_json(lines);
    return result.c_str();
}

// The abscissas of points first … first + count − 1 on the grid x = i·step + start, as
// the tables print numbers: a JSON array of texts.
EMSCRIPTEN_KEEPALIVE const char* tabulate_abscissas(double start, double step, double first, int count)
{
    result = plot::abscissas_json(Grid{start, step}, static_cast<std::uint64_t>(first), count);
    return result.c_str();
}

EMSCRIPTEN_KEEPALIVE const double* tabulate_picture_data(int panel) { return panel_data.at(panel).data(); }

EMSCRIPTEN_KEEPALIVE int tabulate_picture_data_size(int panel)
{
    return static_cast<int>(panel_data.at(panel).size());
}

}  // extern "C"
