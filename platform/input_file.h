#pragma once
// A file opened for reading only: what its name leads to is opened without waiting (a
// FIFO with no writer opens at once) and then asked what it is, so that a reader can
// refuse anything but a regular file before it reads a byte.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "file_kind.h"

namespace platform {


class InputFile {
public:
    // Opens the file; error() says whether that failed.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The errno value of a failed open or read, 0 when none failed.
    int error() const { return error_; }
    FileKind kind() const { return kind_; }
    // Reads up to n bytes into to: the number read, 0 at the end, -1 on failure (error()).
    long read(char* to, std::size_t n);
    // The whole of a regular file mapped into memory, read-only, for as long as this
    // lives: where the system maps files (POSIX, not the page) and the file is not empty;
    // else none, and it is read.
    std::optional<std::string_view> mapped();

private:
    // The mapping; the page's build maps nothing.
    [[maybe_unused]] void* map_ = nullptr;
    [[maybe_unused]] std::size_t map_size_ = 0;
    int fd_ = -1;
    int error_ = 0;
    FileKind kind_ = FileKind::other;
};

}  // namespace platform
