#pragma once
// The edge of a dialogue: where numbers are read from, where texts and tables go, how
// texts are encoded for each stream, and whether something could not be written.

#include <cerrno>
#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "encoder.h"

namespace edge {

// Thrown when input ends before the dialogue is done.
struct EndOfInput {};

// Thrown when reading the input fails (a directory, a closed descriptor): like the end
// of input, with the system's error code where it gives one.
struct InputFailed {
    int errnum;
};

class Console {
public:
    Console(std::istream& in, std::ostream& out, std::ostream& err, int max_count);

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    Encoder out_text;  // encodes the dialogue's texts for out
    Encoder err_text;  // and for err
    int max_count;     // the largest point count a step may give

    // Where the files go, when set: kept here (name -> bytes) in place of the disk, a
    // file opened for appending appended to what the map holds under its name (nothing,
    // or what was put there before the run).
    std::map<std::string, std::string>* memory_files = nullptr;
    // The room to make for a file of memory_files when it is opened, by name, where its
    // size is foreseen: a long table then grows without being copied.
    const std::map<std::string, std::size_t>* memory_file_sizes = nullptr;
    // Where set, with memory_files: for some names, the bytes their files are compared
    // with as they are written. A file whose bytes agree with those to the end is not
    // kept: its name goes into memory_files_same. One that differs is kept whole in
    // memory_files (its agreeing start copied from the bytes compared with), from its
    // first block that differs on.
    const std::map<std::string, std::string_view>* memory_files_compared = nullptr;
    std::set<std::string>* memory_files_same = nullptr;
    // Where each number read goes, when set, with the prompt it answered: the run's
    // answers as the dialogue took them.
    std::vector<std::pair<std::string, double>>* numbers_read = nullptr;

    // Dialogue text (UTF-8 in the source) on out.
    void say(std::string_view text);
    // A message on err, with a line end.
    void warn(std::string_view text);

    // Prints the prompt and reads a number. Text that is not a number is reported, the
    // rest of its line dropped and the prompt repeated; end of input throws EndOfInput,
    // a failed read InputFailed.
    double read_double(std::string_view prompt);
    int read_int(std::string_view prompt);
    // Reads a step for the grid over [start, ending], refusing (with a message, then the
    // prompt again) one that gives no finite point count or more than max_count points.
    double read_step(std::string_view prompt, double start, double ending);

    // Opens the file, lets fill write to it and closes it. fill is called also when the
    // file cannot be opened, with the failed stream, which takes nothing, so that what
    // it shows on out is shown all the same. A file that cannot be opened or written is
    // reported on err once fill is done, once per file name, and makes failed() true.
    template <class Fill>
    void write_file(const char* name, std::ios::openmode mode, Fill fill)
    {
        if (memory_files) {
            MemoryFile file(*this, name, mode);
            fill(static_cast<std::ostream&>(file));
            return;
        }
        // A table's blocks go out whole: libc++'s own buffer of 4 KB would cut each one
        // into sixteen writes.
        std::vector<char> buffer(table_file_buffer);
        std::ofstream file;
        file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        errno = 0;
        file.open(name, mode);
        const int open_error = errno;
        fill(file);
        if (!file.is_open()) {
            file_failed(name, open_error);
            return;
        }
        file.close();
        if (!file) file_failed(name, errno);
    }

    // Appends to the file as write_file does; fill(stream, torn) is told whether the
    // file's last line was cut off (by a full disk or a kill in the middle of a write),
    // so that it can end that line first. A FIFO, which would wait for a reader, and a
    // file whose last byte cannot be read, after which the run's lines could not be told
    // whole, are not opened: they are reported as a file that cannot be written, and
    // fill gets a stream that takes nothing.
    template <class Fill>
    void append_file(const char* name, Fill fill)
    {
        const FileEnd end = file_end(name);
        if (!end.refused.empty()) {
            std::ofstream none;
            fill(none, false);
            file_failed(name, end.refused);
            return;
        }
        write_file(name, std::ios::out | std::ios::app, [&](std::ostream& file) { fill(file, end.torn); });
    }

    bool failed() const { return !failed_files_.empty(); }

    // The buffer of a file written with write_file: as large as a table's block.
    static constexpr std::size_t table_file_buffer = 1 << 16;

private:
    // A file of memory_files, written through a stream.
    class MemoryFile : public std::ostream {
    public:
        MemoryFile(const Console& con, const char* name, std::ios::openmode mode);
        ~MemoryFile() override;

    private:
        class Buffer : public std::streambuf {
        public:
            Buffer(std::string& bytes, bool crlf) : bytes_(bytes), crlf_(crlf) {}
            // Compares what is written with these bytes, keeping nothing while it agrees;
            // `room` is made for the bytes when they start to differ.
            void compare_with(std::string_view compared, std::size_t room);
            // Whether the bytes written were those compared with, to the end; where they
            // were not, they are kept whole.
            bool agreed();

        protected:
            int_type overflow(int_type c) override;
            std::streamsize xsputn(const char* s, std::streamsize n) override;

        private:
            void put(std::string_view text);
            void keep();

            std::string& bytes_;
            bool crlf_;  // each line end written as CR LF, as a text file takes it
            bool comparing_ = false;
            std::string_view compared_;
            std::size_t agreed_ = 0;  // the bytes of compared_ written so far
            std::size_t room_ = 0;
        };
        Buffer buffer_;
        std::set<std::string>* same_ = nullptr;  // where the file goes when it agrees
        std::string name_;
    };

    template <class T>
    T read(std::string_view prompt);
    // How a file to be appended to ends.
    struct FileEnd {
        bool torn = false;    // its last byte is not a line end
        std::string refused;  // why it is not to be opened; empty when it may be
    };
    FileEnd file_end(const char* name) const;  // in memory_files when set
    void file_failed(const char* name, int errnum);
    void file_failed(const char* name, const std::string& reason);

    std::vector<std::string> failed_files_;
    std::string last_prompt_;  // of the last number read
};

// Runs a dialogue and gives the exit status: 0, or 1 when input ended early or could not
// be read, memory ran out, a table could not be built, or a file or out could not be
// written.
int run_dialogue(Console& con, void (*dialogue)(Console&));

// A program's main: the locale, the console and the standard streams set up for the
// dialogue, which is then run.
int run_on_standard_streams(void (*dialogue)(Console&));

}  // namespace edge
