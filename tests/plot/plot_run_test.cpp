// tabulate-plot run as a process on the files the dialogues leave in a scratch directory.

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "windows1251.h"
#include "locales.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The colours the series are drawn in.
struct Rgb {
    int r, g, b;
};
const Rgb f1_blue{31, 119, 180}, f2_orange{255, 127, 14}, f3_green{44, 160, 44}, fit_red{214, 39, 40},
    resampled_purple{148, 103, 189};

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Pixels within a few levels of the colour in each channel.
    int count(Rgb c) const
    {
        int n = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += std::abs(rgb[i] - c.r) <= 6 && std::abs(rgb[i + 1] - c.g) <= 6 && std::abs(rgb[i + 2] - c.b) <= 6;
        return n;
    }
};

Image read_png(const std::string& bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return image;
    png.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) return image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    return image;
}

// The text of an SVG with its character references (&#x41f;) as UTF-8.
std::string svg_text(const std::string& svg)
{
    std::string s;
    for (std::size_t i = 0; i < svg.size(); ++i) {
        if (svg.compare(i, 3, "&#x") == 0) {
            const std::size_t end = svg.find(';', i);
            const unsigned long cp = std::stoul(svg.substr(i + 3, end - i - 3), nullptr, 16);
            if (cp < 0x80) {
                s += static_cast<char>(cp);
            } else if (cp < 0x800) {
                s += static_cast<char>(0xC0 | (cp >> 6));
                s += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                s += static_cast<char>(0xE0 | (cp >> 12));
                s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                s += static_cast<char>(0x80 | (cp & 0x3F));
            }
            i = end;
        } else {
            s += svg[i];
        }
    }
    return s;
}

// A file the run left, or "" when there is none.
std::string file(const Result& run, const std::string& name)
{
    const auto it = run.files.find(name);
    return it == run.files.end() ? std::string() : it->second;
}

RunOptions plot_args(std::vector<std::string> args)
{
    RunOptions o;
    o.args = std::move(args);
    o.env = {"LC_ALL=C.UTF-8"};
    o.time_limit = 60;  // a run that waits (on a FIFO) fails, and does not hang the suite
    return o;
}

Result plot(const fs::path& dir, const std::vector<std::string>& args)
{
    return run_program(TABULATE_PLOT_PATH, "", dir, plot_args(args));
}

// The files of a run without the pictures drawn from them.
std::map<std::string, std::string> tables(std::map<std::string, std::string> files)
{
    for (auto it = files.begin(); it != files.end();) {
        const std::string ext = fs::path(it->first).extension().string();
        it = ext == ".png" || ext == ".svg" || ext == ".pdf" ? files.erase(it) : std::next(it);
    }
    return files;
}

struct Drawn {
    const char* program;
    std::string input;
    std::vector<std::string> grid;     // the options that give x
    std::vector<Rgb> colours;          // drawn
    std::vector<Rgb> absent;           // no curve drawn, at most in the legend
    std::vector<std::string> texts;    // in the SVG
    friend void PrintTo(const Drawn& d, std::ostream* os) { *os << d.program << " " << d.input; }
};

class PlotRun : public ::testing::TestWithParam<Drawn> {};

