#pragma once
// What differs between operating systems: the locale, the console, the text of system
// error codes, and who watches the numbers a dialogue reads.

#include <string>

namespace platform {

// Selects the locale "RUS" for all categories, or the environment's own where no
// locale has that name.
void select_locale();

// Makes a write past the file size limit (ulimit -f) fail with EFBIG, which the program
// reports as the write error it is, where the signal SIGXFSZ would end the process
// mid-write. Nothing to do on Windows, which has no such signal.
void keep_running_past_file_size_limit();

// The processors this process may run on: those of its affinity (taskset, start /affinity)
// where the system tells them, else all the machine's; at least 1.
int usable_processors();

// Prepares the console for the run's texts and restores it at the end.
class ConsoleSession {
public:
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

private:
    [[maybe_unused]] unsigned saved_code_page_ = 0;  // Windows only
};

// Whether a file written in text mode ends its lines with CR LF (Windows), so that a file
// kept in memory in its place must too.
bool text_files_end_lines_with_crlf();

// The system's description of an error code, in English.
std::string error_text(int errnum);

// The same in UTF-8 and in the language of the environment's locale for messages
// (LC_ALL, LC_MESSAGES, LANG) where the system has a translation, else in English:
// "Нет такого файла или каталога" under ru_RU.UTF-8.
std::string user_error_text(int errnum);

// A message with its reason: "message: reason", or the message alone where the reason
// is empty (or errnum 0). The reason of an error code in English (error_text), as the
// dialogues give it, or in the user's language (user_error_text), as tabulate-plot does.
std::string with_reason(std::string message, const std::string& reason);
std::string with_reason(std::string message, int errnum);
std::string with_user_reason(std::string message, int errnum);

// Each number a dialogue has read, in order, for whoever runs the dialogue and wants to
// know them: the page's console (platform/web_console.cpp) tells the page after each how
// much of the input the dialogue has consumed, the run's answers; nobody else listens.
// repeat: the number answers the same prompt as the one before it (a step refused and
// asked again), which it replaces.
using NumberListener = void (*)(double value, bool repeat);
void listen_to_numbers(NumberListener listener);
void number_read(double value, bool repeat);

}  // namespace platform
