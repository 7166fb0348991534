/*
 * Runs the second dialogue; the runner's result is the exit status.
 */
#include "console.h"
#include "tabulate2_dialogue.h"

int main() { return edge::run_on_standard_streams(tabulate2::dialogue); }
