#pragma once
// A file opened for reading only: what its name leads to is opened without waiting (a
// FIFO with no writer opens at once) and then asked what it is, so that a reader can
// refuse anything but a regular file before it reads a byte.

#include <cstddef>
#include <string>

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

private:
    int fd_ = -1;
    int error_ = 0;
    FileKind kind_ = FileKind::other;
};

}  // namespace platform
