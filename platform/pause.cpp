#include "pause.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace platform {

bool waits_for_enter(unsigned long console_processes, bool input_redirected,
                     bool output_redirected)
{
    return console_processes == 1 && !input_redirected && !output_redirected;
}

#if defined(_WIN32)

void wait_for_enter_if_alone_on_console()
{
    DWORD ids[2];
    const DWORD processes = GetConsoleProcessList(ids, 2);  // the count, even when above 2
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    if (!waits_for_enter(processes, !GetConsoleMode(in, &mode), !GetConsoleMode(out, &mode)))
        return;
    // Lines typed ahead of the question do not answer it.
    FlushConsoleInputBuffer(in);
    // Written to the console itself in UTF-16, whatever its code page.
    static const wchar_t line[] = L"\nНажмите Enter, чтобы закрыть окно.";
    DWORD written;
    WriteConsoleW(out, line, sizeof line / sizeof line[0] - 1, &written, nullptr);
    wchar_t typed[64];
    DWORD read;
    ReadConsoleW(in, typed, sizeof typed / sizeof typed[0], &read, nullptr);
}

#else

void wait_for_enter_if_alone_on_console() {}

#endif

}  // namespace platform
