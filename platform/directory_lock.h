#pragma once
// The current directory taken by one run at a time, so that two runs started there at
// once do not write their tables into one another's files. Nothing is made in the
// directory for it: POSIX locks the directory itself, Windows holds a mutex named after
// its full path. Either is let go when the process ends, however it ends.

namespace platform {

// Takes the current directory for the rest of the process: false when another run holds
// it. Where the system cannot lock it (a directory that cannot be opened, a file system
// without locks, the page's file system), the run goes on as if it had taken it.
bool take_current_directory();

}  // namespace platform
