#pragma once
// The file a picture is written to: a platform::ReplacingFile beside the picture,
// handed to PLplot as an open stream and renamed onto the picture only when all of it
// was written and its bytes start and end as a whole picture of its format does. A
// picture that cannot be written whole leaves the old one, if any, as it was.

#include <cstdio>
#include <stdexcept>
#include <string>

#include "options.h"
#include "replacing_file.h"

namespace plot {

// A picture that could not be written; what() is the whole message.
struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PictureFile {
public:
    // Creates the temporary file beside `target`; PictureError when it cannot be.
    PictureFile(const std::string& target, Format format);

    // The stream to write the picture to. Whoever writes it may close it.
    std::FILE* stream() const { return file_.stream(); }
    // Closes the stream if still open, checks that every write and the close succeeded
    // and that the bytes are a whole picture of the format (its start and its end), and
    // renames the file onto the target. PictureError, the temporary file removed, when not.
    void commit();

private:
    std::string target_;
    Format format_;
    platform::ReplacingFile file_;
};

}  // namespace plot
