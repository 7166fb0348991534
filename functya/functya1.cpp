/*
 * Tabulates a cube or a square, then prints, saves, resamples, line-fits or combines the table.
 * The current table is mass; a fit or an operation reads it and leaves its result in mass1. The
 * constructor counts the points but fills neither array, so massiv1 or massiv2 comes first, and
 * zapis1 has values to write only after a fit or an operation.
 */
#include "functya1.h"

#include <ostream>

#include "fit.h"
#include "grid.h"
#include "interpolation.h"
#include "table_layout.h"
#include "table_writer.h"
#include "tabulate.h"

namespace tabulate1 {

using edge::TableLine;
using edge::TableWriter;

namespace {

TableLine& compose(TableLine& line, int i, double v) { return line.point(core::TableLayout::wide, i, v); }

void put_table(std::ostream& os, const std::vector<double>& values)
{
    TableWriter table(os);
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        TableLine line(table);
        table.put(compose(line, i, values[i]));
    }
}

}  // namespace

functya::functya(edge::Console& con, double _start, double _ending, double _step)
    : con(&con), start(_start), ending(_ending), step(_step)
{
    amountdouble = core::count_before_truncation(start, ending, step);
    amount = core::point_count(amountdouble);
}

void functya::massiv1() { mass = core::tabulate_cube(amount, step, start); }

void functya::massiv2() { mass = core::tabulate_square(amount, step, start); }

void functya::print_and_write(const std::vector<double>& values, const char* name) const
{
    con->write_file(name, std::ios::out | std::ios::trunc, [&](std::ostream& file) {
        TableWriter shown(con->out), written(file);
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            TableLine line(shown);
            // compose fills line in place during this put, so the console's put has to come second
            // or it would get an unfilled line.
            written.put(compose(line, i, values[i]));
            shown.put(line);
        }
    });
}

void functya::vivod_i_zapis(const char* Zapis) const { print_and_write(mass, Zapis); }

void functya::zapis1(const char* Zapis) const
{
    con->write_file(Zapis, std::ios::out | std::ios::trunc,
                    [&](std::ostream& file) { put_table(file, mass1); });
}

void functya::interpol(double __step, double __ending, double __start)
{
    mass = core::resample(mass, step, __start, __ending, __step);
    // aprocsimation takes its point count from amount, so amount has to follow the new size.
    amount = static_cast<int>(mass.size());
}

void functya::aprocsimation(double __step, double /*__ending*/, double __start)
{
    // interpol leaves the members step and start unchanged, so after a resampling the caller
    // passes the new grid here.
    const core::Line line = core::fit_line(mass, __step, __start);
    con->say("Апроксимация: ");
    // The brackets let a negative b follow the plus sign: a = 2 and b = -3 read as 2*x+(-3).
    TableLine().number(line.a).text("*x+(").number(line.b).text(")\n").write_to(con->out);
    con->out.flush();
    con->say("\n ");
    mass1 = core::line_table(line, amount, __step, __start);
}

functya functya::combine(core::Operation op, const functya& F, std::string_view middle,
                         std::string_view caption)
{
    // Values pair up by index, not by x; the loop below reads both tables up to the result's size.
    mass1 = core::combine(op, mass, F.mass);
    {
        TableWriter lines(con->out);
        for (std::size_t i = 0; i < mass1.size(); ++i)
            lines.put(TableLine(lines)
                          .number(mass[i])
                          .text(middle)
                          .number(F.mass[i])
                          .text(") = ")
                          .number(mass1[i])
                          .text("\n"));
    }
    con->say(caption);
    print_and_write(mass1, core::f3_file);

    // The result has this grid and an empty mass1, and can itself be an operand.
    functya result(*con, start, ending, step);
    result.mass = mass1;
    return result;
}

functya functya::operator+(const functya& F)
{
    return combine(core::Operation::sum, F, " + (", "Сумма: \n ");
}

functya functya::operator-(const functya& F)
{
    return combine(core::Operation::difference, F, " - (", "Разность: \n ");
}

functya functya::operator*(const functya& F)
{
    return combine(core::Operation::product, F, " * (", "Произведение: \n ");
}

functya functya::operator/(const functya& F)
{
    return combine(core::Operation::quotient, F, " / (", "Частное: \n ");
}

}  // namespace tabulate1
