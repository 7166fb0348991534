// The console of a program running in a Web Worker of the page (the platform_web part of
// the WebAssembly build): standard input is the lines typed into the page's terminal,
// standard output and error go to the page as the program's bytes, and how many bytes of
// the input the dialogue has consumed is told to the page after each number read (with
// the number) and before each wait for more: those bytes are the run's answers, which the
// page recomputes the run from to check and draw its files. The standard
// streams' buffers are replaced before main, so the dialogue runs on std::cin, std::cout
// and std::cerr as on any other system.
//
// The page's side (web/src/program_worker.js) provides Module.consoleRead, which waits for
// the next line typed (or end of input) and resolves to its bytes, Module.consoleWrite
// Module.consoleConsumed and Module.consoleNumber.

#include <emscripten.h>

#include <cstddef>
#include <iostream>
#include <streambuf>

#include "platform.h"

namespace {

// clang-format off
EM_ASYNC_JS(int, web_console_read, (char* buffer, int room), {
    const bytes = await Module.consoleRead(room);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});

EM_JS(void, web_console_write, (int fd, const char* bytes, int size), {
    Module.consoleWrite(fd, HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, web_console_consumed, (double count), {
    Module.consoleConsumed(count);
});

EM_JS(void, web_console_number, (double value, int repeat), {
    Module.consoleNumber(value, repeat !== 0);
});
// clang-format on

class InputBuffer : public std::streambuf {
public:
    // The bytes of the input the dialogue has taken out of the buffer so far.
    double consumed() const { return delivered_ - static_cast<double>(egptr() - gptr()); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        web_console_consumed(delivered_);  // all it was given, before it waits for more
        const int n = web_console_read(room_, sizeof room_);
        if (n <= 0) return traits_type::eof();  // Ctrl+D or the input closed
        delivered_ += n;
        setg(room_, room_, room_ + n);
        return traits_type::to_int_type(room_[0]);
    }

private:
    char room_[1 << 16];
    double delivered_ = 0;
};

InputBuffer input;

class OutputBuffer : public std::streambuf {
public:
    explicit OutputBuffer(int fd) : fd_(fd) { setp(room_, room_ + sizeof room_); }

protected:
    int sync() override
    {
        const auto n = static_cast<int>(pptr() - pbase());
        web_console_write(fd_, pbase(), n);
        setp(room_, room_ + sizeof room_);
        return 0;
    }
    int_type overflow(int_type c) override
    {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    // A table's block goes out as it is, without a copy into the room.
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n < static_cast<std::streamsize>(epptr() - pptr())) return std::streambuf::xsputn(s, n);
        sync();
        web_console_write(fd_, s, static_cast<int>(n));
        return n;
    }

private:
    int fd_;
    char room_[1 << 16];
};

OutputBuffer output(1);
OutputBuffer errors(2);

// Runs after the standard streams are constructed (their initializer has the highest
// priority) and before main.
struct Install {
    Install()
    {
        std::cin.rdbuf(&input);
        std::cout.rdbuf(&output);
        std::cerr.rdbuf(&errors);
        platform::listen_to_numbers([](double value, bool repeat) {
            web_console_number(value, repeat ? 1 : 0);
            web_console_consumed(input.consumed());
        });
    }
} install;

}  // namespace
