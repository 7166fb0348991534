/*
 * Forks the program under test, connects its standard streams to files, a pipe or a
 * pseudo-terminal, and gathers what it leaves into a Result. The three runners share one path: the
 * child redirects its streams and calls start(), which applies the options that concern the
 * process and execs without returning. The parent reads any pipe or terminal first, then waits for
 * the child, and only then collects the files. Environment variables, read afresh at each call,
 * decide which program is run, through which runner, and whether CR LF line ends are demanded.
 */
#include "run_program.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "windows1251.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty. run_program leans on this when stdout_path is set,
// since no "out" file is then made.
std::string read_file(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a child opens it.
    std::ofstream(p, std::ios::binary) << bytes;
}

bool crlf_expected()
{
    const char* crlf = std::getenv("TABULATE_CRLF");
    return crlf && std::string(crlf) == "1";
}

// With CR LF line ends expected: checks that every line end is CR LF, and gives the
// bytes with LF line ends.
std::string lf_line_ends(const std::string& bytes, const std::string& what)
{
    if (!crlf_expected()) return bytes;
    std::string lf;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Drops the CR of a pair and lets the next turn copy its LF: "a\r\nb" becomes "a\nb".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            // The first bare LF ends the check, and the bytes go back unconverted, so one wrong
            // file gives one such failure and not one per line.
            ADD_FAILURE() << what << ": a line end without CR at byte " << i << " of "
                          << ::testing::PrintToString(bytes.substr(0, 400));
            return bytes;
        }
        // A CR that gets here has no LF after it. In "\r\r\n" the first is reported and kept, and
        // the second goes with its LF.
        if (bytes[i] == '\r') ADD_FAILURE() << what << ": a CR without LF at byte " << i;
        lf += bytes[i];
    }
    return lf;
}

std::map<std::string, std::string> files_in(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    // After a run with deleted_directory there is nothing left to list.
    if (!fs::exists(dir)) return files;
    std::error_code ec;  // a link that cannot be followed is no regular file
    // Looks at this level only; subdirectories, such as those no_file_can_be_created makes, are
    // not regular files and are passed over.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file(ec)) {
            const std::string name = entry.path().filename().string();
            files[name] = lf_line_ends(read_file(entry.path()), name);
        }
    return files;
}

// TABULATE_RUNNER, or null when it is not set.
const char* runner_command()
{
    const char* runner = std::getenv("TABULATE_RUNNER");
    return runner && *runner ? runner : nullptr;
}

// The descriptor moved above 2 where it is one of them, so that the child's dup2 onto its
// standard streams cannot close it first: pipe() takes 0 when standard input is closed.
int above_standard_streams(int fd)
{
    if (fd > 2) return fd;
    // Gives the lowest free descriptor from 3 up.
    const int moved = fcntl(fd, F_DUPFD, 3);
    if (moved < 0) throw std::runtime_error("fcntl failed");
    close(fd);
    return moved;
}

// Follows the shell's convention: a program killed by SIGKILL, signal 9, gives 137.
int exit_status(int wstatus)
{
    if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
    return -1;
}

