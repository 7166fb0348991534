#include <gtest/gtest.h>

#include <map>
#include <string>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define HAVE_ICONV
#endif

#include "windows1251.h"

namespace {

TEST(Cp1251, CyrillicAndAsciiBytes)
{
    EXPECT_EQ(edge::to_cp1251("Ошибка "), "\xCE\xF8\xE8\xE1\xEA\xE0\x20");
    EXPECT_EQ(edge::to_cp1251("АЯаяЁё"), "\xC0\xDF\xE0\xFF\xA8\xB8");
    EXPECT_EQ(edge::to_cp1251("y=x^2 \n"), "y=x^2 \n");
}

TEST(Cp1251, PunctuationOfTheMessages)
{
    EXPECT_EQ(edge::to_cp1251("«x» — y · z №1"), "\xABx\xBB \x97 y \xB7 z \xB9" "1");
}

#if defined(HAVE_ICONV)
// The UTF-8 bytes of a code point below 0x10000.
std::string utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}
#endif

TEST(Cp1251, EveryCharacterAsTheSystemsConverterMapsIt)
{
#if !defined(HAVE_ICONV)
    GTEST_SKIP() << "no iconv here to compare with";
#else
    const iconv_t cd = iconv_open("UTF-8", "WINDOWS-1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no Windows-1251 converter";
    // Each byte's character by iconv; a byte without one (0x98) is left out.
    std::map<std::string, char> page;
    for (int b = 1; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)}, out[8];
        char* i = in;
        char* o = out;
        std::size_t in_left = 1, out_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &i, &in_left, &o, &out_left) != static_cast<std::size_t>(-1))
            page[std::string(out, o)] = static_cast<char>(b);
    }
    iconv_close(cd);
    EXPECT_EQ(page.size(), 254u);  // every byte but 0x98
    // Every character of the Basic Multilingual Plane: its byte, or '?' outside the page.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;  // surrogates are no characters
        const std::string text = utf8(c);
        const auto it = page.find(text);
        EXPECT_EQ(edge::to_cp1251(text), it == page.end() ? std::string("?") : std::string(1, it->second))
            << "U+" << std::hex << static_cast<unsigned long>(c);
    }
#endif
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(edge::to_cp1251("x³€"), "x?\x88");
    EXPECT_EQ(edge::to_cp1251("\xD0"), "?");      // cut sequence
    EXPECT_EQ(edge::to_cp1251("\x80z"), "?z");    // stray continuation byte
}

}  // namespace
