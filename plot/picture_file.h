#pragma once
// The file a picture is written to. It is made under a name of its own beside the
// picture (".NAME.XXXXXX", created exclusively), handed to PLplot as an open stream
// whose every write and whose close are checked, and renamed onto the picture only
// when all of it was written: a picture that cannot be written whole leaves the old
// one, if any, as it was. The temporary file is removed on every way out that runs
// code: a failure, an exception, exit(), and the signals that end a process.

#include <cstdio>
#include <stdexcept>
#include <string>

#include "options.h"

namespace plot {

// A picture that could not be written; what() is the whole message.
struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PictureFile {
public:
    // Creates the temporary file beside `target`; PictureError when it cannot be.
    PictureFile(const std::string& target, Format format);
    // Removes the temporary file unless committed.
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // The stream to write the picture to. Whoever writes it may close it.
    std::FILE* stream() const { return stream_; }
    // Closes the stream if still open, checks that every write and the close succeeded
    // and that the bytes are a whole picture of the format (its start and its end), and
    // renames the file onto the target. PictureError, the temporary file removed, when not.
    void commit();

    struct State;

private:
    std::string target_;
    Format format_;
    State* state_;
    std::FILE* stream_;
};

// Makes standard input, output and error open (on /dev/null where closed), so that no
// file opened later takes one of their descriptors and gets what is meant for them.
void open_standard_descriptors();

}  // namespace plot