// In the child: enter dir, set the environment and start the program.
[[noreturn]] void start(const std::string& path, const fs::path& dir, const RunOptions& options)
{
    // Comes before the change of user, as a directory from mkdtemp is open to its owner alone.
    // Failures leave through _exit, so that the child runs none of the test program's exit
    // handlers and flushes none of its copied buffers; 126 marks a failed setup.
    if (chdir(dir.c_str()) != 0) _exit(126);
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (options.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(126);
    // The process stays in the directory after its name is gone, and no file can be created there.
    // rmdir needs it empty.
    if (options.deleted_directory && rmdir(dir.c_str()) != 0) _exit(126);
    if (options.file_size_limit > 0) {
        const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                           static_cast<rlim_t>(options.file_size_limit)};
        // SIGXFSZ at its default action, as a shell without a trap leaves it: the
        // program itself must keep running and report the write that fails.
        if (signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (options.memory_limit > 0) {
        const rlimit limit{static_cast<rlim_t>(options.memory_limit), static_cast<rlim_t>(options.memory_limit)};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    // putenv keeps the pointer and copies nothing, so the strings must live until exec; options
    // belongs to the caller and does. Only the child's environment changes.
    for (const std::string& setting : options.env) putenv(const_cast<char*>(setting.c_str()));
    if (options.time_limit > 0) {
        const rlimit megabyte{1 << 20, 1 << 20};
        if (setrlimit(RLIMIT_FSIZE, &megabyte) != 0) _exit(126);
        // Set here because a child does not inherit a pending alarm over fork, while exec keeps
        // it. SIGALRM is 14, so a program it ends gives status 142.
        alarm(options.time_limit);
    }
    // A runner such as wine may come first: TABULATE_RUNNER="wine".
    std::vector<char*> argv;
    // Read after the settings above are in place, so options.env can name a runner for a single
    // run.
    const char* runner = runner_command();
    // The whole value is taken as one program name; it is not split into words.
    if (runner) argv.push_back(const_cast<char*>(runner));
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // A runner is searched for in PATH, the program is not. The working directory has already
    // changed, so a relative program path would be looked up in the scratch directory.
    if (runner)
        execvp(runner, argv.data());
    else
        execv(path.c_str(), argv.data());
    // Reached only when exec fails.
    _exit(127);
}

}  // namespace

Scratch::Scratch()
{
    std::string pattern = (fs::temp_directory_path() / "tabulate-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, hence the writable string.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

Scratch::~Scratch()
{
    std::error_code ec;
    // A test may have taken rights away from the directory; they are given back so that its
    // entries can be removed. Errors go to ec, as a destructor must not throw.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
}

bool windows_programs() { return crlf_expected(); }

RunOptions no_file_can_be_created(const fs::path& dir, const std::vector<std::string>& names)
{
    RunOptions options;
    if (!windows_programs()) {
        options.deleted_directory = true;
        return options;
    }
    // Done at once, in dir itself, so dir must exist by now; the options then keep their defaults.
    for (const std::string& name : names) fs::create_directory(dir / name);
    return options;
}

std::string program(const std::string& name)
{
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "tabulate1" is looked up as TABULATE1. An empty value counts as unset.
    if (const char* p = std::getenv(upper.c_str()); p && *p) return p;
    return name == "tabulate1" ? TABULATE1_PATH : TABULATE2_PATH;
}

Result run_program(const std::string& path, const std::string& input, const fs::path& dir,
                const RunOptions& options)
{
    // The streams live beside the directory, so that only the program's files are in it.
    Scratch io;
    write_file(io.dir() / "in", input);
    std::string exe = path;
    if (options.unprivileged) {
        // A copy that user nobody can reach, wherever the build is.
        fs::permissions(io.dir(), fs::perms::all, fs::perm_options::add);
        // Opening io's directory to all is what lets the other user reach this copy.
        exe = (io.dir() / fs::path(path).filename()).string();
        fs::copy_file(path, exe);
    }
    int pipe_fds[2] = {-1, -1};
    if (options.stdout_on_pipe) {
        if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
        for (int& fd : pipe_fds) fd = above_standard_streams(fd);
    }
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const std::string in_path = options.stdin_path.empty() ? (io.dir() / "in").string() : options.stdin_path;
        const std::string out_path = options.stdout_path.empty() ? (io.dir() / "out").string() : options.stdout_path;
        // Opened before start() changes directory, user or limits: relative paths are taken from
        // the test's own directory, and the files need not be open to user nobody.
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((io.dir() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (options.stdout_on_pipe) {
            dup2(pipe_fds[1], 1);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        }
        // Closing comes last, so it wins over a file or pipe put on the same stream above.
        if (options.stdin_closed) close(0);
        if (options.stdout_closed) close(1);
        if (options.stderr_closed) close(2);
        start(exe, dir, options);
    }
    std::string piped;
    if (options.stdout_on_pipe) {
        // While the parent holds a write end, the read below would never see the end of the
        // output.
        close(pipe_fds[1]);
        char buf[4096];
        for (;;) {
            // Read to the end before waitpid: a program that fills the pipe blocks until someone
            // reads, and would never exit.
            const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
            if (n > 0)
                piped.append(buf, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        close(pipe_fds[0]);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
    Result run;
    run.status = exit_status(wstatus);
    run.out = lf_line_ends(options.stdout_on_pipe ? piped : read_file(io.dir() / "out"), "standard output");
    run.err = lf_line_ends(read_file(io.dir() / "err"), "standard error");
    run.files = files_in(dir);
    return run;
}

Result run_killed_at(const std::string& path, const std::string& input, const fs::path& dir,
                     const std::string& mark)
{
    Scratch io;
    write_file(io.dir() / "in", input);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    for (int& fd : pipe_fds) fd = above_standard_streams(fd);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = open((io.dir() / "in").c_str(), O_RDONLY);
        const int err = open((io.dir() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(pipe_fds[1], 1);
        dup2(err, 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        start(path, dir, {});
    }
    close(pipe_fds[1]);
    Result run;
    char buf[4096];
    // Searches all the output so far, so a mark split between two reads is still found. An empty
    // mark matches at once, before anything is read.
    while (run.out.find(mark) == std::string::npos) {
        const ssize_t n = read(pipe_fds[0], buf, sizeof buf);
        if (n > 0)
            run.out.append(buf, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;  // the program ended first
    }
    // If the program has already ended, it stays a zombie until waitpid, so the pid is still its
    // own and its real exit status is kept.
    kill(pid, SIGKILL);
    close(pipe_fds[0]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
    run.status = exit_status(wstatus);
    run.err = read_file(io.dir() / "err");
    run.files = files_in(dir);
    return run;
}

Result run_on_terminal(const std::string& path, const std::string& input, const fs::path& dir,
                    const RunOptions& options)
{
    termios tio{};
    // Output processing is off as well, so "\n" arrives as written and not as "\r\n".
    cfmakeraw(&tio);
    tio.c_lflag |= ICANON;  // lines are delivered whole, without echo
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, &tio, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // Standard input or output may come from or go to a file instead.
        if (!options.stdin_path.empty()) dup2(open(options.stdin_path.c_str(), O_RDONLY), 0);
        if (!options.stdout_path.empty())
            dup2(open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        start(path, dir, options);
    }

    if (options.stdin_path.empty() &&
        write(master, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        throw std::runtime_error("write to terminal failed");
    Result run;
    // With no await_text this starts true, and reply is never typed.
    bool replied = options.await_text.empty();
    char buf[4096];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0)
            run.out.append(buf, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;  // EIO: the program has closed the terminal
        // The whole output is searched, as a prompt may come in pieces; replied keeps the answer
        // to one.
        if (!replied && run.out.find(options.await_text) != std::string::npos) {
            replied = true;
            if (write(master, options.reply.data(), options.reply.size()) !=
                static_cast<ssize_t>(options.reply.size()))
                throw std::runtime_error("write to terminal failed");
        }
    }
    close(master);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
    // err stays empty here: standard error shares the terminal, and its text is in out.
    run.status = exit_status(wstatus);
    run.files = files_in(dir);
    return run;
}

std::string cp(const std::string& utf8) { return edge::to_cp1251(utf8); }