TEST_P(PlotRun, PngSvgAndPdfOfTheRun)
{
    const Drawn& d = GetParam();
    Scratch s;
    const Result dialogue = run_program(program(d.program), d.input, s.dir());
    ASSERT_EQ(dialogue.status, 0);

    std::vector<std::string> args = d.grid;
    for (const char* a : {"--size", "900x600", "-o", "run.png"}) args.push_back(a);
    const Result png = plot(s.dir(), args);
    EXPECT_EQ(png.err, "");
    EXPECT_EQ(png.status, 0);
    const Image image = read_png(file(png, "run.png"));
    EXPECT_EQ(image.width, 900);
    EXPECT_EQ(image.height, 600);
    // A curve takes hundreds of pixels of its colour, a legend's sample of a line about 40.
    for (Rgb c : d.colours) EXPECT_GE(image.count(c), 150) << c.r << "," << c.g << "," << c.b;
    for (Rgb c : d.absent) EXPECT_LT(image.count(c), 80) << c.r << "," << c.g << "," << c.b;

    const Result svg = plot(s.dir(), {"-o", (s.dir() / "run.svg").string()});
    EXPECT_EQ(svg.status, 0);
    const std::string text = svg_text(file(svg, "run.svg"));
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    for (const std::string& t : d.texts) EXPECT_NE(text.find(t), std::string::npos) << t;

    const Result pdf = plot(s.dir(), {"-o", "run.pdf", "."});
    EXPECT_EQ(pdf.status, 0);
    EXPECT_EQ(file(pdf, "run.pdf").rfind("%PDF", 0), 0u);

    // The tables are only read.
    EXPECT_EQ(tables(pdf.files), dialogue.files);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PlotRun,
    ::testing::Values(
        Drawn{"tabulate1", "0 1 0.1 0.2 1\n", {"--start", "0", "--step", "0.1"},
              {f1_blue, f2_orange, f3_green, fit_red}, {resampled_purple},
              {"F1: x³", "F2: x² на сетке F1", "f3: сумма F1 + F2", "Апроксимация", "Первая программа"}},
        Drawn{"tabulate1", "0 1 0.1 0.1 2\n", {}, {f1_blue, f2_orange, f3_green, fit_red}, {resampled_purple},
              {"разность", "i (номер точки)"}},
        Drawn{"tabulate1", "0 1 0.1 0.2 3\n", {}, {f3_green}, {}, {"произведение"}},
        // The quotient through x = 0: nan there in f3, and a fitted line of nan.
        Drawn{"tabulate1", "-1 1 0.25 0.25 4\n", {"--start", "-1", "--step", "0.25"},
              {f1_blue, f2_orange, f3_green}, {fit_red},
              {"частное", "f3.txt:", "1 из 9: nan или inf", "division.txt:", "только nan и inf"}},
        Drawn{"tabulate2", "-1 1 0.1 4 0.05\n", {"--start", "-1", "--step", "0.1", "--interpolation-step", "0.05"},
              {f1_blue, f2_orange, f3_green, fit_red, resampled_purple}, {},
              {"Вторая программа", "частное F1 / F2", "f3, интерполяция", "Апроксимация"}},
        Drawn{"tabulate2", "-1 1 0.25 4 0.125\n", {}, {f3_green, resampled_purple}, {fit_red},
              {"частное", "interpol.txt:", "3 из 17: nan или inf", "aprocsimation.txt:", "только nan и inf"}},  // nan at y(7), y(8), y(9)
        Drawn{"tabulate2", "0 1 0.1 1 0.05\n", {}, {resampled_purple, fit_red}, {}, {"сумма F1 + F2"}},
        // Values from near -DBL_MAX to near DBL_MAX, whose range overflows a double.
        Drawn{"tabulate2", "-5.6e102 5.6e102 5.6e102 1 5.6e102\n", {}, {f3_green}, {fit_red},
              {"y · 10⁻¹⁰", "aprocsimation.txt:", "только nan и inf"}}),
    [](const auto& info) { return std::to_string(info.index) + "_" + info.param.program; });

// The texts of the SVG's tspan elements: the tick labels, the legend, the notes.
std::vector<std::string> svg_labels(const std::string& svg)
{
    const std::string text = svg_text(svg);
    std::vector<std::string> labels;
    for (std::size_t at = text.find("<tspan"); at != std::string::npos; at = text.find("<tspan", at + 1)) {
        const std::size_t begin = text.find('>', at) + 1;
        labels.push_back(text.substr(begin, text.find("</tspan>", begin) - begin));
    }
    return labels;
}

