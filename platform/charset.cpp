#include "charset.h"

#if defined(_WIN32)

namespace platform {

bool terminal_takes_locale_charset(int) { return false; }

bool locale_names_message_charset() { return false; }

std::string locale_charset(const char*) { return ""; }

CharsetConverter::CharsetConverter(const std::string&) {}

std::string CharsetConverter::operator()(std::string_view text) const { return std::string(text); }

}  // namespace platform

#else

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>

namespace platform {

bool terminal_takes_locale_charset(int fd) { return isatty(fd) == 1; }

bool locale_names_message_charset() { return true; }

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
    char buf[32];
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // One character at a time: glibc refuses one the charset lacks (EILSEQ), musl puts
    // '*' for it and counts it as irreversible; either way it becomes '?'.
    for (std::size_t at = 0, length = 1; at < text.size(); at += length, length = 1) {
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
            ++length;
        char* in = const_cast<char*>(text.data() + at);
        std::size_t in_left = length;
        char* o = buf;
        std::size_t o_left = sizeof buf;
        if (iconv(cd, &in, &in_left, &o, &o_left) == 0) {
            out.append(buf, static_cast<std::size_t>(o - buf));
        } else {
            out += '?';
        }
    }
    char* o = buf;  // the charset's return to its initial shift state, if it has one
    std::size_t o_left = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &o_left);
    out.append(buf, static_cast<std::size_t>(o - buf));
    return out;
}

}  // namespace platform

#endif
