// Feeds arbitrary bytes as standard input to one program's whole dialogue, in-process,
// in a scratch directory, and checks what the run left (check_run.h). Grids are held to
// FUZZ_MAX_POINTS points, so that every run is quick.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "check_run.h"
#include "console.h"

#if FUZZ_PROGRAM == 1
#include "tabulate1_dialogue.h"
#define FUZZ_DIALOGUE tabulate1::dialogue
#elif FUZZ_PROGRAM == 2
#include "tabulate2_dialogue.h"
#define FUZZ_DIALOGUE tabulate2::dialogue
#endif

namespace {

std::filesystem::path scratch;

// Moves into a scratch directory of this process's own, removed at exit. Done at the
// first input, so that a process which only starts others (-jobs, -merge) stays where
// it was started and writes its logs there.
void enter_scratch_directory()
{
    char dir[] = "/tmp/tabulate-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    scratch = dir;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (scratch.empty()) enter_scratch_directory();
    // Each run starts in an empty directory ("interpol.txt" would grow from run to run).
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out_stream, err_stream;
    edge::Console con(in, out_stream, err_stream, FUZZ_MAX_POINTS);
    const int status = edge::run_dialogue(con, FUZZ_DIALOGUE);
    check_run(status, out_stream.str(), err_stream.str());
    return 0;
}
