#include "directory_lock.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>
#elif !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform {

#if defined(_WIN32)

// A mutex's name is at most MAX_PATH characters and cannot hold a backslash: the full
// path, in lower case as Windows compares names, stands in it as a 64-bit FNV-1a hash.
bool take_current_directory()
{
    const DWORD size = GetFullPathNameW(L".", 0, nullptr, nullptr);
    if (size == 0) return true;
    std::vector<wchar_t> path(size);
    if (GetFullPathNameW(L".", size, path.data(), nullptr) == 0) return true;
    // Lower case by the invariant locale's rule, in KERNEL32: the programs load no other DLL.
    const int length = static_cast<int>(std::wcslen(path.data()));
    std::vector<wchar_t> lower(path.size());
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, path.data(), length, lower.data(), length) == 0)
        lower = path;
    std::uint64_t hash = 14695981039346656037u;
    for (const wchar_t* c = lower.data(); *c; ++c) {
        hash ^= static_cast<std::uint64_t>(*c);
        hash *= 1099511628211u;
    }
    std::wstring name = L"Local\\tabulate-directory-";
    for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 15];
    // The handle stays open to the end of the process, which closes it.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) return true;
    return GetLastError() != ERROR_ALREADY_EXISTS;
}

#elif defined(__EMSCRIPTEN__)

// The page runs each dialogue in a file system of its own, and Node.js has no lock.
bool take_current_directory() { return true; }

#else

// flock on a descriptor of the directory, open for reading: kept open to the end of the
// process, which lets the lock go. Above the standard streams, so that a closed one
// stays closed rather than become the directory.
bool take_current_directory()
{
    int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && fd <= 2) {
        const int above = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ::close(fd);
        fd = above;
    }
    if (fd < 0) return true;
    int r;
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r == 0) return true;
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
}

#endif

}  // namespace platform
