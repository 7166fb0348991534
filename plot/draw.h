#pragma once
// The picture of a run, drawn with PLplot.

#include <cstdio>
#include <optional>
#include <string>

#include "options.h"
#include "run_files.h"

namespace plot {

struct Picture {
    std::FILE* stream = nullptr;  // written by PLplot, which closes it
    Format format = Format::png;
    int width = 1200;  // pixels (points in a PDF)
    int height = 800;
    std::optional<Grid> grid;           // of the tables, else x is the index
    std::optional<Grid> interpolation;  // of the second program's resampled table
};

// The PLplot device that writes the format, and whether this PLplot has it.
const char* device_of(Format format);
bool has_device(const char* name);

// Draws the run into picture.stream: the first program's tables on one set of axes, the
// second program's on two (the tables, then the resampled points and the fitted line).
// Throws BadRange, before anything is drawn, when the abscissas of a table are not
// finite or cannot be told apart.
void draw(const Run& run, const Picture& picture);

}  // namespace plot
