#include <iostream>

#include "functya/console.h"
#include "functya/platform.h"
#include "tabulate2/dialogue.h"

int main()
{
    platform::select_locale();
    std::ios::sync_with_stdio(false);
    Console con(std::cin, std::cout, std::cerr);
    con.out_text = platform::text_encoder(1);
    con.err_text = platform::text_encoder(2);
    return run_dialogue(con, tabulate2::dialogue);
}
