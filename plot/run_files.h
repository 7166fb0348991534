#pragma once
// The tables a run of either dialogue left in a directory.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "combine.h"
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
    std::string why;
    bool resampled = false;  // the second program's lower panel (aprocsimation.txt, interpol.txt)
};

struct Run {
    Program program = Program::first;
    std::optional<Series> f1, f2, f3;
    std::optional<core::Operation> operation;  // what f3 is, where known
    // First program: the fitted line of the newest of SUM.txt, residual.txt,
    // multiplication.txt and division.txt. Second program: "aprocsimation.txt".
    std::optional<Series> fit;
    // Second program: the resampled points of the last run, from "interpol.txt".
    std::optional<Series> resampled;
    std::vector<LeftOut> left_out;     // tables of another run
    std::vector<std::string> remarks;  // files missing or left out, for standard error
};

// Thrown when the directory holds none of the table files.
struct NoTables : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the tables in dir, each reduced to at most about `room` points. A table of
// another run is left out: one in the other program's layout, one written before F1.txt,
// and F2.txt, f3.txt or the first program's fitted line when its length is not that of
// F1.txt. Throws NoTables, BadLine for a malformed line, and std::runtime_error for a
// file that cannot be read or is not a regular file.
Run read_run(const std::filesystem::path& dir, std::size_t room = Reducer::default_room);

}  // namespace plot
