#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "programs.h"

namespace {

// The names the top CMakeLists.txt reads from the list, given to this test by the build.
TEST(Programs, TheBuildReadsTheirNames)
{
    std::string names;
    for (const core::Program& p : core::programs()) names += std::string(names.empty() ? "" : ",") + p.name;
    EXPECT_EQ(names, TABULATE_DIALOGUES);
}

TEST(Programs, AreFoundByName)
{
    for (const core::Program& p : core::programs()) EXPECT_EQ(core::program_named(p.name), &p);
    EXPECT_EQ(core::program_named("tabulate"), nullptr);
    EXPECT_EQ(core::program_named(""), nullptr);
}

struct PointsCase {
    const char* program;
    std::vector<double> answers;
    double points;
};

// The points of the grids of the answers read so far: each step's once both ends are
// read; a step the dialogue refuses (no points, not finite) adds none; past the largest
// int, as many as the grid has.
TEST(Programs, AnsweredPointsAreThoseOfTheGridsRead)
{
    const PointsCase cases[] = {
        {"tabulate1", {}, 0},
        {"tabulate1", {0, 1}, 0},
        {"tabulate1", {0, 1, 0.1}, 11},
        {"tabulate1", {0, 1, 0.1, 0.2}, 17},
        {"tabulate1", {0, 1, 0.1, 0.2, 1}, 17},
        {"tabulate1", {0, 1, 0.1, 0.2, 1, 5}, 17},  // past the dialogue's questions
        {"tabulate1", {1, 0, 0.1}, 0},
        {"tabulate1", {0, 1, NAN, 0.5}, 3},
        {"tabulate1", {0, 1, 1e-10}, 1e10 + 1},
        {"tabulate2", {0, 1, 0.1}, 11},
        {"tabulate2", {0, 1, 0.1, 1}, 11},
        {"tabulate2", {0, 1, 0.1, 1, 0.05}, 32},
        {"tabulate2", {0, 1, 0.1, 1e-7, 0.05}, 32},  // the menu's answer is no step
        {"tabulate2", {0, 1, 0.3}, 4},                  // 1 / 0.3 + 1, truncated
    };
    for (const PointsCase& c : cases) {
        const core::Program* p = core::program_named(c.program);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(core::answered_points(*p, c.answers), c.points) << c.program << " " << c.answers.size();
    }
}

}  // namespace
