#include "console.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "directory_lock.h"
#include "grid.h"
#include "file_kind.h"
#include "pause.h"
#include "platform.h"
#include "windows1251.h"

namespace edge {

using platform::with_reason;

Console::Console(std::istream& in, std::ostream& out, std::ostream& err, int max_count)
    : in(in), out(out), err(err), out_text(to_cp1251), err_text(to_cp1251),
      max_count(max_count)
{
}

void Console::say(std::string_view text) { out << out_text(text); }

void Console::warn(std::string_view text) { err << err_text(text) << '\n' << std::flush; }

namespace {

#if defined(_LIBCPP_VERSION)
// libc++ reads a double otherwise than libstdc++, by whose reading the dialogues are
// known: it takes letters into the number, so that "0.5x" fails where libstdc++ reads
// 0.5 and leaves "x", and it refuses a number that underflows. This reads one as
// libstdc++ does: a sign, digits, a point and digits, an exponent only after a digit;
// then the C library's conversion, out of range only when it overflows.
std::istream& extract_number(std::istream& in, double& value)
{
    const std::istream::sentry ok(in);  // skips white space
    if (!ok) return in;
    std::streambuf& buf = *in.rdbuf();
    using traits = std::istream::traits_type;
    std::string text;
    int c = buf.sgetc();
    const auto take = [&] {
        text += traits::to_char_type(c);
        c = buf.snextc();
    };
    const auto digit = [&] { return c >= '0' && c <= '9'; };
    if (c == '+' || c == '-') take();
    bool mantissa = false;
    for (; digit(); mantissa = true) take();
    if (c == '.') {
        take();
        for (; digit(); mantissa = true) take();
    }
    if (mantissa && (c == 'e' || c == 'E')) {
        take();
        if (c == '+' || c == '-') take();
        while (digit()) take();
    }
    std::ios::iostate state = c == traits::eof() ? std::ios::eofbit : std::ios::goodbit;
    // strtod takes the decimal point of the C library's locale, which the programs'
    // locale may make ",".
    if (const std::string point = std::localeconv()->decimal_point; point != ".")
        if (const std::size_t at = text.find('.'); at != std::string::npos) text.replace(at, 1, point);
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') {
        value = 0;
        state |= std::ios::failbit;
    } else if (std::isinf(value)) {
        value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
        state |= std::ios::failbit;
    }
    in.setstate(state);
    return in;
}
#else
std::istream& extract_number(std::istream& in, double& value) { return in >> value; }
#endif

std::istream& extract_number(std::istream& in, int& value) { return in >> value; }

// in >> value, where an exception of the stream's buffer sets badbit, as in libstdc++:
// libc++ lets one through from the skipping of white space before the number.
template <class T>
bool extract(std::istream& in, T& value)
{
    try {
        return static_cast<bool>(extract_number(in, value));
    } catch (...) {
        in.setstate(std::ios::badbit);
        return false;
    }
}

}  // namespace

template <class T>
T Console::read(std::string_view prompt)
{
    for (;;) {
        say(prompt);
        T value;
        errno = 0;
        if (extract(in, value)) {
            platform::number_read(static_cast<double>(value), prompt == last_prompt_);
            if (numbers_read) numbers_read->emplace_back(prompt, static_cast<double>(value));
            last_prompt_ = prompt;
            return value;
        }
        // A stream that fails stays bad: asking again would repeat the prompt forever.
        if (in.bad()) throw InputFailed{errno};
        if (in.eof()) throw EndOfInput{};
        in.clear();
        errno = 0;
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        if (in.bad()) throw InputFailed{errno};
        warn("Не удалось прочитать число. Введите число, например 0.25");
    }
}

double Console::read_double(std::string_view prompt) { return read<double>(prompt); }

int Console::read_int(std::string_view prompt) { return read<int>(prompt); }

double Console::read_step(std::string_view prompt, double start, double ending)
{
    for (;;) {
        const double step = read_double(prompt);
        if (core::count_fits(core::count_before_truncation(start, ending, step), max_count))
            return step;
        warn("Такой шаг не подходит: число точек (конец - начало) / шаг + 1 "
             "бесконечно или больше " +
             std::to_string(max_count) + ". Введите другой шаг");
    }
}

