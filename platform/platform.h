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

// Each number a dialogue has read, in order, for whoever runs the dialogue and wants to
// know them: the page's console (platform/web_console.cpp) passes them on to the page,
// which places its picture by them; nobody else listens. repeat: the number answers the
// same prompt as the one before it (a step refused and asked again), which it replaces.
using NumberListener = void (*)(double value, bool repeat);
void listen_to_numbers(NumberListener listener);
void number_read(double value, bool repeat);

}  // namespace platform
