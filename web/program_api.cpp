// What a program's module tells the page while its dialogue runs, beside its console
// (platform/web_console.cpp): the points of the grids that the numbers read so far give,
// by which the page tells, before the tables are made, whether the run would pass what
// a tab holds. TABULATE_PROGRAM is the program's name in core's list.

#include <emscripten.h>

#include <vector>

#include "programs.h"

namespace {

std::vector<double> answers;  // the answers taken so far, in the dialogue's order

}  // namespace

extern "C" {

// A number the dialogue read; repeat: it answers again the prompt of the number before,
// which it replaces. Returns the points of the grids of the answers taken so far.
EMSCRIPTEN_KEEPALIVE double tabulate_number_read(double value, int repeat)
{
    if (repeat && !answers.empty())
        answers.back() = value;
    else
        answers.push_back(value);
    return core::answered_points(*core::program_named(TABULATE_PROGRAM), answers);
}

}  // extern "C"
