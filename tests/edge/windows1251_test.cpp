#include <gtest/gtest.h>

#include "windows1251.h"

namespace {

TEST(Cp1251, CyrillicAndAsciiBytes)
{
    EXPECT_EQ(edge::to_cp1251("Ошибка "), "\xCE\xF8\xE8\xE1\xEA\xE0\x20");
    EXPECT_EQ(edge::to_cp1251("АЯаяЁё"), "\xC0\xDF\xE0\xFF\xA8\xB8");
    EXPECT_EQ(edge::to_cp1251("y=x^2 \n"), "y=x^2 \n");
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(edge::to_cp1251("x³€"), "x??");
    EXPECT_EQ(edge::to_cp1251("\xD0"), "?");      // cut sequence
    EXPECT_EQ(edge::to_cp1251("\x80z"), "?z");    // stray continuation byte
}

}  // namespace
