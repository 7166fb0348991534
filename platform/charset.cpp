#include "charset.h"

#if defined(_WIN32)

namespace platform {

bool terminal_takes_locale_charset(int) { return false; }

std::string locale_charset(const char*) { return ""; }

CharsetConverter::CharsetConverter(const std::string&) {}

std::string CharsetConverter::operator()(std::string_view text) const { return std::string(text); }

}  // namespace platform

#else

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

namespace platform {

bool terminal_takes_locale_charset(int fd) { return isatty(fd) == 1; }

std::string locale_charset(const char* name)
{
    // newlocale would do without selecting it, but glibc's leaks its search path under
    // LOCPATH.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (!current) return "";
    const std::string saved = current;
    if (!std::setlocale(LC_CTYPE, name)) return "";
    std::string charset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return charset;
}

CharsetConverter::CharsetConverter(const std::string& charset)
{
    const iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) state_.reset(cd, [](void* c) { iconv_close(static_cast<iconv_t>(c)); });
}

std::string CharsetConverter::operator()(std::string_view text) const
{
    if (!state_) return std::string(text);
    const iconv_t cd = static_cast<iconv_t>(state_.get());
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char buf[256];
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (in_left > 0) {
        char* o = buf;
        std::size_t o_left = sizeof buf;
        const std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buf, static_cast<std::size_t>(o - buf));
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

}  // namespace platform

#endif
