#pragma once
// The tables a run of either dialogue left in a directory.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "check.h"
#include "combine.h"
#include "options.h"
#include "least_squares.h"
#include "reduction.h"

namespace plot {

enum class Program { first, second };

// A table, reduced as it was read (reduction.h): a table of up to Reducer::default_room
// points keeps them all.
struct Series : Reduced {
    std::string file;  // the file's name in the directory
};

// A table of the directory that is not drawn, for a note on the picture.
struct LeftOut {
    std::string file;  // the file's name in the directory
    std::string why;   // as the picture's note says it: "другая сетка"
    bool resampled = false;  // the second program's lower panel (aprocsimation.txt, interpol.txt)
};

struct Run {
    Program program = Program::first;
    std::optional<Series> f1, f2, f3;
    std::optional<core::Operation> operation;  // what f3 is, where known
    // First program: the one of SUM.txt, residual.txt, multiplication.txt and
    // division.txt that is the fitted line of f3. Second program: "aprocsimation.txt".
    std::optional<Series> fit;
    // The least-squares line in the point number of the values the fit was checked
    // against (f3, or the log's last block), where it was.
    std::optional<FitCheck::Line> fit_line;
    // The dialogue's line of the fitted equation, of a run recomputed from its answers
    // (check.h); "" for none.
    std::string equation;
    // Second program: the resampled points of the last run, from "interpol.txt".
    std::optional<Series> resampled;
    std::vector<LeftOut> left_out;     // tables that fail a check of the run
    std::vector<std::string> remarks;  // files missing or left out, for standard error
    // Checked by recomputing it: the grids of the tables, as the dialogue computes them
    // (of the second program's resampled table too), and whether a table the run writes
    // holds other numbers than the answers give.
    std::optional<Grid> grid, interpolation;
    bool recomputed = false;
    bool differs = false;
};

// Thrown when the directory holds none of the table files.
struct NoTables : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the tables in dir, each reduced to at most about `room` points. The run is told
// by what its tables hold, whatever their files' times; a table that fails a check is
// left out, with a note and a remark that say which:
// - a table in the other program's layout (the program is F1.txt's);
// - F2.txt and f3.txt have F1.txt's length, and f3.txt is F1 ∘ F2 at every point for
//   one of the four operations;
// - a fitted table is the least-squares line of the values it was fitted to, within what
//   printing them to six digits allows (least_squares.h): the first program's of f3.txt,
//   which also tells which of several fit files is this run's, the second program's of
//   the last block of interpol.txt;
// - that block starts at f3.txt's first value and is as long as aprocsimation.txt.
// A table checked against one that was left out is left out too; a check that needs a
// file that is not there is not made. A fit file of the first program with a malformed
// line is left out, as one of four that may be an earlier run's; lines laid out
// otherwise than the dialogues write them, their numbers read (table_file.h), are
// remarked once per file. Throws NoTables, BadLine for another file's malformed line,
// and std::runtime_error for a file that cannot be read or is not a regular file.
Run read_run(const std::filesystem::path& dir, std::size_t room = Reducer::default_room);

// The same with the grids typed in the run (--start, --step, --interpolation-step),
// which the run keeps where its tables agree with them. On them also: F1 is x³ and F2
// x² (the first program's at its first point, the rest being x² resampled from a grid
// of its own) within what printing them with six digits allows, a table off at a few
// points being a changed one, off at most of them another grid's (F1 off at most
// makes the grid not the run's: x is then the point number); the second program's last
// block of the log is the resampling of f3's printed values at the interpolation step
// (core::resample), and ends where F1's interval does.
Run read_run(const std::filesystem::path& dir, const std::optional<Grid>& grid,
             const std::optional<Grid>& interpolation, std::size_t room = Reducer::default_room);

// The table files of dir that are there (check::table_files), read whole into files,
// when they take at most `limit` bytes in all; false, and none read, when they take
// more. Throws std::runtime_error as read_run does.
bool read_table_files(const std::filesystem::path& dir, check::Files& files, std::uint64_t limit);

// The run of the table files `present` of dir, checked by recomputing it (check.h): a
// table whose numbers are the run's (the same bytes, another layout, or one unit of the
// last digit apart) is drawn, the others are left out; each verdict but a match is said
// once per file in the remarks, in the check's words. The x of every table is the
// recomputation's.
Run checked_run(const std::filesystem::path& dir, const check::Files& present, const check::Report& report,
                std::size_t room = Reducer::default_room);

// The run by its answers: the check of the table files `present` of dir by recomputing
// the run, by the answers given, else by those inferred from the files, of the program
// given, else of the one the files tell; and the run as the check has it (checked_run)
// where the files were checked, none where not, the report's failure saying why.
struct RunByAnswers {
    check::Report report;
    std::optional<Run> run;
};
RunByAnswers run_by_answers(const std::filesystem::path& dir, const check::Files& present,
                            std::optional<check::Program> program, const std::optional<std::string>& answers);

}  // namespace plot
