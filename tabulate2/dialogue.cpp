/*
 * Tabulates both functions on one shared grid and writes them before the menu, so an unknown
 * choice still leaves both files.
 */
#include "tabulate2_dialogue.h"

#include "functya2.h"
#include "table_layout.h"

namespace tabulate2 {

void dialogue(edge::Console& con)
{
    const double start = con.read_double("Введите начало отрезка ");
    const double end = con.read_double("Введите конец отрезка ");
    const double step = con.read_step("Введите шаг для функций ", start, end);

    functya F1(con, start, end, step);
    F1.massiv1();
    F1.vivod_i_zapis(core::f1_file);
    con.say("\n \n");

    functya F2(con, start, end, step);
    F2.massiv2();
    F2.vivod_i_zapis(core::f2_file);
    con.say("\n \n");

    const int choice = con.read_int(
        "Выберите, что вы хотите сделать с функциями: 1-найти сумму, 2-найти разность, "
        "3-найти произведение, 4-найти частное ");
    con.say("\n \n");
    switch (choice) {
    // The operators are called for their effects and their results dropped: the resampling step,
    // the last answer of a run, is asked for inside them.
    case 1: F1 + F2; break;
    case 2: F1 - F2; break;
    case 3: F1 * F2; break;
    case 4: F1 / F2; break;
    default: con.say("Ошибка ");
    }
}

}  // namespace tabulate2
