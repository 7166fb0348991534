// Everything that differs between POSIX systems and Windows, one branch each.

#include "functya/platform.h"

#include <clocale>
#include <cstring>

#include "functya/text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#include <locale.h>
#include <string.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>
#endif

namespace platform {

void select_locale()
{
    if (!std::setlocale(LC_ALL, "RUS")) std::setlocale(LC_ALL, "");
}

std::string charset_of(std::string_view locale_name)
{
    const std::size_t dot = locale_name.find('.');
    if (dot == std::string_view::npos) return "";
    const std::string_view rest = locale_name.substr(dot + 1);
    return std::string(rest.substr(0, rest.find('@')));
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

Console::Encoder text_encoder(int /*fd*/) { return core::to_cp1251; }

std::string error_text(int errnum) { return std::strerror(errnum); }

#else

ConsoleSession::ConsoleSession() = default;
ConsoleSession::~ConsoleSession() = default;

namespace {

std::string terminal_charset()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return charset_of(value);
    }
    return "";
}

// Lower case without '-' and '_': "UTF-8" and "utf8" compare equal.
std::string normalized(const std::string& charset)
{
    std::string n;
    for (char c : charset)
        if (c != '-' && c != '_') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// Converts UTF-8 texts to another charset with iconv; characters it lacks become '?'.
class IconvEncoder {
public:
    explicit IconvEncoder(iconv_t cd) : cd_(cd, [](iconv_t c) { iconv_close(c); }) {}

    std::string operator()(std::string_view text) const
    {
        std::string out;
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        char buf[256];
        iconv(cd_.get(), nullptr, nullptr, nullptr, nullptr);
        while (in_left > 0) {
            char* o = buf;
            std::size_t o_left = sizeof buf;
            const std::size_t r = iconv(cd_.get(), &in, &in_left, &o, &o_left);
            out.append(buf, o - buf);
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out += '?';  // skip the character that cannot be converted
                ++in;
                --in_left;
                while (in_left > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
                    ++in;
                    --in_left;
                }
            }
        }
        return out;
    }

private:
    std::shared_ptr<void> cd_;
};

}  // namespace

Console::Encoder text_encoder(int fd)
{
    if (!isatty(fd)) return core::to_cp1251;
    const std::string charset = terminal_charset();
    const std::string n = normalized(charset);
    if (n == "cp1251" || n == "windows1251") return core::to_cp1251;
    // A terminal that names no charset (the "C" locale) is taken to be UTF-8, as
    // nearly every terminal is today.
    const auto utf8 = [](std::string_view text) { return std::string(text); };
    if (n.empty() || n == "utf8") return utf8;
    const iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    return IconvEncoder(cd);
}

std::string error_text(int errnum)
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::string text = c ? strerror_l(errnum, c) : strerror(errnum);
    if (c) freelocale(c);
    return text;
}

#endif

}  // namespace platform
