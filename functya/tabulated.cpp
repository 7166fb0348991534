/*
 * Stores a grid's bounds and step, then derives its point count, keeping the untruncated value in
 * amountdouble.
 */
#include "tabulated.h"

#include "grid.h"

namespace tabulated {

Function::Function(edge::Console& con, double _start, double _ending, double _step)
    : con(&con), start(_start), ending(_ending), step(_step)
{
    amountdouble = core::count_before_truncation(start, ending, step);
    amount = core::point_count(amountdouble);
}

}  // namespace tabulated
