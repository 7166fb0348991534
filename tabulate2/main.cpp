/*
 * Runs the second dialogue on the standard streams and returns the runner's status.
 */
#include "functya/console.h"
#include "tabulate2/dialogue.h"

int main() { return run_on_standard_streams(tabulate2::dialogue); }
