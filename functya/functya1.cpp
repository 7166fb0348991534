/*
 * Fills a table with cubes or squares, then resamples it, fits a line to it or combines it point
 * by point with another. The massiv methods and interpol set mass; the line fit and the operators
 * read it and leave their results in mass1, which zapis1 writes out. Tables go out in blocks: one
 * callback composes the text of the lines [first, last), a second puts the finished text to its
 * streams.
 */
#include "functya1.h"

#include <ostream>
#include <string_view>

#include "fit.h"
#include "interpolation.h"
#include "parallel.h"
#include "table_layout.h"
#include "table_writer.h"
#include "tabulate.h"

namespace tabulate1 {

using edge::Block;
using edge::TableLine;
using tabulated::size_of;

namespace {

// The lines [first, last) of a table in the first program's layout into text. The
// index's text is counted up from line to line rather than formatted anew.
void compose_table(const std::vector<double>& values, int first, int last, edge::BlockText& text)
{
    core::FormattedNumber index(first);
    for (int i = first; i < last; ++i, index.next_index())
        text.put(TableLine(text).point(core::TableLayout::wide, index, core::FormattedNumber(values[i])));
}

// The texts of an operation's arithmetic: between the operands of each step line, and
// the caption of the combined table.
struct StepTexts {
    std::string_view middle, caption;
};

StepTexts step_texts(core::Operation op)
{
    switch (op) {
    case core::Operation::sum: return {" + (", "Сумма: \n "};
    case core::Operation::difference: return {" - (", "Разность: \n "};
    case core::Operation::product: return {" * (", "Произведение: \n "};
    // Leaves the switch for the return below, so every path returns; a value not listed here would
    // get the quotient's texts too.
    case core::Operation::quotient: break;
    }
    return {" / (", "Частное: \n "};
}

}  // namespace

functya::functya(edge::Console& con, double _start, double _ending, double _step)
    : Function(con, _start, _ending, _step) {}

void functya::massiv1() { mass = core::tabulate_cube(amount, step, start, edge::in_parallel); }

void functya::massiv2() { mass = core::tabulate_square(amount, step, start, edge::in_parallel); }

void functya::print_and_write(const std::vector<double>& values, const char* name) const
{
    con->write_file(name, std::ios::out | std::ios::trunc, [&](std::ostream& file) {
        edge::write_in_blocks(
            size_of(values),
            [&](int first, int last, Block& block) { compose_table(values, first, last, block.shown); },
            [&](const Block& block) {
                // File and console get the same bytes, so only block.shown is filled; zapis1,
                // which shows nothing, fills block.written instead.
                edge::put(file, block.shown.view());
                edge::put(con->out, block.shown.view());
            });
    });
}

void functya::vivod_i_zapis(const char* Zapis) const { print_and_write(mass, Zapis); }

void functya::zapis1(const char* Zapis) const
{
    con->write_file(Zapis, std::ios::out | std::ios::trunc, [&](std::ostream& file) {
        edge::write_in_blocks(
            size_of(mass1),
            [&](int first, int last, Block& block) { compose_table(mass1, first, last, block.written); },
            [&](const Block& block) { edge::put(file, block.written.view()); });
    });
}

void functya::interpol(double __step, double __ending, double __start)
{
    mass = core::resample(mass, step, __start, __ending, __step, edge::in_parallel);
    // Keeps amount equal to the table's length, since aprocsimation sizes the fitted table by it;
    // start, ending and step keep their earlier values.
    amount = static_cast<int>(mass.size());
}

void functya::aprocsimation(double __step, double /*__ending*/, double __start)
{
    const core::Line line = core::fit_line(mass, __step, __start);
    con->say("Апроксимация: ");
    // For a = 2 and b = -1 this gives 2*x+(-1): the parentheses let one form serve either sign of
    // b.
    TableLine().number(line.a).text("*x+(").number(line.b).text(")\n").write_to(con->out);
    con->out.flush();
    con->say("\n ");
    mass1 = core::line_table(line, amount, __step, __start, edge::in_parallel);
}

functya functya::combine(core::Operation op, const functya& F)
{
    const StepTexts texts = step_texts(op);
    // The results go to mass1 because the step lines below still print both operands. They index
    // mass and F.mass up to mass1's length, so neither may be shorter.
    mass1 = core::combine(op, mass, F.mass, edge::in_parallel);
    edge::write_in_blocks(
        size_of(mass1),
        [&](int first, int last, Block& block) {
            for (int i = first; i < last; ++i)
                block.shown.put(TableLine(block.shown)
                                    .number(mass[i])
                                    .text(texts.middle)
                                    .number(F.mass[i])
                                    .text(") = ")
                                    .number(mass1[i])
                                    .text("\n"));
        },
        [&](const Block& block) { edge::put(con->out, block.shown.view()); });
    con->say(texts.caption);
    print_and_write(mass1, core::f3_file);

    // The constructor derives amount from the grid again. Only the values are copied in, so the
    // result's own mass1 starts empty.
    functya result(*con, start, ending, step);
    result.mass = mass1;
    return result;
}

}  // namespace tabulate1
