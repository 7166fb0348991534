// Everything that differs between POSIX systems and Windows, one branch each.

#include "platform.h"

#include <clocale>
#include <csignal>
#include <cstring>
#include <utility>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <locale.h>
#include <string.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace platform {

void select_locale()
{
    if (!std::setlocale(LC_ALL, "RUS")) std::setlocale(LC_ALL, "");
}

void keep_running_past_file_size_limit()
{
#if defined(SIGXFSZ)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int usable_processors()
{
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#elif defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int n = 0;
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

#if defined(_WIN32)

namespace {

bool is_console(DWORD which)
{
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

// A console shows the texts' Windows-1251 bytes as Cyrillic once its output code page
// is 1251; the code page it had is given back at the end.
ConsoleSession::ConsoleSession()
{
    if (is_console(STD_OUTPUT_HANDLE) || is_console(STD_ERROR_HANDLE)) {
        saved_code_page_ = GetConsoleOutputCP();
        SetConsoleOutputCP(1251);
    }
}

ConsoleSession::~ConsoleSession()
{
    if (saved_code_page_ != 0) SetConsoleOutputCP(saved_code_page_);
}

std::string error_text(int errnum) { return std::strerror(errnum); }

std::string user_error_text(int errnum) { return std::strerror(errnum); }

bool text_files_end_lines_with_crlf() { return true; }

#else

bool text_files_end_lines_with_crlf() { return false; }

ConsoleSession::ConsoleSession() = default;
ConsoleSession::~ConsoleSession() = default;

std::string error_text(int errnum)
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::string text = c ? strerror_l(errnum, c) : strerror(errnum);
    if (c) freelocale(c);
    return text;
}

std::string user_error_text(int errnum)
{
    // The environment's locale for the language, with UTF-8 character types, into which
    // the C library converts its translations. Made once and kept to the end.
    static const locale_t messages = [] {
        const locale_t base = newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(0));
        if (!base) return static_cast<locale_t>(0);
        const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
        if (!utf8) freelocale(base);
        return utf8;
    }();
    return messages ? strerror_l(errnum, messages) : error_text(errnum);
}

#endif

namespace {

NumberListener number_listener = nullptr;

}  // namespace

void listen_to_numbers(NumberListener listener) { number_listener = listener; }

void number_read(double value, bool repeat)
{
    if (number_listener) number_listener(value, repeat);
}

std::string with_reason(std::string message, const std::string& reason)
{
    if (!reason.empty()) message += ": " + reason;
    return message;
}

std::string with_reason(std::string message, int errnum)
{
    return with_reason(std::move(message), errnum != 0 ? error_text(errnum) : std::string());
}

std::string with_user_reason(std::string message, int errnum)
{
    return with_reason(std::move(message), errnum != 0 ? user_error_text(errnum) : std::string());
}

}  // namespace platform
