#pragma once
// The tabulated function of the second program. Its tables print as "y(i) = v" and are
// written as "X=i" with "Y=" right-aligned in a field of 10. A point-wise operation
// replaces the values by the combined ones and runs the rest of the exercise on them:
// resampling onto a step the user types (each point logged to "interpol.txt") and a
// line fit whose table replaces the values.

#include <vector>

#include "combine.h"
#include "console.h"
#include "tabulated.h"

namespace tabulate2 {

class functya : public tabulated::Function<functya> {
public:
    functya(edge::Console& con, double _start, double _ending, double _step);

    void massiv1();  // tabulates x^3 into mass, then prints "\n"
    void massiv2();  // tabulates x^2 into mass, then prints "y=x^2 \n"

    // Prints the table and writes it to the file Zapis.
    void vivod_i_zapis(const char* Zapis) const;

    // Names with two leading underscores (__step) are reserved by C++; used all the same:
    // they are the class's own.

    // Replaces the table by its resampling onto the grid of step __step over
    // [__start, __ending], printing every new point and appending it to "interpol.txt".
    void interpol(double __start, double __ending, double __step);

    // Fits a line to the table on the grid of step __step from __start, prints its
    // equation, and replaces the values by the fitted ones, printed and written to
    // "aprocsimation.txt".
    void aprocsimation(double __start, double __ending, double __step);

private:
    friend class tabulated::Function<functya>;
    // The operators (+, -, *, /): each replaces the values by the combined ones, shows
    // and writes them to "f3.txt", and runs the rest of the exercise on them: the
    // interpolation step asked for, the resampling and the line fit.
    void combine(core::Operation op, const functya& F);

    double interpolstep = 0;
};

}  // namespace tabulate2
