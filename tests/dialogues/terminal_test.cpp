#include <gtest/gtest.h>

#include <string>

#include "dialogue_text.h"
#include "locales.h"
#include "run_program.h"

namespace {

const std::string input = "0 1 0.5 0.5 1\n";

// A Windows program run through wine gets a Windows console for the terminal, which the
// code page test of the Windows build covers; these are about POSIX terminals.
#define SKIP_WINDOWS_PROGRAMS() \
    if (windows_programs()) GTEST_SKIP() << "POSIX terminals only"

// On a terminal the texts come in the terminal's charset.
TEST(Terminal, Utf8TerminalShowsUtf8)
{
    SKIP_WINDOWS_PROGRAMS();
    Scratch s;
    RunOptions utf8;
    utf8.env = {"LC_ALL=", "LC_CTYPE=", "LANG=ru_RU.UTF-8"};
    const Result run = run_on_terminal(program("tabulate1"), input, s.dir(), utf8);
    const std::string prompts = "Введите начало отрезка Введите конец отрезка ";
    EXPECT_EQ(run.out.substr(0, prompts.size()), prompts);
    EXPECT_NE(run.out.find("Апроксимация: 2*x+(-0.208333)\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0);
    // The files do not depend on the console.
    EXPECT_EQ(run.files.at("SUM.txt"), text::wide_lines({"-0.208333", "0.791667", "1.79167"}));
}

TEST(Terminal, LcAllComesBeforeLang)
{
    SKIP_WINDOWS_PROGRAMS();
    Scratch s;
    RunOptions koi8;
    koi8.env = {"LC_ALL=ru_RU.KOI8-R", "LANG=ru_RU.UTF-8"};
    const Result run = run_on_terminal(program("tabulate1"), input, s.dir(), koi8);
    EXPECT_EQ(run.out.substr(0, 7), "\xF7\xD7\xC5\xC4\xC9\xD4\xC5");  // "Введите" in KOI8-R
}

// A locale whose name has no charset is asked for it.
TEST(Terminal, CharsetComesFromTheLocaleItself)
{
    SKIP_WINDOWS_PROGRAMS();
    const std::string dir = russian_locales();
    ASSERT_FALSE(dir.empty()) << "localedef could not generate the Russian locales (package locales)";
    Scratch s;
    RunOptions iso;
    iso.env = {"LOCPATH=" + dir, "LC_ALL=", "LC_CTYPE=", "LANG=ru_RU"};
    const Result run = run_on_terminal(program("tabulate1"), input, s.dir(), iso);
    EXPECT_EQ(run.out.substr(0, 7), "\xB2\xD2\xD5\xD4\xD8\xE2\xD5");  // "Введите" in ISO-8859-5
    EXPECT_EQ(run.status, 0) << run.out;
}

TEST(Terminal, Cp1251TerminalGetsCp1251)
{
    SKIP_WINDOWS_PROGRAMS();
    Scratch s;
    RunOptions cp1251;
    cp1251.env = {"LC_ALL=", "LC_CTYPE=ru_RU.CP1251", "LANG=ru_RU.UTF-8"};
    const Result run = run_on_terminal(program("tabulate2"), "0 1 0.5 1 0.25\n", s.dir(), cp1251);
    EXPECT_EQ(run.out.substr(0, text::start.size()), text::start);
    EXPECT_NE(run.out.find(text::fit + "2*x-0.25\n"), std::string::npos);
}

TEST(Terminal, MessagesOnStandardErrorAreConvertedToo)
{
    SKIP_WINDOWS_PROGRAMS();
    Scratch s;
    RunOptions utf8;
    utf8.env = {"LC_ALL=C.UTF-8"};
    const Result run = run_on_terminal(program("tabulate1"), "x\n" + input, s.dir(), utf8);
    EXPECT_NE(run.out.find("Не удалось прочитать число"), std::string::npos) << run.out;
}

TEST(Pipe, AlwaysWindows1251WhateverTheLocale)
{
    Scratch s;
    RunOptions utf8;
    utf8.env = {"LC_ALL=ru_RU.UTF-8"};
    const Result run = run_program(program("tabulate1"), "x\n" + input, s.dir(), utf8);
    EXPECT_EQ(run.out.substr(0, text::start.size() * 2), text::start + text::start);
    EXPECT_EQ(run.err.find("Не удалось"), std::string::npos);
    EXPECT_NE(run.err.find(cp("Не удалось прочитать число")), std::string::npos);
}

// Under a Russian locale whose decimal point is "," (found through the environment when
// "RUS" does not exist, or "RUS" itself) numbers are still read and written with ".".
TEST(Locale, RussianLocalesKeepTheDecimalPoint)
{
    const std::string dir = russian_locales();
    ASSERT_FALSE(dir.empty()) << "localedef could not generate the Russian locales (package locales)";
    for (const std::string name : {"ru_RU.UTF-8", "RUS"}) {
        Scratch s;
        RunOptions russian;
        russian.env = {"LOCPATH=" + dir, "LC_ALL=" + name};
        const Result run = run_program(program("tabulate1"), input, s.dir(), russian);
        EXPECT_NE(run.out.find(text::fit + "2*x+(-0.208333)\n"), std::string::npos) << name;
        EXPECT_EQ(run.files.at("SUM.txt"), text::wide_lines({"-0.208333", "0.791667", "1.79167"}))
            << name;
        EXPECT_EQ(run.status, 0);
        // 111.5^2 and 112.5^2 are decimal ties, which the exact conversion rounds.
        Scratch t;
        const Result ties = run_program(program("tabulate1"), "111.5 112.5 1 1 1\n", t.dir(), russian);
        EXPECT_EQ(ties.files.at("F2.txt"), text::wide_lines({"12432.2", "12656.2"})) << name;
        EXPECT_EQ(ties.files.at("f3.txt"), text::wide_lines({"1.39863e+006", "1.43648e+006"})) << name;
    }
}

}  // namespace
