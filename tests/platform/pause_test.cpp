#include "pause.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    unsigned long console_processes;
    bool input_redirected;
    bool output_redirected;
    bool waits;
};

// A double-click gives a console of one process; a program started from cmd.exe shares
// the console with it (2 or more); 0 means no console at all.
TEST(WaitForEnter, OnlyAloneOnItsConsoleAndNotRedirected)
{
    const Case cases[] = {
        {1, false, false, true},   // double-clicked
        {2, false, false, false},  // started from an open console
        {3, false, false, false},  // from a console, under another program
        {0, false, false, false},  // no console
        {1, true, false, false},   // answers from a file or pipe
        {1, false, true, false},   // output to a file or pipe
        {1, true, true, false},
        {2, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::waits_for_enter(c.console_processes, c.input_redirected,
                                            c.output_redirected),
                  c.waits)
            << c.console_processes << " processes, input redirected " << c.input_redirected
            << ", output redirected " << c.output_redirected;
}

}  // namespace
