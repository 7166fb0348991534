#pragma once
// A file that replaces another only once it is written whole (POSIX). It is made under
// a name of its own beside its target (".NAME.XXXXXX", created exclusively, with the
// permissions of a new file), written through a stream whose every write and whose
// close are checked, and renamed onto the target on commit: until then, and when it
// fails, the target stays as it was. The temporary file is removed on every way out that
// runs code: a failure, an exception, exit(), and the signals that end a process.

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class ReplacingFile {
public:
    // Creates the temporary file beside `target`; error() says whether that failed.
    explicit ReplacingFile(const std::string& target);
    // Removes the temporary file unless committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The errno value of the first failure: to create the file, a write, the close, a
    // read back or the rename. 0 when none failed.
    int error() const;
    // The stream to write to, null when the file could not be made. Whoever writes it
    // may close it.
    std::FILE* stream() const { return stream_; }
    // Closes the stream if still open; false when it or a write failed.
    bool close();
    // After close: the size written, and n bytes of it from `offset` into to; false when
    // they cannot be read.
    std::int64_t size() const;
    bool read(char* to, std::size_t n, std::int64_t offset) const;
    // Renames the file onto the target; false (error()), the file removed, when it or
    // anything before failed.
    bool commit();
    // Removes the file.
    void discard();

    struct State;

private:
    State* state_;
    std::FILE* stream_ = nullptr;
};

// Makes standard input, output and error open (on /dev/null where closed), so that no
// file opened later takes one of their descriptors and gets what is meant for them.
void open_standard_descriptors();

}  // namespace platform
