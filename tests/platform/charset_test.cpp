#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "charset.h"
#include "locales.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)

// A Windows console shows code page 1251, whatever the locale: neither a console nor a
// file takes the locale's charset, and no locale or converter is asked.
TEST(Charset, WindowsAsksNoLocale)
{
    EXPECT_FALSE(platform::terminal_takes_locale_charset(0));
    EXPECT_FALSE(platform::terminal_takes_locale_charset(1));
    EXPECT_EQ(platform::locale_charset("Russian_Russia.1251"), "");
    EXPECT_FALSE(platform::CharsetConverter("KOI8-R").exists());
}

// A tool's messages are in the dialogues' Windows-1251, not in a charset a locale names.
TEST(Charset, WindowsMessagesAreNotInALocalesCharset) { EXPECT_FALSE(platform::locale_names_message_charset()); }

#else

// A terminal takes the locale's charset, a pipe or a file does not.
// A tool's messages are in the charset the locale names, in a pipe as on a terminal.
TEST(Charset, MessagesAreInTheLocalesCharset) { EXPECT_TRUE(platform::locale_names_message_charset()); }

TEST(Charset, OnlyATerminalTakesTheLocaleCharset)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_FALSE(platform::terminal_takes_locale_charset(ends[0]));
    EXPECT_FALSE(platform::terminal_takes_locale_charset(ends[1]));
    close(ends[0]);
    close(ends[1]);
    EXPECT_FALSE(platform::terminal_takes_locale_charset(-1));
#if !defined(__EMSCRIPTEN__)
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    EXPECT_TRUE(platform::terminal_takes_locale_charset(terminal));
    close(terminal);
    close(master);
#endif
}

// The locale says its charset also where its name does not; the locale in force stays.
TEST(Charset, AskedOfTheLocale)
{
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "emscripten's C library has no compiled locales";
#else
    const std::string dir = russian_locales();
    ASSERT_FALSE(dir.empty()) << "localedef could not generate the Russian locales (package locales)";
    setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(platform::locale_charset("ru_RU"), "ISO-8859-5");
    EXPECT_EQ(platform::locale_charset("RUS"), "CP1251");
    EXPECT_EQ(platform::locale_charset("ru_RU.UTF-8"), "UTF-8");
    EXPECT_EQ(platform::locale_charset("xx_XX.NO-SUCH"), "");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    unsetenv("LOCPATH");
#endif
}

// UTF-8 into another charset; a character it lacks becomes one '?', whatever its length.
TEST(Charset, ConvertsWithAQuestionMarkForWhatIsMissing)
{
    const platform::CharsetConverter ascii("ASCII");  // built into every iconv
    ASSERT_TRUE(ascii.exists());
    EXPECT_EQ(ascii("y=x^2, \xD0\x9F\xE2\x82\xAC\xF0\x9F\x99\x82!"), "y=x^2, ???" "!");  // П € 🙂
    const platform::CharsetConverter copy = ascii;  // shares the conversion
    EXPECT_EQ(copy("\xD0\x9F=1"), "?=1");
    const platform::CharsetConverter ucs4("UCS-4BE");  // built in too; characters of 2 to 4 bytes
    ASSERT_TRUE(ucs4.exists());
    EXPECT_EQ(ucs4("\xD0\x9F\xE2\x82\xAC\xF0\x9F\x99\x82x"),
              std::string("\0\0\x04\x1F\0\0\x20\xAC\0\x01\xF6\x42\0\0\0\x78", 16));
    EXPECT_FALSE(platform::CharsetConverter("NO-SUCH-CHARSET").exists());
}

#endif

}  // namespace
