#include "picture_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform.h"

namespace fs = std::filesystem;

namespace plot {

struct PictureFile::State {
    std::string path;  // the temporary file
    int fd = -1;       // written by the stream
    int check = -1;    // the same file, kept open to read its ends back
    int error = 0;     // the first write's or the close's errno
    bool closed = false;
};

namespace {

// The temporary file to remove when the process ends before the picture is renamed. A
// signal handler reads it, so it is set only to a string that outlives the setting.
const char* volatile pending = nullptr;

void remove_pending()
{
    if (const char* p = pending) ::unlink(p);
}

// Signals that end a process (and the crashes), handled where their action is the
// default: the file is removed and the signal raised again with its default action. A
// signal that is ignored stays so: SIGHUP under nohup, and SIGXFSZ, which main ignores
// so that a write past the file size limit fails and is reported.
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
    auto* s = static_cast<PictureFile::State*>(cookie);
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
    const off64_t at = ::lseek64(static_cast<PictureFile::State*>(cookie)->fd, *position, whence);
    if (at < 0) return -1;
    *position = at;
    return 0;
}

int close_bytes(void* cookie)
{
    auto* s = static_cast<PictureFile::State*>(cookie);
    s->closed = true;
    if (::close(s->fd) != 0 && s->error == 0) s->error = errno;
    s->fd = -1;
    return s->error == 0 ? 0 : -1;
}
#endif

// Whether the file's bytes start and end as a whole picture of the format does.
bool whole(int fd, Format format)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    std::string_view head, tail;
    switch (format) {
    case Format::png: head = "\x89PNG\r\n\x1a\n"; tail = std::string_view("\0\0\0\0IEND\xae\x42\x60\x82", 12); break;
    case Format::svg: head = "<?xml"; tail = "</svg>\n"; break;
    case Format::pdf: head = "%PDF-"; tail = "%%EOF\n"; break;
    }
    if (st.st_size < static_cast<off_t>(head.size() + tail.size())) return false;
    char buf[16];
    return ::pread(fd, buf, head.size(), 0) == static_cast<ssize_t>(head.size()) &&
           head == std::string_view(buf, head.size()) &&
           ::pread(fd, buf, tail.size(), st.st_size - static_cast<off_t>(tail.size())) ==
               static_cast<ssize_t>(tail.size()) &&
           tail == std::string_view(buf, tail.size());
}

std::string not_written(const std::string& target, const std::string& why)
{
    return "не удалось записать картинку " + target + ": " + why;
}

}  // namespace

PictureFile::PictureFile(const std::string& target, Format format)
    : target_(target), format_(format), state_(new State), stream_(nullptr)
{
    remove_on_every_exit();
    const fs::path t(target);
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
        delete state_;
        throw PictureError(not_written(target, platform::user_error_text(e)));
    }
    // Created for the owner alone; a picture gets the permissions of a new file.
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
        const int e = errno;
        if (!stream_) ::close(state_->fd);
        if (state_->check >= 0) ::close(state_->check);
        ::unlink(state_->path.c_str());
        pending = nullptr;
        delete state_;
        throw PictureError(not_written(target, platform::user_error_text(e)));
    }
}

PictureFile::~PictureFile()
{
#if defined(__GLIBC__)
    if (!state_->closed) std::fclose(stream_);
#endif
    if (state_->check >= 0) ::close(state_->check);
    if (pending) {
        ::unlink(state_->path.c_str());
        pending = nullptr;
    }
    delete state_;
}

void PictureFile::commit()
{
#if defined(__GLIBC__)
    if (!state_->closed) std::fclose(stream_);
#endif
    const auto fail = [&](const std::string& why) {
        ::unlink(state_->path.c_str());
        pending = nullptr;
        throw PictureError(not_written(target_, why));
    };
    if (state_->error != 0) fail(platform::user_error_text(state_->error));
    if (!whole(state_->check, format_))
        fail("PLplot записал её не целиком (не хватило памяти на рисунок такого размера?)");
    if (::close(state_->check) != 0) fail(platform::user_error_text(errno));
    state_->check = -1;
    if (std::rename(state_->path.c_str(), target_.c_str()) != 0) fail(platform::user_error_text(errno));
    pending = nullptr;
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

}  // namespace plot
