#pragma once
// What every run of the dialogue FUZZ_PROGRAM (1 or 2) leaves, checked for one run in
// the current directory, which held no file before it:
// - status 0 or 1; status 1 with a message on err;
// - on out and err only bytes that the encoder and the tables give;
// - out read from the front is the dialogue: each prompt once and again for each answer
//   refused, the tables, the texts between them, in order, and nothing after the
//   dialogue's last text; a status-1 run stops at a prompt (input ended there, as
//   nothing else fails in a scratch directory);
// - each number in the tables' format, read back to the same text;
// - each file holds the table shown on out, in its own layout; tables on one grid have
//   one length; no other file;
// - one message on err for each prompt repeated after a refusal.
// A check that fails aborts, naming itself.

#include <string>

void check_run(int status, const std::string& out, const std::string& err);
