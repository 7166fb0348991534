#include "functya2.h"

#include <ostream>
#include <string_view>

#include "fit.h"
#include "interpolation.h"
#include "parallel.h"
#include "table_layout.h"
#include "table_writer.h"
#include "tabulate.h"

namespace tabulate2 {

using edge::Block;
using edge::TableLine;
using tabulated::size_of;

namespace {

// The console's line of a point, "y(i) = v", without its line ends.
TableLine& shown_point(TableLine&& line, const core::FormattedNumber& i, const core::FormattedNumber& v)
{
    return line.text("y(").formatted(i).text(") = ").formatted(v);
}

// The points [first, last) of values: shown as "y(i) = v" with the line ends given, and
// written in the file's layout. The two lines of a point show the same index and value,
// formatted once. The layout and the line ends are known at compile time, so that their
// texts' copies have fixed lengths (one of a length known only at run time is a call of
// memcpy in WebAssembly).
template <core::TableLayout written, std::size_t N>
void compose_points(const std::vector<double>& values, int first, int last, Block& block,
                    const char (&shown_end)[N])
{
    const std::string_view end(shown_end, N - 1);
    core::FormattedNumber index(first);
    for (int i = first; i < last; ++i, index.next_index()) {
        const core::FormattedNumber value(values[i]);
        block.shown.put(shown_point(TableLine(block.shown), index, value).text(end));
        block.written.put(TableLine(block.written).point(written, index, value));
    }
}

}  // namespace

functya::functya(edge::Console& con, double _start, double _ending, double _step)
    : Function(con, _start, _ending, _step) {}

void functya::massiv1()
{
    mass = core::tabulate_cube(amount, step, start, edge::in_parallel);
    con->say("\n");
}

void functya::massiv2()
{
    mass = core::tabulate_square(amount, step, start, edge::in_parallel);
    con->say("y=x^2 \n");
}

void functya::vivod_i_zapis(const char* Zapis) const
{
    con->write_file(Zapis, std::ios::out | std::ios::trunc, [&](std::ostream& file) {
        edge::write_in_blocks(
            size_of(mass),
            [&](int first, int last, Block& block) {
                compose_points<core::TableLayout::narrow>(mass, first, last, block, "\n");
            },
            [&](const Block& block) {
                edge::put(con->out, block.shown.view());
                edge::put(file, block.written.view());
            });
    });
}

void functya::interpol(double __start, double __ending, double __step)
{
    std::vector<double> mass1(core::resampled_count(__start, __ending, __step));
    // The points go out in blocks, each appended to the log before it is shown, so that
    // the log holds every point shown; each block's points are resampled where the block
    // is composed, on the spare threads while the blocks before it are written. The log
    // is opened once for all the points, and not at all (nor created) when there are
    // none; one whose last line was cut off gets a line end first, so that the lines of
    // this run are whole.
    if (!mass1.empty()) {
        con->append_file(core::log_file, [&](std::ostream& log, bool torn) {
            if (torn) edge::put(log, "\n");
            edge::write_in_blocks(
                size_of(mass1),
                [&](int first, int last, Block& block) {
                    core::resample_points(mass, step, __start, __step, first, last, mass1);
                    compose_points<core::TableLayout::log>(mass1, first, last, block, "\n\n");
                },
                [&](const Block& block) { edge::put_logged(block, log, con->out); });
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

    // The fitted values over the resampled ones, which nothing reads any more.
    core::line_table_into(line, __step, __start, mass, edge::in_parallel);
    vivod_i_zapis(core::fit2_file);
}

void functya::combine(core::Operation op, const functya& F)
{
    core::combine_into(op, mass, F.mass, edge::in_parallel);
    vivod_i_zapis(core::f3_file);
    // The quotient's prompt ends with a blank, the others' do not.
    interpolstep = con->read_step(op == core::Operation::quotient ? "Введите шаг для интерполяции "
                                                                 : "Введите шаг для интерполяции",
                                  start, ending);
    con->say("Интерполяция: ");
    con->say("\n");
    interpol(start, ending, interpolstep);
    aprocsimation(start, ending, interpolstep);
}

}  // namespace tabulate2
