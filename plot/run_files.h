#pragma once
// The tables a run of either dialogue left in a directory.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "combine.h"

namespace plot {

enum class Program { first, second };

struct Series {
    std::string file;  // the file's name in the directory
    std::vector<double> values;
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
    std::vector<std::string> remarks;  // files missing or left out, for standard error
};

// Thrown when the directory holds none of the table files.
struct NoTables : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the tables in dir. Throws NoTables, BadLine for a malformed line, and
// std::runtime_error for a file that cannot be read.
Run read_run(const std::filesystem::path& dir);

}  // namespace plot
