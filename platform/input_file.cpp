#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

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
            kind_ = kind_of_mode(st.st_mode);
        }
        return;
    }
    kind_ = kind_of_mode(st.st_mode);
}

InputFile::~InputFile()
{
    if (fd_ >= 0) _close(fd_);
}

std::optional<std::string_view> InputFile::mapped() { return std::nullopt; }

long InputFile::read(char* to, std::size_t n)
{
    // The cap keeps the count within _read's int result: a request for 3 GiB yields at most 1 GiB,
    // and the caller asks again for the rest.
    const int got = _read(fd_, to, static_cast<unsigned>(n > 1u << 30 ? 1u << 30 : n));
    if (got < 0) error_ = errno;
    return got;
}

#else

// O_NONBLOCK: opening a FIFO would otherwise wait for a writer. A regular file reads
// the same with it.
InputFile::InputFile(const std::string& path)
{
#if defined(__EMSCRIPTEN__)
    // Node.js opens the host's files without O_NONBLOCK: a FIFO is told by its name.
    int error = 0;
    if (kind_of_path(path, error) == FileKind::fifo) {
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
    kind_ = kind_of_mode(st.st_mode);
}

InputFile::~InputFile()
{
#if !defined(__EMSCRIPTEN__)
    if (map_) munmap(map_, map_size_);
#endif
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string_view> InputFile::mapped()
{
#if defined(__EMSCRIPTEN__)
    return std::nullopt;
#else
    struct stat st;
    if (fd_ < 0 || kind_ != FileKind::regular || fstat(fd_, &st) != 0 || st.st_size <= 0) return std::nullopt;
    if (!map_) {
        void* const at = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
        if (at == MAP_FAILED) return std::nullopt;
        map_ = at;
        map_size_ = static_cast<std::size_t>(st.st_size);
    }
    return std::string_view(static_cast<const char*>(map_), map_size_);
#endif
}

long InputFile::read(char* to, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::read(fd_, to, n);
        if (got >= 0) return static_cast<long>(got);
        // A read interrupted by a signal before any byte arrived is simply repeated.
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

#endif

}  // namespace platform
