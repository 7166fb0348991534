#pragma once
// The tabulated function of the first program: values in mass, and a second array mass1
// for the combined values of an operation or the fitted line. Tables are printed and
// written in one format: "X=" and "Y=" each right-aligned in a field of 20.

#include <vector>

#include "combine.h"
#include "console.h"
#include "tabulated.h"

namespace tabulate1 {

class functya : public tabulated::Function<functya> {
public:
    functya(edge::Console& con, double _start, double _ending, double _step);

    void massiv1();  // tabulates x^3 into mass
    void massiv2();  // tabulates x^2 into mass

    // Prints mass and writes it to the file Zapis in one pass: each line is made once
    // for both.
    void vivod_i_zapis(const char* Zapis) const;
    // Writes mass1 to the file Zapis.
    void zapis1(const char* Zapis) const;

    // Names with two leading underscores (__step) are reserved by C++; used all the same:
    // they are the class's own.

    // Replaces the table by its resampling onto the grid of step __step over
    // [__start, __ending]; the old grid has this function's own step and origin __start.
    void interpol(double __step, double __ending, double __start);

    // Fits a line to mass on the grid of step __step from __start, prints its equation
    // and keeps the fitted table in mass1.
    void aprocsimation(double __step, double __ending, double __start);

private:
    friend class tabulated::Function<functya>;
    // The operators (+, -, *, /): each prints its arithmetic point by point, shows and
    // writes the combined table to "f3.txt" (kept in mass1), and returns it as a
    // function on this grid.
    functya combine(core::Operation op, const functya& F);
    void print_and_write(const std::vector<double>& values, const char* name) const;

    std::vector<double> mass1;
};

}  // namespace tabulate1
