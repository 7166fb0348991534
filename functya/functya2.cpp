#include "functya2.h"

#include <ostream>

#include "fit.h"
#include "grid.h"
#include "interpolation.h"
#include "table_layout.h"
#include "table_writer.h"
#include "tabulate.h"

namespace tabulate2 {

using edge::TableLine;
using edge::TableWriter;

functya::functya(edge::Console& con, double _start, double _ending, double _step)
    : con(&con), start(_start), ending(_ending), step(_step)
{
    amountdouble = core::count_before_truncation(start, ending, step);
    amount = core::point_count(amountdouble);
}

void functya::massiv1()
{
    mass = core::tabulate_cube(amount, step, start);
    con->say("\n");
}

void functya::massiv2()
{
    mass = core::tabulate_square(amount, step, start);
    con->say("y=x^2 \n");
}

void functya::vivod() const
{
    TableWriter table(con->out);
    for (int i = 0; i < static_cast<int>(mass.size()); ++i)
        table.put(TableLine(table).text("y(").index(i).text(") = ").number(mass[i]).text("\n"));
}

void functya::zapis(const char* Zapis) const
{
    con->write_file(Zapis, std::ios::out | std::ios::trunc, [&](std::ostream& file) {
        TableWriter table(file);
        for (int i = 0; i < static_cast<int>(mass.size()); ++i)
            table.put(TableLine(table).point(core::TableLayout::narrow, i, mass[i]));
    });
}

void functya::interpol(double __start, double __ending, double __step)
{
    std::vector<double> mass1 = core::resample(mass, step, __start, __ending, __step);
    // Each point is shown and handed to the system in the log as soon as it is computed,
    // one write to each; the log is opened once for all the points, and not at all (nor
    // created) when there are none.
    if (!mass1.empty()) {
        con->write_file(core::log_file, std::ios::out | std::ios::app, [&](std::ostream& log) {
            for (int i = 0; i < static_cast<int>(mass1.size()); ++i) {
                TableLine().text("y(").index(i).text(") = ").number(mass1[i]).text("\n\n").write_to(con->out);
                con->out.flush();
                if (!log) continue;  // a log that failed takes no more points
                TableLine().point(core::TableLayout::log, i, mass1[i]).write_to(log);
                log.flush();
            }
        });
    }
    amount = static_cast<int>(mass1.size());
    mass = std::move(mass1);
}

void functya::aprocsimation(double __start, double /*__ending*/, double __step)
{
    const core::Line line = core::fit_line(mass, __step, __start);
    con->say("Апроксимация: ");
    // b > 0 and b < 0 are the equation's two forms; zero (either sign) and nan take
    // the "+" form, zero printed as 0.
    TableLine eq;
    eq.number(line.a);
    if (line.b < 0)
        eq.text("*x").number(line.b);
    else
        eq.text("*x+").number(line.b == 0 ? 0.0 : line.b);
    eq.text("\n").write_to(con->out);
    con->out.flush();

    mass = core::line_table(line, amount, __step, __start);
    vivod();
    zapis(core::fit2_file);
}

void functya::combine(core::Operation op, const functya& F, std::string_view prompt)
{
    mass = core::combine(op, mass, F.mass);
    vivod();
    zapis(core::f3_file);
    interpolstep = con->read_step(prompt, start, ending);
    con->say("Интерполяция: ");
    con->say("\n");
    interpol(start, ending, interpolstep);
    aprocsimation(start, ending, interpolstep);
}

void functya::operator+(const functya& F)
{
    combine(core::Operation::sum, F, "Введите шаг для интерполяции");
}

void functya::operator-(const functya& F)
{
    combine(core::Operation::difference, F, "Введите шаг для интерполяции");
}

void functya::operator*(const functya& F)
{
    combine(core::Operation::product, F, "Введите шаг для интерполяции");
}

void functya::operator/(const functya& F)
{
    combine(core::Operation::quotient, F, "Введите шаг для интерполяции ");
}

}  // namespace tabulate2
