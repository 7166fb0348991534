#pragma once
// The dialogue's texts are written in UTF-8 in the source and leave the program as
// Windows-1251 bytes (or in a terminal's own charset).

#include <string>
#include <string_view>

namespace edge {

// Converts UTF-8 text to Windows-1251. ASCII stays as it is; every character of the
// code page (letters, «», —, ·, №, € ...) maps to its byte; any other character
// becomes '?'.
std::string to_cp1251(std::string_view utf8);

}  // namespace edge
