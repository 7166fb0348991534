#include "encoder.h"

#include <cctype>
#include <clocale>
#include <cstdlib>

#include "windows1251.h"

#if !defined(_WIN32)
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#endif

namespace edge {

namespace {

// Lower case without '-' and '_': "UTF-8" and "utf8" compare equal.
std::string normalized(std::string_view charset)
{
    std::string n;
    for (char c : charset)
        if (c != '-' && c != '_') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

std::string as_is(std::string_view text) { return std::string(text); }

#if !defined(_WIN32)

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

#endif

}  // namespace

std::string charset_of(std::string_view locale_name)
{
    const std::size_t dot = locale_name.find('.');
    if (dot == std::string_view::npos) return "";
    const std::string_view rest = locale_name.substr(dot + 1);
    return std::string(rest.substr(0, rest.find('@')));
}

std::string environment_charset()
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    if (!name || std::string_view(name) == "C" || std::string_view(name) == "POSIX") return "";
#if !defined(_WIN32)
    // The locale itself knows its charset, also where its name does not say it
    // ("ru_RU" is ISO-8859-5). It is selected for a moment, the one in force given back
    // (newlocale would do without, but glibc's leaks its search path under LOCPATH).
    if (const char* current = std::setlocale(LC_CTYPE, nullptr)) {
        const std::string saved = current;
        if (std::setlocale(LC_CTYPE, name)) {
            std::string charset = nl_langinfo(CODESET);
            std::setlocale(LC_CTYPE, saved.c_str());
            return charset;
        }
    }
#endif
    return charset_of(name);
}

Encoder encoder_for(const std::string& charset)
{
    const std::string n = normalized(charset);
    if (n.empty() || n == "utf8") return as_is;
    if (n == "cp1251" || n == "windows1251") return to_cp1251;
#if !defined(_WIN32)
    const iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) return IconvEncoder(cd);
#endif
    return as_is;
}

Encoder stream_encoder([[maybe_unused]] int fd)
{
#if defined(_WIN32)
    // A Windows console is switched to code page 1251 for the run.
    return to_cp1251;
#else
    // A terminal that names no charset (the "C" locale) is taken to be UTF-8, as
    // nearly every terminal is today.
    if (!isatty(fd)) return to_cp1251;
    return encoder_for(environment_charset());
#endif
}

}  // namespace edge
