#pragma once
// The programs: each one's name, the answers its dialogue asks for, in order, a line of
// answers that runs it to the end, and the table files it writes. The one list of them:
// the check, the page and the build (the top CMakeLists.txt reads the names) take them
// from here.

#include <string_view>
#include <vector>

namespace core {

// What an answer is to the dialogue: the interval's ends, a step of a grid over it (the
// tables' own, the second function's, the interpolation's), or the menu's choice.
enum class Answer { start, ending, step, operation };

struct Program {
    const char* name;
    std::vector<Answer> answers;
    const char* example;
    std::vector<const char*> files;  // every table file it may write, as a report lists them
    const char* appended;            // the file it appends to, kept across runs; or nullptr
};

const std::vector<Program>& programs();
// The program of that name; nullptr for none.
const Program* program_named(std::string_view name);

// The points of the grids that the answers read so far give (the first of them, in the
// dialogue's order): for each step, with both ends read, its grid's point count, the
// dialogue's own, uncapped; 0 for a step that gives none or is not finite.
double answered_points(const Program& program, const std::vector<double>& answers);

}  // namespace core
