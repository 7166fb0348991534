/*
 * Classifies a path by its stat data: kind_of_path makes the system call and hands the mode to
 * kind_of_mode, and kind_name words the result for a message.
 */
#include "file_kind.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

namespace platform {

const char* kind_name(FileKind kind)
{
    switch (kind) {
    case FileKind::directory: return "каталог";
    case FileKind::fifo: return "канал (FIFO)";
    case FileKind::device: return "устройство";
    case FileKind::socket: return "сокет";
    // regular lands here along with other, so the text fits only a kind already known not to be
    // regular.
    default: return "не обычный файл";
    }
}

FileKind kind_of_mode(unsigned mode)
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

FileKind kind_of_path(const std::string& path, int& error)
{
#if defined(_WIN32)
    struct _stat64 st;
    const int r = _stat64(path.c_str(), &st);
#else
    struct stat st;
    const int r = ::stat(path.c_str(), &st);
#endif
    error = r == 0 ? 0 : errno;
    // After a failure st is unset, so other is returned; only error tells this from a real file of
    // kind other.
    return r == 0 ? kind_of_mode(st.st_mode) : FileKind::other;
}

}  // namespace platform
