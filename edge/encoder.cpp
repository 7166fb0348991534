#include "encoder.h"

#include <cctype>
#include <cstdlib>

#include "charset.h"
#include "windows1251.h"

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
    // The locale itself knows its charset, also where its name does not say it
    // ("ru_RU" is ISO-8859-5).
    if (std::string charset = platform::locale_charset(name); !charset.empty()) return charset;
    return charset_of(name);
}

Encoder encoder_for(const std::string& charset)
{
    const std::string n = normalized(charset);
    if (n.empty() || n == "utf8") return as_is;
    if (n == "cp1251" || n == "windows1251") return to_cp1251;
    if (platform::CharsetConverter converter(charset); converter.exists()) return converter;
    return as_is;
}

Encoder stream_encoder(int fd)
{
    // A terminal that names no charset (the "C" locale) is taken to be UTF-8, as
    // nearly every terminal is today. A Windows console is switched to code page 1251
    // for the run, and gets what files get.
    if (!platform::terminal_takes_locale_charset(fd)) return to_cp1251;
    return encoder_for(environment_charset());
}

Encoder message_encoder()
{
    if (!platform::locale_names_message_charset()) return to_cp1251;
    return encoder_for(environment_charset());
}

}  // namespace edge
