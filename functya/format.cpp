#include "functya/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace core {

char* format_number(char* first, double v)
{
    if (std::isnan(v)) return std::copy_n("nan", 3, first);

    // to_chars formats like printf's %.6g in the "C" locale, exponent of two digits.
    char* end = std::to_chars(first, first + number_room, v, std::chars_format::general, 6).ptr;
    char* e = std::find(first, end, 'e');
    if (e == end) return end;
    char* digits = e + 2;  // after the exponent's sign
    const std::ptrdiff_t width = end - digits;
    if (width >= 3) return end;
    const std::ptrdiff_t pad = 3 - width;
    std::memmove(digits + pad, digits, width);
    std::fill_n(digits, pad, '0');
    return end + pad;
}

char* format_index(char* first, int i)
{
    return std::to_chars(first, first + number_room, i).ptr;
}

std::string format_number(double v)
{
    char buf[number_room];
    return std::string(buf, format_number(buf, v));
}

}  // namespace core
