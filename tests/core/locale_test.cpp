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

    EXPECT_EQ(core::format_number(0.008), "0.008");
    EXPECT_EQ(core::format_number(-0.208333333), "-0.208333");
    EXPECT_EQ(core::format_number(1234567), "1.23457e+006");
    double read = 0;
    EXPECT_TRUE(core::read_number("-0.208333", read));
    EXPECT_EQ(read, -0.208333);

    std::istringstream in("0.25 1,5");
    double a = 0, b = 0;
    in >> a >> b;
    EXPECT_EQ(a, 0.25);
    EXPECT_EQ(b, 1);  // the comma ends the number

    std::setlocale(LC_ALL, "C");
}

}  // namespace
