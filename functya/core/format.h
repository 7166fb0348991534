#pragma once
// Number format of every printed and written table: six significant digits, exponent
// notation below 1e-4 and from 1e6, trailing zeros dropped, the exponent with its sign
// and at least three digits (1e-005), "." as decimal point whatever the locale, and
// inf, -inf and nan (never -nan).

#include <cstddef>
#include <cstring>
#include <string>

namespace core {

// Half a unit in the sixth significant digit, relative to the value printed: a number
// printed as v lies within half_unit·|v| of v, and no closer bound holds (1 + 5e-6,
// less a little, prints as 1).
inline constexpr double half_unit = 5e-6;

// Room that format_number and format_index may use at most.
constexpr std::size_t number_room = 32;

// Writes v at first (number_room chars available) and returns the end.
char* format_number(char* first, double v);
char* format_index(char* first, int i);

std::string format_number(double v);

// A number's or an index's text in a room of number_room chars, formatted once for
// several lines that show it. put_formatted copies the whole room, a copy of fixed
// length, which costs less than one of the text's own length.
struct FormattedNumber {
    explicit FormattedNumber(double v) : size(static_cast<std::size_t>(format_number(text, v) - text)) {}
    explicit FormattedNumber(int i) : size(static_cast<std::size_t>(format_index(text, i) - text)) {}
    // Turns the text of index i (0 or more) into that of i + 1, for lines that count up.
    void next_index()
    {
        std::size_t d = size;
        while (d > 0 && text[d - 1] == '9') text[--d] = '0';
        if (d > 0) {
            ++text[d - 1];
        } else {  // 9...9 + 1 = 10...0
            std::memmove(text + 1, text, size++);
            text[0] = '1';
        }
    }
    char text[number_room] = {};
    std::size_t size;
};

// Writes f at first (number_room chars available) and returns the end of its text.
inline char* put_formatted(char* first, const FormattedNumber& f)
{
    std::memcpy(first, f.text, number_room);
    return first + f.size;
}

}  // namespace core
