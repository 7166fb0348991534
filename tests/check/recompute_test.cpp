// The recomputation gives the very bytes the programs write, for both programs on
// answers of every kind: refused numbers asked again, input ending early, an earlier
// run's log appended to.

#include <gtest/gtest.h>

#include <string>

#include "check.h"
#include "run_program.h"

namespace {

struct Case {
    friend void PrintTo(const Case& c, std::ostream* os) { *os << check::program_name(c.program) << " " << c.answers; }
    check::Program program;
    std::string answers;
};

class Recompute : public testing::TestWithParam<Case> {};

TEST_P(Recompute, GivesTheProgramsFiles)
{
    const Case& c = GetParam();
    Scratch scratch;
    const Result real = run_program(program(check::program_name(c.program)), c.answers, scratch.dir());
    const check::Run run = check::recompute(c.program, c.answers);
    EXPECT_EQ(run.status, real.status);
    std::map<std::string, std::string> tables;
    for (const std::string& name : check::table_files())
        if (const auto f = real.files.find(name); f != real.files.end()) tables.insert(*f);
    EXPECT_EQ(run.files, tables);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, Recompute,
    testing::Values(Case{check::Program::tabulate1, "0 1 0.1 0.2 1\n"},
                    Case{check::Program::tabulate1, "-1 1 0.1 0.05 0.3 4\n"},  // a second step refused
                    Case{check::Program::tabulate1, "0 2 0.01 0.03 2\n"},
                    Case{check::Program::tabulate1, "1 3 0.25 0.5 3\n"},
                    Case{check::Program::tabulate1, "0 1 0.1 0.2 7\n"},       // no operation
                    Case{check::Program::tabulate1, "0 1 x 0.1 0.2\n"},       // refused text, input ends
                    Case{check::Program::tabulate2, "0 1 0.1 1 0.05\n"},
                    Case{check::Program::tabulate2, "-1 1 0.1 4 0.05\n"},
                    Case{check::Program::tabulate2, "0 1 0.1 3\n"},            // input ends at the last prompt
                    Case{check::Program::tabulate2, "0 1 0 0.1 2 0.3\n"},     // a step refused
                    Case{check::Program::tabulate2, "1000000 1000000.0000001 1e-8 1 1e-8\n"},
                    Case{check::Program::tabulate2,
                         "0.5 0.50000000000050004 2.5002222514558525e-13 2 1.2501111257279263e-13\n"}));

TEST(Recompute, AppendsToTheLogAsTheProgramDoes)
{
    // The program's second run appends its block; the recomputation gives that block.
    Scratch scratch;
    const std::string tabulate2 = program("tabulate2");
    const Result first = run_program(tabulate2, "0 1 0.5 1 0.25\n", scratch.dir());
    const Result second = run_program(tabulate2, "0 1 0.1 2 0.5\n", scratch.dir());
    ASSERT_EQ(second.status, 0);
    const check::Run run = check::recompute(check::Program::tabulate2, "0 1 0.1 2 0.5\n");
    const std::string& log = second.files.at("interpol.txt");
    EXPECT_EQ(log, first.files.at("interpol.txt") + run.files.at("interpol.txt"));
}

}  // namespace
