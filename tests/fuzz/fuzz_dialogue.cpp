// Feeds arbitrary bytes as standard input to one program's whole dialogue, in-process,
// in a scratch directory. The dialogue must end with status 0 or 1 and without a
// sanitizer report; grids are held to FUZZ_MAX_POINTS points to keep memory bounded.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "functya/console.h"
#include FUZZ_DIALOGUE_HEADER

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/tabulate-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::remove("interpol.txt");  // appended by every run; keep it from growing
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, err;
    edge::Console con(in, out, err, FUZZ_MAX_POINTS);
    const int status = edge::run_dialogue(con, FUZZ_DIALOGUE);
    if (status != 0 && status != 1) abort();
    return 0;
}
