#include "console.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <string>

#include "grid.h"
#include "pause.h"
#include "platform.h"
#include "windows1251.h"

namespace edge {

namespace {

std::string with_reason(std::string message, int errnum)
{
    if (errnum != 0) message += ": " + platform::error_text(errnum);
    return message;
}

}  // namespace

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
        if (extract(in, value)) return value;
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

bool ends_inside_a_line(const char* name)
{
    std::ifstream file(name, std::ios::binary | std::ios::ate);
    if (!file || file.tellg() <= 0) return false;
    char last = '\n';
    return file.seekg(-1, std::ios::end) && file.get(last) && last != '\n';
}

void Console::file_failed(const char* name, int errnum)
{
    for (const std::string& f : failed_files_)
        if (f == name) return;
    failed_files_.emplace_back(name);
    warn(with_reason("Не удалось записать файл \"" + std::string(name) + "\"", errnum));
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

int run_on_standard_streams(void (*dialogue)(Console&))
{
    platform::select_locale();
    platform::keep_running_past_file_size_limit();
    const platform::ConsoleSession session;
    std::ios::sync_with_stdio(false);
    Console con(std::cin, std::cout, std::cerr, core::max_points());
    con.out_text = stream_encoder(1);
    con.err_text = stream_encoder(2);
    const int status = run_dialogue(con, dialogue);
    platform::wait_for_enter_if_alone_on_console();
    return status;
}

}  // namespace edge
