#include "replacing_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace platform {

struct ReplacingFile::State {
    std::string target;
    std::string path;  // the temporary file
    int fd = -1;       // written by the stream
    int check = -1;    // the same file, kept open to read it back
    int error = 0;     // the first failure's errno
    bool closed = false;
};

namespace {

// The temporary file to remove when the process ends before it is renamed. A signal
// handler reads it, so it is set only to a string that outlives the setting.
const char* volatile pending = nullptr;

void remove_pending()
{
    if (const char* p = pending) ::unlink(p);
}

// Signals that end a process (and the crashes), handled where their action is the
// default: the file is removed and the signal raised again with its default action. A
// signal that is ignored stays so: SIGHUP under nohup, and SIGXFSZ, which the plotter
// ignores so that a write past the file size limit fails and is reported.
constexpr int ending_signals[] = {SIGHUP, SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                  SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                  SIGABRT, SIGTRAP, SIGSYS};

extern "C" void on_ending_signal(int signal)
{
    remove_pending();
    ::raise(signal);  // delivered when the handler returns, with the default action
}

void remove_on_every_exit()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(remove_pending);
    for (int s : ending_signals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
        struct sigaction act {};
        act.sa_handler = on_ending_signal;
        act.sa_flags = SA_RESETHAND;
        sigemptyset(&act.sa_mask);
        ::sigaction(s, &act, nullptr);
    }
}

#if defined(__GLIBC__)
// The stream's writes and close, each checked, the first failure kept.
ssize_t write_bytes(void* cookie, const char* bytes, std::size_t size)
{
    auto* s = static_cast<ReplacingFile::State*>(cookie);
    if (s->error != 0) {
        errno = s->error;
        return -1;
    }
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(s->fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            s->error = n < 0 ? errno : EIO;
            errno = s->error;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int seek_bytes(void* cookie, off64_t* position, int whence)
{
    const off64_t at = ::lseek64(static_cast<ReplacingFile::State*>(cookie)->fd, *position, whence);
    if (at < 0) return -1;
    *position = at;
    return 0;
}

int close_bytes(void* cookie)
{
    auto* s = static_cast<ReplacingFile::State*>(cookie);
    s->closed = true;
    if (::close(s->fd) != 0 && s->error == 0) s->error = errno;
    s->fd = -1;
    return s->error == 0 ? 0 : -1;
}
#endif

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) : state_(new State)
{
    remove_on_every_exit();
    const std::filesystem::path t(target);
    state_->target = target;
    state_->path = (t.parent_path() / ("." + t.filename().string() + ".XXXXXX")).string();
    // The ending signals wait while the file is made and its name set for them.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int s : ending_signals) sigaddset(&ending, s);
    ::sigprocmask(SIG_BLOCK, &ending, &before);
    state_->fd = ::mkstemp(&state_->path[0]);
    const int e = errno;
    if (state_->fd >= 0) pending = state_->path.c_str();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (state_->fd < 0) {
        state_->error = e;
        state_->closed = true;
        return;
    }
    // Created for the owner alone; the file gets the permissions of a new one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(state_->fd, 0666 & ~mask);
    state_->check = ::dup(state_->fd);
#if defined(__GLIBC__)
    stream_ = ::fopencookie(state_, "wb", cookie_io_functions_t{nullptr, write_bytes, seek_bytes, close_bytes});
#else
    stream_ = ::fdopen(state_->fd, "wb");
#endif
    if (!stream_ || state_->check < 0) {
        state_->error = errno;
        if (stream_) std::fclose(stream_);
        else ::close(state_->fd);
        stream_ = nullptr;
        state_->closed = true;
        discard();
    }
}

ReplacingFile::~ReplacingFile()
{
    close();
    discard();
    delete state_;
}

int ReplacingFile::error() const { return state_->error; }

bool ReplacingFile::close()
{
    if (!state_->closed) {
        state_->closed = true;
#if defined(__GLIBC__)
        std::fclose(stream_);  // close_bytes keeps the first failure
#else
        if (std::fclose(stream_) != 0 && state_->error == 0) state_->error = errno;
#endif
    }
    return state_->error == 0;
}

std::int64_t ReplacingFile::size() const
{
    struct stat st {};
    if (state_->check < 0 || ::fstat(state_->check, &st) != 0) return -1;
    return st.st_size;
}

bool ReplacingFile::read(char* to, std::size_t n, std::int64_t offset) const
{
    return state_->check >= 0 && ::pread(state_->check, to, n, static_cast<off_t>(offset)) == static_cast<ssize_t>(n);
}

bool ReplacingFile::commit()
{
    if (!close()) {
        discard();
        return false;
    }
    if (::close(state_->check) != 0) state_->error = errno;
    state_->check = -1;
    if (state_->error == 0 && std::rename(state_->path.c_str(), state_->target.c_str()) != 0) state_->error = errno;
    if (state_->error != 0) {
        discard();
        return false;
    }
    pending = nullptr;
    return true;
}

void ReplacingFile::discard()
{
    if (state_->check >= 0) {
        ::close(state_->check);
        state_->check = -1;
    }
    if (pending == state_->path.c_str()) {
        ::unlink(state_->path.c_str());
        pending = nullptr;
    }
}

void open_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            // The lowest free descriptor: this one.
            const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) ::close(opened);
        }
}

}  // namespace platform
