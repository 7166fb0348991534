#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

FileKind kind_of(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return FileKind::regular;
    case S_IFDIR: return FileKind::directory;
    case S_IFCHR: return FileKind::device;
#if !defined(_WIN32)
    case S_IFIFO: return FileKind::fifo;
    case S_IFBLK: return FileKind::device;
    case S_IFSOCK: return FileKind::socket;
#endif
    default: return FileKind::other;
    }
}

}  // namespace

const char* kind_name(FileKind kind)
{
    switch (kind) {
    case FileKind::directory: return "каталог";
    case FileKind::fifo: return "канал (FIFO)";
    case FileKind::device: return "устройство";
    case FileKind::socket: return "сокет";
    default: return "не обычный файл";
    }
}

#if defined(_WIN32)

// A directory cannot be opened at all here: it is told by its name.
InputFile::InputFile(const std::string& path)
{
    fd_ = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    struct _stat64 st;
    if (fd_ < 0 || _fstat64(fd_, &st) != 0) {
        error_ = errno;
        if (fd_ < 0 && _stat64(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) != S_IFREG) {
            error_ = 0;
            kind_ = kind_of(st.st_mode);
        }
        return;
    }
    kind_ = kind_of(st.st_mode);
    size_ = st.st_size;
}

InputFile::~InputFile()
{
    if (fd_ >= 0) _close(fd_);
}

long InputFile::read(char* to, std::size_t n)
{
    const int got = _read(fd_, to, static_cast<unsigned>(n > 1u << 30 ? 1u << 30 : n));
    if (got < 0) error_ = errno;
    return got;
}

long InputFile::read_at(long long offset, char* to, std::size_t n)
{
    const long long at = _telli64(fd_);
    if (at < 0 || _lseeki64(fd_, offset, SEEK_SET) < 0) {
        error_ = errno;
        return -1;
    }
    const long got = read(to, n);
    if (_lseeki64(fd_, at, SEEK_SET) < 0 && got >= 0) {
        error_ = errno;
        return -1;
    }
    return got;
}

#else

// O_NONBLOCK: opening a FIFO would otherwise wait for a writer. A regular file reads
// the same with it.
InputFile::InputFile(const std::string& path)
{
#if defined(__EMSCRIPTEN__)
    // Node.js opens the host's files without O_NONBLOCK: a FIFO is told by its name.
    struct stat named;
    if (::stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode)) {
        kind_ = FileKind::fifo;
        return;
    }
#endif
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        error_ = errno;
        return;
    }
    kind_ = kind_of(st.st_mode);
    size_ = st.st_size;
}

InputFile::~InputFile()
{
    if (fd_ >= 0) ::close(fd_);
}

long InputFile::read(char* to, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::read(fd_, to, n);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

long InputFile::read_at(long long offset, char* to, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::pread(fd_, to, n, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

#endif

}  // namespace platform
