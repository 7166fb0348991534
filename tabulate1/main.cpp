#include "functya/console.h"
#include "tabulate1/dialogue.h"

int main() { return edge::run_on_standard_streams(tabulate1::dialogue); }
