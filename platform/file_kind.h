#pragma once
// What a name in the file system leads to, asked without opening it, so that a FIFO is
// told before anything waits on it.

#include <string>

namespace platform {

enum class FileKind { regular, directory, fifo, device, socket, other };

// What a file of this kind is, in a message: "канал (FIFO)".
const char* kind_name(FileKind kind);

// The kind of a file's mode (st_mode).
FileKind kind_of_mode(unsigned mode);

// What path leads to (its links followed); error is the errno value where it cannot be
// asked (ENOENT: nothing there), 0 otherwise.
FileKind kind_of_path(const std::string& path, int& error);

}  // namespace platform
