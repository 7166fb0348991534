#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>

#include "format.h"
#include "read_number.h"
#include "locales.h"

namespace {

// Under a Russian locale the C library's decimal point is ","; the table format and the
// reading of numbers must not follow it.
TEST(RussianLocale, NumbersKeepTheDecimalPoint)
{
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "emscripten's C library has \".\" as the decimal point of every locale";
#elif defined(_WIN32)
    ASSERT_NE(std::setlocale(LC_ALL, "RUS"), nullptr);  // the name the programs select
#else
    const std::string dir = russian_locales();
    ASSERT_FALSE(dir.empty()) << "localedef could not generate ru_RU.UTF-8 (package locales)";
    setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
#endif
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // Ties and the extremes of the range are the exact conversion's, the rest the fast
    // path's; where the C++ library has no to_chars both are the build's own.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.008, "0.008"},
        {-0.208333333, "-0.208333"},
        {1234567, "1.23457e+006"},
        {1234565, "1.23456e+006"},    // a decimal tie, to even: down
        {-1234575, "-1.23458e+006"},  // and up
        {12.40625, "12.4062"},
        {12.34375, "12.3438"},
        {999999.5, "1e+006"},
        {1e-320, "9.99989e-321"},  // subnormal
        {5e-324, "4.94066e-324"},
        {-2.2250738585072014e-308, "-2.22507e-308"},
        {1.7976931348623157e308, "1.79769e+308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::format_number(c.value), c.text);
        double read = 0;
        EXPECT_TRUE(core::read_number(c.text, read)) << c.text;
        EXPECT_EQ(core::format_number(read), c.text);
    }
    double read = 0;
    EXPECT_TRUE(core::read_number("-0.208333", read));
    EXPECT_EQ(read, -0.208333);
    EXPECT_TRUE(core::read_number("9.99989e-321", read));
    EXPECT_EQ(read, 9.99989e-321);
    EXPECT_FALSE(core::read_number("0,5", read));  // the locale's point is no point here

    std::istringstream in("0.25 1,5");
    double a = 0, b = 0;
    in >> a >> b;
    EXPECT_EQ(a, 0.25);
    EXPECT_EQ(b, 1);  // the comma ends the number

    std::setlocale(LC_ALL, "C");
}

}  // namespace
