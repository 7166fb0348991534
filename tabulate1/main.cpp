/*
 * Runs the first dialogue on the standard streams and returns the runner's status.
 */
#include "console.h"
#include "dialogue.h"

int main() { return edge::run_on_standard_streams(tabulate1::dialogue); }
