#pragma once
// Reads back the numbers of the tables: every form format_number writes (0.008, -0.125,
// 1e-005, -1.5e+010, 4.94066e-324, inf, -inf, nan), with "." whatever the locale.

#include <cstdint>
#include <string_view>

namespace core {

// Sets v to the number that is the whole of text and returns true; false when text is
// not one number or lies outside the range of double.
bool read_number(std::string_view text, double& v);

// The same for a point index: decimal digits only.
bool read_index(std::string_view text, std::uint64_t& i);

}  // namespace core
