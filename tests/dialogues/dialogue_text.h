#pragma once
// The programs' texts and table lines as the bytes they put out, for building the
// expected output of whole runs.

#include <string>
#include <vector>

#include "run_program.h"

namespace text {

inline const std::string start = cp("Введите начало отрезка ");
inline const std::string end = cp("Введите конец отрезка ");
inline const std::string menu = cp(
    "Выберите, что вы хотите сделать с функциями: 1-найти сумму, 2-найти разность, "
    "3-найти произведение, 4-найти частное ");
inline const std::string error = cp("Ошибка ");
inline const std::string fit = cp("Апроксимация: ");

// The first program's table line: "X=" and "Y=" right-aligned in fields of 20.
inline std::string wide_lines(const std::vector<std::string>& values)
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i)
        s += "                  X=" + std::to_string(i) + "                  Y=" + values[i] + " \n";
    return s;
}

}  // namespace text
