#pragma once
// A console window that Windows opened for this program alone (the .exe started by a
// double-click) closes as soon as the program ends, before its results can be read.
// Such a run waits for Enter at the end.

namespace platform {

// Whether to wait for Enter at the end: only when the process is the only one attached
// to its console (console_processes is what GetConsoleProcessList returns, 0 without a
// console) and neither standard input nor standard output is redirected.
bool waits_for_enter(unsigned long console_processes, bool input_redirected,
                     bool output_redirected);

// On Windows, when waits_for_enter says so, asks for Enter on the console and waits for
// it; standard output is not written. Elsewhere it does nothing.
void wait_for_enter_if_alone_on_console();

}  // namespace platform
