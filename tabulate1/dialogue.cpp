/*
 * Asks for an interval and two steps, writes both tables, then fits a line to the chosen
 * combination. F2 is brought onto F1's grid before the menu, so the operators combine values at
 * the same abscissas. An unknown choice leaves only the first two files written.
 */
#include "tabulate1_dialogue.h"

#include "functya1.h"
#include "table_layout.h"

namespace tabulate1 {

void dialogue(edge::Console& con)
{
    const double start = con.read_double("Введите начало отрезка ");
    const double ending = con.read_double("Введите конец отрезка ");
    const double step1 = con.read_step("Введите шаг для первой функции ", start, ending);

    functya F1(con, start, ending, step1);
    F1.massiv1();
    F1.vivod_i_zapis(core::f1_file);
    con.say("\n \n");

    double step2;
    // An equal step passes: after a first step of 0.1, 0.05 is asked again and 0.1 is taken.
    do {
        step2 = con.read_step(
            "Введите шаг для второй функции(второй шаг должен быть больще чесм первый) ",
            start, ending);
    } while (step2 < step1);

    functya F2(con, start, ending, step2);
    F2.massiv2();
    // Step, end, start: not the constructor's order, and with three doubles a swap would still
    // compile.
    F2.interpol(step1, ending, start);
    F2.vivod_i_zapis(core::f2_file);
    con.say("\n \n");

    const double number = con.read_double(
        "Выберите, что вы хотите сделать с функциями: 1-найти сумму, 2-найти разность, "
        "3-найти произведение, 4-найти частное ");

    // The combined function is fitted on the first grid, its table written to the
    // file named after the operation.
    const auto fit = [&](functya F3, const char* file) {
        F3.aprocsimation(step1, ending, start);
        F3.zapis1(file);
    };
    // Compared as a double, so 1.5 matches no operation.
    if (number == 1)
        fit(F1 + F2, core::fit_file(core::Operation::sum));
    else if (number == 2)
        fit(F1 - F2, core::fit_file(core::Operation::difference));
    else if (number == 3)
        fit(F1 * F2, core::fit_file(core::Operation::product));
    else if (number == 4)
        fit(F1 / F2, core::fit_file(core::Operation::quotient));
    else
        con.say("Ошибка ");
}

}  // namespace tabulate1
