#include "read_number.h"

#include <charconv>
#include <system_error>

namespace core {

// from_chars reads the C locale's syntax without a leading '+', as format_number writes
// it: sign, digits, point, exponent with any number of digits, inf and nan.
bool read_number(std::string_view text, double& v)
{
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, v, std::chars_format::general);
    return error == std::errc() && end == last;
}

bool read_index(std::string_view text, std::uint64_t& i)
{
    // from_chars takes no sign for an unsigned type.
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, i);
    return error == std::errc() && end == last;
}

}  // namespace core