Console::MemoryFile::MemoryFile(const Console& con, const char* name, std::ios::openmode mode)
    : std::ostream(nullptr),
      buffer_((*con.memory_files)[name], !(mode & std::ios::binary) && platform::text_files_end_lines_with_crlf()),
      name_(name)
{
    std::string& bytes = (*con.memory_files)[name];
    std::size_t room = 0;
    if (con.memory_file_sizes)
        if (const auto size = con.memory_file_sizes->find(name); size != con.memory_file_sizes->end())
            room = size->second;
    const std::string_view* compared = nullptr;
    if (con.memory_files_compared)
        if (const auto c = con.memory_files_compared->find(name); c != con.memory_files_compared->end())
            compared = &c->second;
    std::set<std::string>* same = con.memory_files_same;
    // A file appended to after it agreed holds the bytes it agreed with.
    if (same && same->erase(name) && compared && (mode & std::ios::app)) bytes = *compared;
    if (!(mode & std::ios::app)) bytes.clear();
    if (same && compared && bytes.empty()) {
        buffer_.compare_with(*compared, room);
        same_ = same;
    } else if (room) {
        bytes.reserve(bytes.size() + room);
    }
    rdbuf(&buffer_);
}

Console::MemoryFile::~MemoryFile()
{
    if (same_ && buffer_.agreed()) same_->insert(name_);
}

void Console::MemoryFile::Buffer::compare_with(std::string_view compared, std::size_t room)
{
    comparing_ = true;
    compared_ = compared;
    agreed_ = 0;
    room_ = room;
}

bool Console::MemoryFile::Buffer::agreed()
{
    if (!comparing_) return false;
    if (agreed_ == compared_.size()) return true;
    keep();  // shorter than the bytes compared with
    return false;
}

void Console::MemoryFile::Buffer::keep()
{
    comparing_ = false;
    bytes_.reserve(std::max(room_, agreed_));
    bytes_.assign(compared_.substr(0, agreed_));
}

void Console::MemoryFile::Buffer::put(std::string_view text)
{
    if (comparing_) {
        if (compared_.size() - agreed_ >= text.size() && compared_.compare(agreed_, text.size(), text) == 0) {
            agreed_ += text.size();
            return;
        }
        keep();
    }
    bytes_ += text;
}

Console::MemoryFile::Buffer::int_type Console::MemoryFile::Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize Console::MemoryFile::Buffer::xsputn(const char* s, std::streamsize n)
{
    const std::string_view text(s, static_cast<std::size_t>(n));
    if (!crlf_) {
        put(text);
        return n;
    }
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        put(text.substr(at, end - at));
        if (end < text.size()) put("\r\n");
        at = end + 1;
    }
    return n;
}

Console::FileEnd Console::file_end(const char* name) const
{
    if (memory_files) {
        if (memory_files_same && memory_files_same->count(name) && memory_files_compared) {
            const std::string_view bytes = memory_files_compared->at(name);
            return {!bytes.empty() && bytes.back() != '\n', ""};
        }
        const auto f = memory_files->find(name);
        return {f != memory_files->end() && !f->second.empty() && f->second.back() != '\n', ""};
    }
    // Asked without opening it: a FIFO would wait for a writer.
    int error = 0;
    const platform::FileKind kind = platform::kind_of_path(name, error);
    if (error == ENOENT) return {};  // created by the append
    if (error != 0) return {false, platform::error_text(error)};
    if (kind == platform::FileKind::fifo) return {false, platform::kind_name(kind)};
    // Anything else but a regular file is left to the append, which writes to a device
    // and fails on a directory.
    if (kind != platform::FileKind::regular) return {};
    errno = 0;
    std::ifstream file(name, std::ios::binary | std::ios::ate);
    if (!file) return {false, errno != 0 ? platform::error_text(errno) : std::string()};
    if (file.tellg() <= 0) return {};
    char last = '\n';
    errno = 0;
    if (!file.seekg(-1, std::ios::end) || !file.get(last))
        return {false, errno != 0 ? platform::error_text(errno) : std::string()};
    return {last != '\n', ""};
}

void Console::file_failed(const char* name, int errnum)
{
    file_failed(name, errnum != 0 ? platform::error_text(errnum) : std::string());
}

void Console::file_failed(const char* name, const std::string& reason)
{
    for (const std::string& f : failed_files_)
        if (f == name) return;
    failed_files_.emplace_back(name);
    warn(with_reason("Не удалось записать файл \"" + std::string(name) + "\"", reason));
}

