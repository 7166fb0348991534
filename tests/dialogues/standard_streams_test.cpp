// Standard streams that fail: output that cannot be written and input that cannot be
// read end the run with a message and status 1, and the files already written stay.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialogue_text.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// /dev/full, closed and directory descriptors are POSIX matters; wine puts its own layer
// between them and a Windows program.
#define SKIP_WINDOWS_PROGRAMS() \
    if (windows_programs()) GTEST_SKIP() << "POSIX streams only"

// Whether these tests, and so the programs of their build, run under AddressSanitizer,
// whose shadow memory needs more address space than a limit on it leaves.
constexpr bool address_sanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

struct Case {
    const char* program;
    const char* input;
};

const Case cases[] = {{"tabulate1", "0 1 0.25 0.5 4\n"}, {"tabulate2", "-1 1 0.5 4 0.25\n"}};

std::size_t occurrences(const std::string& haystack, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1))
        ++n;
    return n;
}

TEST(StandardOutput, UnwritableIsReportedOnceWithStatusOne)
{
    SKIP_WINDOWS_PROGRAMS();
    for (const Case& c : cases) {
        Scratch good_dir;
        const Result good = run_program(program(c.program), c.input, good_dir.dir());
        ASSERT_EQ(good.status, 0) << c.program;

        struct Way {
            const char* name;
            RunOptions options;
            const char* reason;
        };
        RunOptions full;
        full.stdout_path = "/dev/full";
        RunOptions closed;
        closed.stdout_closed = true;
        for (const Way& way : {Way{"/dev/full", full, "No space left on device"},
                               Way{"closed", closed, "Bad file descriptor"}}) {
            Scratch s;
            const Result run = run_program(program(c.program), c.input, s.dir(), way.options);
            const std::string message = cp("Не удалось записать стандартный вывод: ") + way.reason;
            EXPECT_EQ(run.status, 1) << c.program << ", " << way.name;
            EXPECT_EQ(occurrences(run.err, message), 1u) << c.program << ", " << way.name << ": " << run.err;
            EXPECT_EQ(run.files, good.files) << c.program << ", " << way.name;
        }
    }
}

// A table file that cannot be written is reported by name; standard output is intact.
TEST(StandardOutput, FullTableFileIsReportedAndTheDialogueGoesOn)
{
    SKIP_WINDOWS_PROGRAMS();
    for (const Case& c : cases) {
        Scratch good_dir;
        const Result good = run_program(program(c.program), c.input, good_dir.dir());
        Scratch s;
        fs::create_symlink("/dev/full", s.dir() / "F1.txt");
        const Result run = run_program(program(c.program), c.input, s.dir());
        EXPECT_EQ(run.status, 1) << c.program;
        EXPECT_EQ(run.out, good.out) << c.program;
        EXPECT_EQ(run.err, cp("Не удалось записать файл \"F1.txt\": No space left on device\n")) << c.program;
        auto expected = good.files;
        expected.erase("F1.txt");
        EXPECT_EQ(run.files, expected) << c.program;
    }
}

// Input that fails at once ends the run at the first prompt: no endless repetition.
TEST(StandardInput, UnreadableEndsTheRunLikeTheEndOfInput)
{
    SKIP_WINDOWS_PROGRAMS();
    Scratch somewhere;
    struct Way {
        const char* name;
        RunOptions options;
        const char* reason;
    };
    RunOptions directory;
    directory.stdin_path = somewhere.dir().string();
    RunOptions closed;
    closed.stdin_closed = true;
    for (Way way : {Way{"a directory", directory, "Is a directory"},
                    Way{"closed", closed, "Bad file descriptor"}}) {
        way.options.time_limit = 10;
        for (const Case& c : cases) {
            Scratch s;
            const Result run = run_program(program(c.program), "", s.dir(), way.options);
            EXPECT_EQ(run.status, 1) << c.program << ", " << way.name;
            EXPECT_EQ(run.out, text::start) << c.program << ", " << way.name;
            EXPECT_EQ(run.err, cp("Не удалось прочитать стандартный ввод: ") + way.reason + "\n")
                << c.program << ", " << way.name;
            EXPECT_TRUE(run.files.empty()) << c.program << ", " << way.name;
        }
    }
}

// Memory: an address space that holds neither the tables of two billion points nor the
// Node programs' WebAssembly memory (which V8 reserves whole, some 10 GB) ends the run
// with the message for lack of memory and status 1, and no file.
TEST(Memory, TooLittleForTheTablesEndsTheRunWithItsMessage)
{
    SKIP_WINDOWS_PROGRAMS();
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer cannot start under a limit on the address space";
    RunOptions limited;
    limited.memory_limit = 11000000LL << 10;
    for (const char* name : {"tabulate1", "tabulate2"}) {
        Scratch s;
        const Result run = run_program(program(name), "0 1 5e-10 5e-10 1\n", s.dir(), limited);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.err, cp("Недостаточно памяти для таблиц такого размера\n")) << name;
        EXPECT_TRUE(run.files.empty()) << name;
    }
}

}  // namespace
