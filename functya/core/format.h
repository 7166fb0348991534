#pragma once
// Number format of every printed and written table: six significant digits, exponent
// notation below 1e-4 and from 1e6, trailing zeros dropped, the exponent with its sign
// and at least three digits (1e-005), "." as decimal point whatever the locale, and
// inf, -inf and nan (never -nan).

#include <cstddef>
#include <string>

namespace core {

// Room that format_number and format_index may use at most.
constexpr std::size_t number_room = 32;

// Writes v at first (number_room chars available) and returns the end.
char* format_number(char* first, double v);
char* format_index(char* first, int i);

std::string format_number(double v);

}  // namespace core
