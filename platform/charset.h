#pragma once
// The system's part in encoding texts for a stream: whether the stream is a terminal
// that shows the locale's charset, the charset a locale has, and the system's converter
// from UTF-8 into another charset.

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Whether the stream with this file descriptor is a terminal that shows its texts in the
// charset of the environment's locale: a POSIX terminal. Never on Windows, whose console
// shows code page 1251 for the run (ConsoleSession), as files and pipes get it.
bool terminal_takes_locale_charset(int fd);

// Whether the environment's locale names the charset a tool's messages are read in, on
// a terminal and in a pipe alike (POSIX). Never on Windows, where the consoles and files
// take the dialogues' Windows-1251.
bool locale_names_message_charset();

// The charset of the character types of the locale with this name, as the locale itself
// says it ("ISO-8859-5" for "ru_RU"); "" where the system has no such locale or cannot
// say (Windows). It selects that locale's character types for a moment, the ones in
// force given back: not for use while other threads run.
std::string locale_charset(const char* name);

// The system's converter from UTF-8 into a charset (iconv); a character the charset
// lacks becomes '?'. Copies share one conversion, which is used by one thread at a time.
class CharsetConverter {
public:
    // A converter into charset; exists() is false where the system does not know it (on
    // Windows, any).
    explicit CharsetConverter(const std::string& charset);
    bool exists() const { return state_ != nullptr; }
    std::string operator()(std::string_view text) const;

private:
    std::shared_ptr<void> state_;
};

}  // namespace platform
