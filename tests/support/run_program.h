#pragma once
// Runs a built program as a process in a scratch directory, with the given standard
// input, and collects its output, exit status and the files it left.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct Result {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + signal number
    std::map<std::string, std::string> files;  // every file left in the directory
};

// A fresh empty directory, removed with everything in it at the end of the test.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

struct RunOptions {
    std::vector<std::string> args;  // the program's arguments
    std::vector<std::string> env;  // NAME=value settings added to the environment
    bool deleted_directory = false;  // run in a directory removed after entering it
    bool unprivileged = false;  // when run as root, run the program as user nobody
    std::string stdin_path;  // standard input opened from this path instead of the input
    std::string stdout_path;  // standard output opened to this path (written, not read back)
    bool stdout_on_pipe = false;  // standard output on a pipe, read while the program runs
    bool stdin_closed = false;  // standard input closed instead
    bool stdout_closed = false;  // standard output closed instead
    bool stderr_closed = false;  // standard error closed instead (err is then empty)
    // Kills the program after this many seconds (status 128 + SIGALRM) and holds each
    // of its streams and files to a megabyte (SIGXFSZ), when set.
    unsigned time_limit = 0;
    // On a terminal: once the output holds await_text, reply is typed (an answer that
    // only counts when typed after its prompt).
    std::string await_text;
    std::string reply;
    // The size in bytes that no file the program writes may pass (0: no limit), with
    // SIGXFSZ at its default action: a write past it fails with EFBIG, as on a full
    // disk, only because the program ignores the signal.
    long long file_size_limit = 0;
    // The most address space in bytes the program may take (0: no limit): an
    // allocation past it fails, as when memory runs out.
    long long memory_limit = 0;
};

// The path of tabulate1 or tabulate2: the built one, unless the environment variable
// TABULATE1 or TABULATE2 names another. TABULATE_RUNNER names a program to start it
// with (wine for Windows programs, qemu-aarch64 for ARM ones), and TABULATE_CRLF=1 says that its line ends are
// CR LF: every captured stream and file must then end its lines so, and they are
// handed to the test with LF line ends.
std::string program(const std::string& name);

// Whether the programs are Windows ones (TABULATE_CRLF=1), run through wine.
bool windows_programs();

// Options under which none of the named files can be created in a run's directory: the
// directory is removed once the program is in it, which stops root too. For Windows
// programs (wine does not stay in a removed directory) a directory of each name is made
// in its place instead, which no program can open as a file.
RunOptions no_file_can_be_created(const std::filesystem::path& dir,
                                  const std::vector<std::string>& names);

// Runs the program in dir with stdin, stdout and stderr redirected to files.
Result run_program(const std::string& path, const std::string& input,
                const std::filesystem::path& dir, const RunOptions& options = {});

// Runs the program in dir as run_program does, but with stdout on a pipe, and kills it
// (SIGKILL) as soon as its output contains mark. out holds the output read until then.
Result run_killed_at(const std::string& path, const std::string& input,
                     const std::filesystem::path& dir, const std::string& mark);

// Runs the program in dir with stdin, stdout and stderr on a pseudo-terminal that does
// not echo (but stdin_path and stdout_path in its place when set); out holds everything
// the terminal showed.
Result run_on_terminal(const std::string& path, const std::string& input,
                    const std::filesystem::path& dir, const RunOptions& options = {});

// The Windows-1251 bytes of UTF-8 text.
std::string cp(const std::string& utf8);
