/*
 * Keeps the programs in one static list, searched by name, whose answer kinds tell the point
 * count, by position alone, what each number read so far means.
 */
#include "programs.h"

#include <cmath>

#include "grid.h"
#include "table_layout.h"

namespace core {

// One program a line "{"name",": the top CMakeLists.txt reads the names so.
const std::vector<Program>& programs()
{
    // Built on the first call and kept until exit, so the pointers program_named hands out stay
    // valid.
    static const std::vector<Program> list = {
        {"tabulate1",
         {Answer::start, Answer::ending, Answer::step, Answer::step, Answer::operation},
         "0 1 0.1 0.2 1",
         {f1_file, f2_file, f3_file, fit_file(Operation::sum), fit_file(Operation::difference),
          fit_file(Operation::product), fit_file(Operation::quotient)},
         nullptr},
        {"tabulate2",
         {Answer::start, Answer::ending, Answer::step, Answer::operation, Answer::step},
         "0 1 0.1 1 0.05",
         {f1_file, f2_file, f3_file, fit2_file, log_file},
         log_file},
    };
    return list;
}

const Program* program_named(std::string_view name)
{
    for (const Program& p : programs())
        if (name == p.name) return &p;
    return nullptr;
}

double answered_points(const Program& program, const std::vector<double>& answers)
{
    // NaN marks an end not yet read; the isfinite test below drops a step whose count comes out
    // NaN.
    double start = NAN, ending = NAN, points = 0;
    for (std::size_t k = 0; k < answers.size() && k < program.answers.size(); ++k) {
        switch (program.answers[k]) {
        case Answer::start: start = answers[k]; break;
        case Answer::ending: ending = answers[k]; break;
        case Answer::step: {
            // Kept as a double, since a tiny step can give a count too large for an int.
            const double count = std::trunc(count_before_truncation(start, ending, answers[k]));
            if (std::isfinite(count) && count > 0) points += count;
            break;
        }
        case Answer::operation: break;
        }
    }
    return points;
}

}  // namespace core