namespace {

// Hands what is left in out's buffer to the system. A stream that failed keeps the
// bytes it could not write, so trying once more gives the reason again.
bool flush_out(Console& con)
{
    errno = 0;
    if (con.out.rdbuf()->pubsync() == 0 && con.out.good()) return true;
    con.out.setstate(std::ios::badbit);
    con.warn(with_reason("Не удалось записать стандартный вывод", errno));
    return false;
}

int dialogue_status(Console& con, void (*dialogue)(Console&))
{
    try {
        dialogue(con);
    } catch (const EndOfInput&) {
        con.warn("Ввод закончился до конца диалога");
        return 1;
    } catch (const InputFailed& e) {
        con.warn(with_reason("Не удалось прочитать стандартный ввод", e.errnum));
        return 1;
    } catch (const std::bad_alloc&) {
        con.warn("Недостаточно памяти для таблиц такого размера");
        return 1;
    } catch (const std::exception& e) {
        con.warn(std::string("Не удалось построить таблицу: ") + e.what());
        return 1;
    }
    return con.failed() ? 1 : 0;
}

}  // namespace

int run_dialogue(Console& con, void (*dialogue)(Console&))
{
    const int status = dialogue_status(con, dialogue);
    return flush_out(con) ? status : 1;
}

namespace {

// The standard streams' buffers, each passed through one of these, so that a failed
// read or write is told with the system's reason whatever the C++ library does with it:
// libc++ takes a read error for the end of input, and its standard output drops the
// bytes it could not write, so that flushing again succeeds without a reason. errno is
// left as it was, but where something failed.
class ReadChecked : public std::streambuf {
public:
    explicit ReadChecked(std::streambuf* source) : source_(source) {}

protected:
    int_type underflow() override { return checked([this] { return source_->sgetc(); }); }
    int_type uflow() override { return checked([this] { return source_->sbumpc(); }); }

private:
    // The end of input with an error of the system is a failed read: the stream takes
    // the exception for badbit, and errno keeps the reason.
    template <class Read>
    int_type checked(Read read)
    {
        const int saved = errno;
        errno = 0;
        const int_type c = read();
        if (traits_type::eq_int_type(c, traits_type::eof()) && errno != 0)
            throw std::ios_base::failure("read failed");
        errno = saved;
        return c;
    }

    std::streambuf* source_;
};

class WriteChecked : public std::streambuf {
public:
    explicit WriteChecked(std::streambuf* sink) : sink_(sink) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const int saved = errno;
        errno = 0;
        const std::streamsize r = sink_->sputn(s, n);
        if (r != n)
            remember();
        else
            errno = saved;
        return r;
    }
    // Fails, once a write failed, with the first failure's reason.
    int sync() override
    {
        const int saved = errno;
        errno = 0;
        const int r = sink_->pubsync();
        if (r != 0) remember();
        if (error_ == 0) {
            errno = saved;
            return 0;
        }
        if (errno == 0) errno = error_;
        return -1;
    }

private:
    void remember()
    {
        if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    }

    std::streambuf* sink_;
    int error_ = 0;
};

}  // namespace

int run_on_standard_streams(void (*dialogue)(Console&))
{
    platform::select_locale();
    platform::keep_running_past_file_size_limit();
    const platform::ConsoleSession session;
    std::ios::sync_with_stdio(false);
    std::streambuf* const buffers[] = {std::cin.rdbuf(), std::cout.rdbuf(), std::cerr.rdbuf()};
    ReadChecked in(buffers[0]);
    WriteChecked out(buffers[1]), err(buffers[2]);
    std::cin.rdbuf(&in);
    std::cout.rdbuf(&out);
    std::cerr.rdbuf(&err);
    Console con(std::cin, std::cout, std::cerr, core::max_points());
    con.out_text = stream_encoder(1);
    con.err_text = stream_encoder(2);
    // A second run in the directory stops before it writes a byte, rather than mix its
    // tables into the files of the run that is writing them.
    int status = 1;
    if (platform::take_current_directory())
        status = run_dialogue(con, dialogue);
    else
        con.warn("В этом каталоге уже идёт другой запуск, который пишет сюда свои файлы: "
                 "дождитесь его конца или запустите программу в другом каталоге");
    platform::wait_for_enter_if_alone_on_console();
    // The streams outlive these buffers.
    std::cin.rdbuf(buffers[0]);
    std::cout.rdbuf(buffers[1]);
    std::cerr.rdbuf(buffers[2]);
    return status;
}

}  // namespace edge
