// Two runs in one directory at once: the second stops before it writes a file, and the
// first, which holds the directory, runs on as alone.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "dialogue_text.h"
#include "run_program.h"

namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(TwoRuns, TheSecondInTheSameDirectoryStopsWithoutWritingAFile)
{
    const std::string busy = cp("В этом каталоге уже идёт другой запуск, который пишет сюда свои файлы: "
                                "дождитесь его конца или запустите программу в другом каталоге\n");
    for (const char* second : {"tabulate1", "tabulate2"}) {
        Scratch s, io;
        // The first run reads its numbers from a FIFO, and waits at its first prompt until
        // they are written.
        const std::filesystem::path input = io.dir() / "in", output = io.dir() / "out";
        ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
        RunOptions first_options;
        first_options.stdin_path = input.string();
        first_options.stdout_path = output.string();
        first_options.time_limit = 120;
        std::future<Result> first = std::async(std::launch::async, [&] {
            return run_program(program("tabulate1"), "", s.dir(), first_options);
        });
        const int writer = open(input.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        // Once its first prompt is out, the first run holds the directory.
        for (int i = 0; i < 1200 && contents(output).find(text::start) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_NE(contents(output).find(text::start), std::string::npos) << "the first run never asked";

        const Result run = run_program(program(second), "0 1 0.5 0.5 1", s.dir());
        EXPECT_EQ(run.out, "") << second;
        EXPECT_EQ(run.err, busy) << second;
        EXPECT_EQ(run.status, 1) << second;
        EXPECT_TRUE(run.files.empty()) << second;

        const std::string answers = "0 1 0.5 0.5 1\n";
        EXPECT_EQ(write(writer, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
        close(writer);
        const Result alone = first.get();
        EXPECT_EQ(alone.err, "") << second;
        EXPECT_EQ(alone.status, 0) << second;
        EXPECT_EQ(alone.files.at("F1.txt"), text::wide_lines({"0", "0.125", "1"})) << second;
        // Nothing of it is left behind for the next run, which is alone.
        const Result next = run_program(program(second), "0 1 0.5 0.5 1", s.dir());
        EXPECT_EQ(next.err, "") << second;
        EXPECT_EQ(next.status, 0) << second;
    }
}

}  // namespace
