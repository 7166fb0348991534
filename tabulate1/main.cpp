/*
 * Runs the first dialogue; the runner's result is the exit status.
 */
#include "console.h"
#include "tabulate1_dialogue.h"

int main() { return edge::run_on_standard_streams(tabulate1::dialogue); }
