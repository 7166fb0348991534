#pragma once
// What differs between operating systems: the locale, terminals and their charsets,
// and the text of system error codes.

#include <string>
#include <string_view>

#include "functya/console.h"

namespace platform {

// Selects the locale "RUS" for all categories, or the environment's own where no
// locale has that name.
void select_locale();

// Prepares the console for the run's texts and restores it at the end.
class ConsoleSession {
public:
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

private:
    unsigned saved_code_page_ = 0;
};

// The charset named by a locale name such as "ru_RU.UTF-8@euro" ("UTF-8"), or "".
std::string charset_of(std::string_view locale_name);

// How to encode texts for the stream with this file descriptor: Windows-1251, except on
// a POSIX terminal whose locale (LC_ALL, LC_CTYPE, LANG) names another charset.
Console::Encoder text_encoder(int fd);

// The system's description of an error code, in English.
std::string error_text(int errnum);

}  // namespace platform