TEST(PlotRun, TheAxesSpanTheTablesAndNoMore)
{
    // x from 2 to 3, y from 2 to 27 and from 2 to 3: no axis reaches 1.
    Scratch s;
    ASSERT_EQ(run_program(program("tabulate2"), "2 3 0.1 4 0.05\n", s.dir()).status, 0);
    const Result run = plot(s.dir(), {"--start", "2", "--step", "0.1", "--interpolation-step", "0.05", "-o", "a.svg"});
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> labels = svg_labels(file(run, "a.svg"));
    for (const char* tick : {"2.0", "2.4", "3.0", "25"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), tick), labels.end()) << tick;
    for (const char* tick : {"0", "0.0", "1.0", "1.5"})
        EXPECT_EQ(std::find(labels.begin(), labels.end(), tick), labels.end()) << tick;
}

TEST(PlotRun, DefaultPictureIsPlotPngInTheDirectory)
{
    Scratch s, elsewhere;
    ASSERT_EQ(run_program(program("tabulate2"), "0 1 0.1 2 0.05\n", s.dir()).status, 0);
    EXPECT_EQ(plot(elsewhere.dir(), {s.dir().string()}).status, 0);
    std::ifstream f(s.dir() / "plot.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    const Image image = read_png(bytes.str());
    EXPECT_EQ(image.width, 1200);
    EXPECT_EQ(image.height, 800);
    EXPECT_GE(image.count(f3_green), 100);
}

TEST(PlotRun, ARunThatStoppedAtTheMenuIsDrawnAndTheMissingFilesNamed)
{
    Scratch s;
    ASSERT_EQ(run_program(program("tabulate2"), "0 1 0.1\n", s.dir()).status, 1);  // end of input at the menu
    const Result run = plot(s.dir(), {"-o", "run.svg"});
    EXPECT_EQ(run.status, 0);
    for (const char* name : {"f3.txt", "aprocsimation.txt", "interpol.txt"})
        EXPECT_NE(run.err.find("нет файла ./" + std::string(name)), std::string::npos) << run.err;
    const std::string text = svg_text(file(run, "run.svg"));
    EXPECT_NE(text.find("F1: x³"), std::string::npos);
    EXPECT_EQ(text.find("f3:"), std::string::npos);
}

// Sets the files' times back, as if the run had been an hour ago.
void an_hour_ago(const fs::path& dir)
{
    for (const auto& entry : fs::directory_iterator(dir))
        fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
}

// A second run that stops early leaves the first run's later tables: they are left out,
// named on standard error and noted on the picture.
TEST(PlotRun, TablesOfAnEarlierRunAreLeftOut)
{
    struct Case {
        const char* program;
        std::string first, second;
        std::vector<std::string> messages;  // parts of standard error
        std::vector<std::string> texts, absent;  // in the SVG
    };
    const std::vector<Case> cases = {
        // The run: a 3-point F1 after an 11-point one, then a menu answer that
        // writes no f3.
        {"tabulate1", "0 1 0.1 0.2 1\n", "5 6 0.5 0.5 7\n",
         {"./f3.txt: записан раньше F1.txt: он от другого запуска, не показан",
          "./SUM.txt: записан раньше F1.txt"},
         {"F1: x³", "f3.txt: не показан", "SUM.txt: не показан", "записан раньше F1.txt"},
         {"f3: сумма", "Апроксимация"}},
        // The same grid: only the times tell.
        {"tabulate2", "0 1 0.1 1 0.05\n", "0 1 0.1 7\n",
         {"./f3.txt: записан раньше F1.txt", "./aprocsimation.txt: записан раньше F1.txt",
          "./interpol.txt: записан раньше F1.txt"},
         {"F1: x³", "f3.txt: не показан", "aprocsimation.txt: не показан", "interpol.txt: не показан"},
         {"f3:", "Апроксимация", "f3, интерполяция"}},
    };
    for (const Case& c : cases) {
        Scratch s;
        ASSERT_EQ(run_program(program(c.program), c.first, s.dir()).status, 0);
        an_hour_ago(s.dir());
        ASSERT_EQ(run_program(program(c.program), c.second, s.dir()).status, 0);
        const Result run = plot(s.dir(), {"-o", "run.svg"});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& m : c.messages) EXPECT_NE(run.err.find(m), std::string::npos) << m << "\n" << run.err;
        const std::string text = svg_text(file(run, "run.svg"));
        for (const std::string& t : c.texts) EXPECT_NE(text.find(t), std::string::npos) << t;
        for (const std::string& t : c.absent) EXPECT_EQ(text.find(t), std::string::npos) << t;
    }
    // Lengths that differ tell without the times.
    Scratch s;
    ASSERT_EQ(run_program(program("tabulate1"), "0 1 0.1 0.2 1\n", s.dir()).status, 0);
    ASSERT_EQ(run_program(program("tabulate1"), "5 6 0.5 0.5 7\n", s.dir()).status, 0);
    for (const char* name : {"F1.txt", "F2.txt"}) fs::last_write_time(s.dir() / name, fs::last_write_time(s.dir() / "f3.txt"));
    const Result run = plot(s.dir(), {"-o", "run.svg"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("./f3.txt: длина 11, у F1.txt 3: он от другого запуска, не показан"), std::string::npos)
        << run.err;
    EXPECT_NE(svg_text(file(run, "run.svg")).find("длина 11, у F1.txt 3"), std::string::npos);
}

// A log cut in the middle of a line (a full disk, a kill), then appended to by the next
// run: the damaged line is skipped and named, and the last run's block drawn.
TEST(PlotRun, ALogTornByACutWriteIsReadOn)
{
    Scratch s;
    ASSERT_EQ(run_program(program("tabulate2"), "0 1 0.01 1 0.001\n", s.dir()).status, 0);
    const fs::path log = s.dir() / "interpol.txt";
    fs::resize_file(log, 1024 + 3);  // "y(5" of y(57)
    an_hour_ago(s.dir());
    ASSERT_EQ(run_program(program("tabulate2"), "0 1 0.1 1 0.05\n", s.dir()).status, 0);
    const Result run = plot(s.dir(), {"-o", "run.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "tabulate-plot: ./interpol.txt: повреждённые строки до последнего блока пропущены: 59\n");
    EXPECT_NE(svg_text(file(run, "run.svg")).find("f3, интерполяция"), std::string::npos);

    // A block cut at its end is not drawn.
    fs::resize_file(log, fs::file_size(log) - 2);
    const Result cut = plot(s.dir(), {"-o", "run.svg"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_NE(cut.err.find("./interpol.txt:79: последний блок повреждён"), std::string::npos) << cut.err;
    EXPECT_EQ(svg_text(file(cut, "run.svg")).find("f3, интерполяция"), std::string::npos);
}

struct Bad {
    std::string name;
    std::map<std::string, std::string> files;  // the directory's files before the run
    std::vector<std::string> args;
    std::string message;  // a part of standard error
    friend void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }
};

class PlotBadInput : public ::testing::TestWithParam<Bad> {};

TEST_P(PlotBadInput, MessageStatusOneAndNoPicture)
{
    const Bad& b = GetParam();
    Scratch s;
    // "<fifo>" makes a FIFO, "<link PATH>" a symbolic link to PATH.
    const auto special = [](const std::string& bytes) { return bytes == "<fifo>" || bytes.rfind("<link ", 0) == 0; };
    for (const auto& [name, bytes] : b.files) {
        if (name.back() == '/')
            fs::create_directory(s.dir() / name);
        else if (bytes == "<fifo>")
            ASSERT_EQ(mkfifo((s.dir() / name).c_str(), 0600), 0);
        else if (special(bytes))
            fs::create_symlink(bytes.substr(6, bytes.size() - 7), s.dir() / name);
        else
            std::ofstream(s.dir() / name, std::ios::binary) << bytes;
    }
    const Result run = plot(s.dir(), b.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(b.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    std::map<std::string, std::string> regular;
    for (const auto& [name, bytes] : b.files)
        if (name.back() != '/' && !special(bytes)) regular[name] = bytes;
    EXPECT_EQ(run.files, regular);  // nothing written, nothing left behind
}

const std::string n2 = "X=0        Y=0 \nX=1        Y=1 \n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotBadInput,
    ::testing::Values(
        Bad{"no directory", {}, {"missing"}, "tabulate-plot: нет каталога missing"},
        Bad{"no tables", {{"notes.txt", n2}}, {}, "tabulate-plot: в каталоге . нет файлов таблиц"},
        Bad{"malformed line", {{"F1.txt", n2}, {"F2.txt", "X=0        Y=0 \nX=1        Y=1,0 \n"}}, {},
            "./F2.txt:2: ожидалось число после Y="},
        Bad{"log line too long", {{"F1.txt", n2}, {"interpol.txt", "y(0) =1 \n" + std::string(8000, '7') + " \n"},
                                  {"aprocsimation.txt", n2}}, {},
            "./interpol.txt:2: строка длиннее 4096 байт"},
        Bad{"table line too long", {{"F1.txt", n2}, {"F2.txt", std::string(1 << 20, '\0')}}, {},
            "./F2.txt:1: строка длиннее 4096 байт"},
        Bad{"FIFO", {{"F1.txt", "<fifo>"}}, {}, "./F1.txt: канал (FIFO), а не файл таблицы"},
        Bad{"device", {{"F2.txt", n2}, {"F1.txt", "<link /dev/zero>"}}, {}, "./F1.txt: устройство, а не файл таблицы"},
        Bad{"output directory missing", {{"F1.txt", n2}}, {"-o", "no/such/dir/plot.png"},
            "no/such/dir/plot.png: не удалось создать файл"},
        Bad{"output is a directory", {{"F1.txt", n2}, {"plot.png/", ""}}, {},
            "plot.png: не удалось записать картинку"},
        Bad{"picture format", {{"F1.txt", n2}}, {"-o", "F2.txt"}, "картинка пишется в файл .png, .svg или .pdf"},
        Bad{"unknown option", {{"F1.txt", n2}}, {"--colour", "red"}, "неизвестный параметр «--colour»"},
        Bad{"step without start", {{"F1.txt", n2}}, {"--step", "0.1"}, "вместе с --start"}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST(PlotCommandLine, HelpAndVersion)
{
    Scratch s;
    const Result help = plot(s.dir(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Использование: tabulate-plot [ПАРАМЕТРЫ] [КАТАЛОГ]\n", 0), 0u);
    EXPECT_NE(help.out.find("--interpolation-step"), std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(plot(s.dir(), {"-h"}).out, help.out);

    const Result version = plot(s.dir(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tabulate-plot ", 0), 0u);
    EXPECT_EQ(version.out.back(), '\n');
    EXPECT_TRUE(version.files.empty());
}

TEST(PlotCommandLine, MessagesInTheCharsetOfTheLocale)
{
    const std::string locales = russian_locales();
    ASSERT_FALSE(locales.empty()) << "localedef could not generate the Russian locales (package locales)";
    Scratch s;
    RunOptions cp1251 = plot_args({"missing"});
    cp1251.env = {"LOCPATH=" + locales, "LC_ALL=RUS"};
    const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir(), cp1251);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tabulate-plot: " + edge::to_cp1251("нет каталога") + " missing\n");

    RunOptions iso = plot_args({"--help"});
    iso.env = {"LOCPATH=" + locales, "LC_ALL=", "LC_CTYPE=", "LANG=ru_RU"};  // ISO-8859-5
    const Result help = run_program(TABULATE_PLOT_PATH, "", s.dir(), iso);
    EXPECT_EQ(help.out.rfind("\xB8\xE1\xDF\xDE\xDB\xEC\xD7\xDE\xD2\xD0\xDD\xD8\xD5:", 0), 0u);  // Использование:
}

}  // namespace
