#include "read_number.h"

#include <charconv>
#include <system_error>

#if defined(TABULATE_NO_FLOAT_CHARCONV)
#include <fast_float/fast_float.h>

#include <cmath>
#endif

namespace core {

#if defined(TABULATE_NO_FLOAT_CHARCONV)
namespace {

// Whether the number text, read as v, lies outside double's range: an infinity not
// written as one, or zero from a significand that is not zero.
bool out_of_range(std::string_view text, double v)
{
    if (std::isinf(v)) return text.find_first_of("iI") == std::string_view::npos;
    if (v != 0) return false;
    for (const char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return true;
    }
    return false;
}

}  // namespace
#endif

// from_chars reads the C locale's syntax without a leading '+', as format_number writes
// it: sign, digits, point, exponent with any number of digits, inf and nan.
bool read_number(std::string_view text, double& v)
{
    const char* last = text.data() + text.size();
#if defined(TABULATE_NO_FLOAT_CHARCONV)
    // fast_float is the reader libstdc++'s from_chars is built on: the same numbers. Like
    // that from_chars, a number beyond double's range (rounded to an infinity or to zero)
    // is refused, which fast_float itself does not do.
    double read = 0;
    const auto [end, error] = fast_float::from_chars(text.data(), last, read, fast_float::chars_format::general);
    if (error != std::errc() || end != last || out_of_range(text, read)) return false;
    v = read;
    return true;
#else
    const auto [end, error] = std::from_chars(text.data(), last, v, std::chars_format::general);
    return error == std::errc() && end == last;
#endif
}

bool read_index(std::string_view text, std::uint64_t& i)
{
    // from_chars takes no sign for an unsigned type.
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, i);
    return error == std::errc() && end == last;
}

}  // namespace core
