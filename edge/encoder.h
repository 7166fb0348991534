#pragma once
// How the programs' texts (UTF-8 in the source) are encoded for a stream: the charsets
// of terminals and locales, and the encoders for them.

#include <functional>
#include <string>
#include <string_view>

namespace edge {

using Encoder = std::function<std::string(std::string_view)>;

// The charset named by a locale name such as "ru_RU.UTF-8@euro" ("UTF-8"), or "".
std::string charset_of(std::string_view locale_name);

// The charset of the character types of the locale the environment names (LC_ALL,
// LC_CTYPE, LANG, the first one set): asked of that locale where it exists, else read
// off its name. "" where none is named or the name is "C" or "POSIX". It selects that
// locale's character types for a moment: not for use while other threads run.
std::string environment_charset();

// An encoder from UTF-8 into the charset: UTF-8 (and "") as it is, Windows-1251 by its
// table, others through the system's converter, with '?' for characters the charset
// lacks; a charset the system does not know gets UTF-8.
Encoder encoder_for(const std::string& charset);

// The dialogues' texts for the stream with this file descriptor: Windows-1251, except on
// a POSIX terminal, which gets the environment's charset (UTF-8 where it names none).
Encoder stream_encoder(int fd);

// A tool's messages and reports (tabulate-check): the environment's charset on POSIX, on
// a terminal and in a pipe alike; on Windows the dialogues' Windows-1251, the console
// switched to it for the run (platform::ConsoleSession).
Encoder message_encoder();

}  // namespace edge
