#pragma once
// The value a reader sees in a tick label of tabulate-plot's axes: "25", "-0.4",
// "0.2·10⁹", "-1.5·10³⁰⁸", "5·10⁻⁵"; nothing for another text. In a long double, so
// that a label near the largest double times its mantissa still has a value.

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

inline std::optional<long double> tick_value(const std::string& label)
{
    const std::string times = "·10";
    const std::size_t at = label.find(times);
    const std::string mantissa = label.substr(0, at);
    if (mantissa.empty() || mantissa.find_first_not_of("-0123456789.") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const long double m = std::strtold(mantissa.c_str(), &end);
    if (*end != '\0') return std::nullopt;
    if (at == std::string::npos) return m;
    // The exponent in superscript digits, "⁻" before a negative one.
    static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string rest = label.substr(at + times.size());
    bool negative = false;
    if (rest.rfind("⁻", 0) == 0) {
        negative = true;
        rest.erase(0, std::string("⁻").size());
    }
    int exponent = 0, count = 0;
    while (!rest.empty()) {
        int d = 0;
        while (d < 10 && rest.rfind(digits[d], 0) != 0) ++d;
        if (d == 10) return std::nullopt;
        exponent = exponent * 10 + d;
        rest.erase(0, std::string(digits[d]).size());
        ++count;
    }
    if (count == 0) return std::nullopt;
    return m * std::pow(10.0L, negative ? -exponent : exponent);
}
