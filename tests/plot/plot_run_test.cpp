// tabulate-plot run as a process on the files the dialogues leave in a scratch directory.

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <cmath>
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
#include "tick_label.h"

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

    // With the answers given, a run's own tables are said nothing of; the grid options
    // then give nothing the answers do not.
    std::vector<std::string> args = d.grid;
    for (const char* a : {"--size", "900x600", "-o", "run.png"}) args.push_back(a);
    args.insert(args.end(), {"--answers", d.input});
    const Result png = plot(s.dir(), args);
    EXPECT_EQ(png.err, d.grid.empty() ? ""
                                      : "tabulate-plot: --start, --step, --interpolation-step не нужны: x таблиц "
                                        "берётся из ответов\n");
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
    // Without the options, x is the answers' the files give, and the run's own tables
    // are said nothing of.
    EXPECT_EQ(svg.err.rfind("tabulate-plot: ответы по файлам: ", 0), 0u) << svg.err;
    EXPECT_EQ(std::count(svg.err.begin(), svg.err.end(), '\n'), 1) << svg.err;
    EXPECT_EQ(text.find("i (номер точки)"), std::string::npos);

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
              {"F1: x³", "F2: x² на сетке F1", "f3: сумма F1 + F2", "Аппроксимация", "Первая программа"}},
        Drawn{"tabulate1", "0 1 0.1 0.1 2\n", {}, {f1_blue, f2_orange, f3_green, fit_red}, {resampled_purple},
              {"разность"}},
        Drawn{"tabulate1", "0 1 0.1 0.2 3\n", {}, {f3_green}, {}, {"произведение"}},
        // The quotient through x = 0: nan there in f3, and a fitted line of nan.
        Drawn{"tabulate1", "-1 1 0.25 0.25 4\n", {"--start", "-1", "--step", "0.25"},
              {f1_blue, f2_orange, f3_green}, {fit_red},
              {"частное", "f3.txt:", "1 из 9: nan или inf", "division.txt:", "только nan и inf"}},
        Drawn{"tabulate2", "-1 1 0.1 4 0.05\n", {"--start", "-1", "--step", "0.1", "--interpolation-step", "0.05"},
              {f1_blue, f2_orange, f3_green, fit_red, resampled_purple}, {},
              {"Вторая программа", "частное F1 / F2", "f3, интерполяция", "Аппроксимация"}},
        Drawn{"tabulate2", "-1 1 0.25 4 0.125\n", {}, {f3_green, resampled_purple}, {fit_red},
              {"частное", "interpol.txt:", "3 из 17: nan или inf", "aprocsimation.txt:", "только nan и inf"}},  // nan at y(7), y(8), y(9)
        Drawn{"tabulate2", "0 1 0.1 1 0.05\n", {}, {resampled_purple, fit_red}, {}, {"сумма F1 + F2"}},
        // Values from near -DBL_MAX to near DBL_MAX, whose range overflows a double.
        Drawn{"tabulate2", "-5.6e102 5.6e102 5.6e102 1 5.6e102\n", {}, {f3_green}, {fit_red},
              {"1.5·10³⁰⁸", "-1.5·10³⁰⁸", "aprocsimation.txt:", "только nan и inf"}}),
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

// A text of the SVG: its anchor ("start", "middle", "end"), where it stands on the page
// (y from the bottom, as PLplot writes it), and what it says.
struct SvgText {
    std::string anchor;
    double x = 0, y = 0;
    std::string text;
};

std::vector<SvgText> svg_texts(const std::string& svg)
{
    const std::string all = svg_text(svg);
    std::vector<SvgText> texts;
    for (std::size_t at = all.find("<text"); at != std::string::npos; at = all.find("<text", at + 1)) {
        const std::size_t end = all.find("</text>", at);
        const std::string element = all.substr(at, end - at);
        SvgText t;
        const std::size_t a = element.find("text-anchor=\"");
        if (a != std::string::npos) t.anchor = element.substr(a + 13, element.find('"', a + 13) - a - 13);
        const std::size_t m = element.find("matrix(");
        if (m != std::string::npos) {
            std::istringstream numbers(element.substr(m + 7));
            double skip;
            numbers >> skip >> skip >> skip >> skip >> t.x >> t.y;
        }
        for (std::size_t span = element.find("<tspan"); span != std::string::npos;
             span = element.find("<tspan", span + 1)) {
            const std::size_t begin = element.find('>', span) + 1;
            t.text += element.substr(begin, element.find("</tspan>", begin) - begin);
        }
        texts.push_back(t);
    }
    return texts;
}

// The finite values of a table file or of the last block of interpol.txt.
std::vector<long double> file_values(const std::string& bytes)
{
    std::vector<long double> values;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t y = line.find("Y=") != std::string::npos ? line.find("Y=") + 2 : line.find(") =") + 3;
        if (line.rfind("y(0)", 0) == 0) values.clear();  // a block of the log begins
        const long double v = std::strtold(line.c_str() + y, nullptr);
        if (std::isfinite(v)) values.push_back(v);
    }
    return values;
}

std::size_t line_count(const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\n'); }

// The labels a reader sees span the values: within the range and its margins, and
// reaching near both its ends; a single value gets at least 1 on each side.
void expect_labels_span(std::vector<long double> labels, long double low, long double high, const std::string& what)
{
    SCOPED_TRACE(what);
    std::sort(labels.begin(), labels.end());
    ASSERT_GE(labels.size(), 3u);
    if (low == high) {
        const long double around = std::max(1.0L, std::fabs(low) * 0.1L);
        low -= around;
        high = std::min<long double>(high + around, DBL_MAX);
    }
    const long double width = high - low;
    EXPECT_GE(labels.front(), low - 0.1L * width) << labels.front();
    EXPECT_LE(labels.back(), high + 0.1L * width) << labels.back();
    EXPECT_LE(labels.front(), low + 0.3L * width) << labels.front() << " for " << low;
    EXPECT_GE(labels.back(), high - 0.3L * width) << labels.back() << " for " << high;
}

struct Ticks {
    std::string name;
    const char* program;
    std::string input;
    std::vector<std::string> grid;  // the options that give x
    double start = 0, step = 1, interpolation_step = 1;
    std::vector<std::string> top;  // the files of the upper panel (the only one of the first program)
    friend void PrintTo(const Ticks& t, std::ostream* os) { *os << t.name; }
};

class PlotTicks : public ::testing::TestWithParam<Ticks> {};

TEST_P(PlotTicks, TheTickLabelsSpanTheTables)
{
    const Ticks& t = GetParam();
    Scratch s;
    ASSERT_EQ(run_program(program(t.program), t.input, s.dir()).status, 0);
    std::vector<std::string> args = t.grid;
    args.insert(args.end(), {"-o", "t.svg"});
    const Result run = plot(s.dir(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    // x labels are centred under the axis, y labels end at it; the second program's
    // upper panel is the page's upper half.
    const bool one_panel = std::string(t.program) == "tabulate1";
    std::map<std::string, std::vector<long double>> labels;
    for (const SvgText& text : svg_texts(file(run, "t.svg")))
        if (const auto v = tick_value(text.text); v && (text.anchor == "middle" || text.anchor == "end"))
            labels[std::string(text.anchor == "middle" ? "x" : "y") + (one_panel || text.y > 400 ? " upper" : " lower")]
                .push_back(*v);

    std::vector<long double> upper;
    for (const std::string& name : t.top) {
        const std::vector<long double> v = file_values(file(run, name));
        upper.insert(upper.end(), v.begin(), v.end());
    }
    ASSERT_FALSE(upper.empty());
    const auto [low, high] = std::minmax_element(upper.begin(), upper.end());
    expect_labels_span(labels["y upper"], *low, *high, "y of " + t.top.front() + "...");
    const long double points = static_cast<long double>(line_count(file(run, "F1.txt")));
    expect_labels_span(labels["x upper"], t.start, t.start + (points - 1) * t.step, "x of F1.txt");
    if (one_panel) return;

    std::vector<long double> lower = file_values(file(run, "interpol.txt"));
    const std::vector<long double> fit = file_values(file(run, "aprocsimation.txt"));
    lower.insert(lower.end(), fit.begin(), fit.end());
    const auto [l, h] = std::minmax_element(lower.begin(), lower.end());
    expect_labels_span(labels["y lower"], *l, *h, "y of interpol.txt and aprocsimation.txt");
    const long double resampled = static_cast<long double>(line_count(file(run, "aprocsimation.txt")));
    expect_labels_span(labels["x lower"], t.start, t.start + (resampled - 1) * t.interpolation_step,
                       "x of aprocsimation.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Magnitudes, PlotTicks,
    ::testing::Values(
        Ticks{"large_first", "tabulate1", "0 1000 10 20 1\n", {"--start", "0", "--step", "10"}, 0, 10, 1,
              {"F1.txt", "F2.txt", "f3.txt", "SUM.txt"}},
        Ticks{"small_first", "tabulate1", "0 0.01 0.001 0.002 1\n", {"--start", "0", "--step", "0.001"}, 0, 0.001, 1,
              {"F1.txt", "F2.txt", "f3.txt", "SUM.txt"}},
        // x from -1e308 to 1e308, whose width does not fit in a double; one finite y.
        Ticks{"huge_x_first", "tabulate1", "-1e308 1e308 1e308 1e308 1\n", {"--start", "-1e308", "--step", "1e308"},
              -1e308, 1e308, 1, {"F1.txt", "F2.txt", "f3.txt", "SUM.txt"}},
        Ticks{"large_second", "tabulate2", "0 1000 100 1 50\n",
              {"--start", "0", "--step", "100", "--interpolation-step", "50"}, 0, 100, 50, {"F1.txt", "F2.txt", "f3.txt"}},
        Ticks{"small_second", "tabulate2", "0 0.01 0.001 1 0.0005\n",
              {"--start", "0", "--step", "0.001", "--interpolation-step", "0.0005"}, 0, 0.001, 0.0005,
              {"F1.txt", "F2.txt", "f3.txt"}},
        // y from near -DBL_MAX to near DBL_MAX, x from the answers inferred.
        Ticks{"huge_y_second", "tabulate2", "-5.6e102 5.6e102 5.6e102 1 5.6e102\n", {}, -5.6e102, 5.6e102, 5.6e102,
              {"F1.txt", "F2.txt", "f3.txt"}}),
    [](const auto& info) { return info.param.name; });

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
    // The answers the files give are those the run took: it writes no other table.
    const Result run = plot(s.dir(), {"-o", "run.svg"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tabulate-plot: ответы по файлам: 0 1 0.1\n");
    // Its files where it ran on, a fitted table missing, with the answers: named.
    ASSERT_EQ(run_program(program("tabulate2"), "0 1 0.1 1 0.05\n", s.dir()).status, 0);
    fs::remove(s.dir() / "aprocsimation.txt");
    const Result answered = plot(s.dir(), {"--answers", "0 1 0.1 1 0.05", "-o", "run.svg"});
    EXPECT_EQ(answered.status, 0);
    EXPECT_EQ(answered.err, "tabulate-plot: нет файла ./aprocsimation.txt\n");
    const std::string text = svg_text(file(run, "run.svg"));
    EXPECT_NE(text.find("F1: x³"), std::string::npos);
    EXPECT_EQ(text.find("f3:"), std::string::npos);
}

// Sets the files' times `hours` later.
void later(const fs::path& dir, const std::vector<std::string>& names, int hours)
{
    for (const std::string& name : names)
        fs::last_write_time(dir / name, fs::last_write_time(dir / name) + std::chrono::hours(hours));
}

// A second run that stops early leaves the first run's later tables: they are left out,
// named on standard error and noted on the picture, by what they hold: even when their
// files are the newest. With the second run's answers they are not of the run; with
// the answers inferred, what the files tell.
TEST(PlotRun, TablesOfAnEarlierRunAreLeftOut)
{
    struct Case {
        const char* program;
        std::string first, second;
        std::vector<std::string> stale;     // the first run's files the second leaves
        std::vector<std::string> texts, absent;  // in the SVG
    };
    const std::vector<Case> cases = {
        // The issue's run: a 3-point F1 after an 11-point one, then a menu answer that
        // writes no f3.
        {"tabulate1", "0 1 0.1 0.2 1", "5 6 0.5 0.5 7", {"f3.txt", "SUM.txt"}, {"F1: x³", "F2: x² на сетке F1"},
         {"f3: сумма", "Аппроксимация"}},
        // The same step on another interval: the stale f3 has F1's length.
        {"tabulate1", "0 1 0.1 0.2 1", "2 3 0.1 0.2 7", {"f3.txt", "SUM.txt"}, {"F1: x³", "F2: x² на сетке F1"},
         {"f3: сумма", "Аппроксимация"}},
        {"tabulate2", "0 1 0.1 1 0.05", "2 3 0.1 7", {"f3.txt", "interpol.txt", "aprocsimation.txt"},
         {"F1: x³", "F2: x²"}, {"f3:", "Аппроксимация", "f3, интерполяция"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        Scratch s;
        ASSERT_EQ(run_program(program(c.program), c.first + "\n", s.dir()).status, 0);
        ASSERT_EQ(run_program(program(c.program), c.second + "\n", s.dir()).status, 0);
        later(s.dir(), c.stale, 1);
        for (const bool answered : {true, false}) {
            std::vector<std::string> args = {"-o", "run.svg"};
            if (answered) args.insert(args.end(), {"--answers", c.second});
            const Result run = plot(s.dir(), args);
            if (answered) {
                EXPECT_EQ(run.status, 0) << run.err;
            }
            const std::string text = svg_text(file(run, "run.svg"));
            for (const std::string& name : c.stale) {
                EXPECT_NE(run.err.find("./" + name + ": "), std::string::npos) << name << "\n" << run.err;
                EXPECT_NE(text.find(name + ": не показан"), std::string::npos) << name;
                if (answered) {
                    EXPECT_NE(run.err.find("./" + name + ": не из этого запуска (по ответам его нет)"),
                              std::string::npos)
                        << name << "\n" << run.err;
                }
            }
            for (const std::string& t : c.texts) EXPECT_NE(text.find(t), std::string::npos) << t;
            for (const std::string& t : c.absent) EXPECT_EQ(text.find(t), std::string::npos) << t;
        }
    }
}

// The files of one run moved in any order, their times those of the moves (cp without
// -p, a download from the page and a drop back on it): every table is drawn.
TEST(PlotRun, TheTablesOfOneRunAreDrawnWhateverTheirTimes)
{
    struct Case {
        const char* program;
        std::string input;
        std::vector<std::string> order;  // copied one by one, the last the newest
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {"tabulate2", "0 1 0.1 1 0.05\n", {"aprocsimation.txt", "f3.txt", "interpol.txt", "F2.txt", "F1.txt"},
         {"F1: x³", "F2: x²", "f3: сумма F1 + F2", "Аппроксимация", "f3, интерполяция"}},
        {"tabulate1", "0 1 0.1 0.2 1\n", {"F2.txt", "f3.txt", "SUM.txt", "F1.txt"},
         {"F1: x³", "F2: x² на сетке F1", "f3: сумма F1 + F2", "Аппроксимация"}},
        {"tabulate1", "-1 1 0.1 0.2 4\n", {"division.txt", "F2.txt", "f3.txt", "F1.txt"},
         {"F1: x³", "f3: частное F1 / F2", "Аппроксимация"}},
    };
    for (const Case& c : cases) {
        Scratch s, moved;
        ASSERT_EQ(run_program(program(c.program), c.input, s.dir()).status, 0);
        int second = 0;
        for (const std::string& name : c.order) {
            fs::copy_file(s.dir() / name, moved.dir() / name);
            fs::last_write_time(moved.dir() / name, fs::file_time_type::clock::now() + std::chrono::seconds(++second));
        }
        const Result run = plot(moved.dir(), {"-o", "run.svg"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("не показан"), std::string::npos) << c.input << run.err;
        const std::string text = svg_text(file(run, "run.svg"));
        EXPECT_EQ(text.find("не показан"), std::string::npos) << c.input;
        for (const std::string& l : c.labels) EXPECT_NE(text.find(l), std::string::npos) << c.input << l;
    }
}

// A log cut in the middle of a line (a full disk, a kill), then appended to by the next
// run: the damaged line is skipped and named, and the last run's block drawn.
TEST(PlotRun, ALogTornByACutWriteIsReadOn)
{
    Scratch s;
    ASSERT_EQ(run_program(program("tabulate2"), "0 1 0.01 1 0.001\n", s.dir()).status, 0);
    const fs::path log = s.dir() / "interpol.txt";
    fs::resize_file(log, 1024 + 3);  // cut in the line of y(58), after "y(58) "
    // The next run ends the torn line first: its block starts on line 60 and ends on 80.
    ASSERT_EQ(run_program(program("tabulate2"), "0 1 0.1 1 0.05\n", s.dir()).status, 0);
    const Result run = plot(s.dir(), {"--answers", "0 1 0.1 1 0.05", "-o", "run.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "tabulate-plot: ./interpol.txt: повреждённые строки до последнего блока пропущены: 59\n");
    EXPECT_NE(svg_text(file(run, "run.svg")).find("f3, интерполяция"), std::string::npos);

    // A block whose last line lost its blank and its line end, its numbers the run's:
    // drawn, and said so.
    fs::resize_file(log, fs::file_size(log) - 2);
    const Result cut = plot(s.dir(), {"--answers", "0 1 0.1 1 0.05", "-o", "run.svg"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_NE(cut.err.find("./interpol.txt: те же числа, другая разметка"), std::string::npos) << cut.err;
    EXPECT_NE(svg_text(file(cut, "run.svg")).find("f3, интерполяция"), std::string::npos);
    // Cut in its number: not drawn, and the line named.
    fs::resize_file(log, fs::file_size(log) - 1);
    const Result torn = plot(s.dir(), {"--answers", "0 1 0.1 1 0.05", "-o", "run.svg"});
    EXPECT_EQ(torn.status, 2);
    EXPECT_NE(torn.err.find("./interpol.txt, строка 80: "), std::string::npos) << torn.err;
    EXPECT_EQ(svg_text(file(torn, "run.svg")).find("f3, интерполяция"), std::string::npos);
}

// Replaces the value of line `line` (from 1) of a table file.
void edit_value(const fs::path& file, int line, const std::string& from, const std::string& to)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    std::size_t at = 0;
    for (int n = 1; n < line; ++n) at = text.find('\n', at) + 1;
    const std::size_t value = text.find("=" + from + " \n", at);
    ASSERT_EQ(value, text.find('\n', at) - from.size() - 2) << file << ":" << line;
    text.replace(value + 1, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
}

// The issue's reproducers: runs of the dialogues, the files then changed, and what the
// plotter says and draws. Every case fails on the plotter that drew a table by its
// agreement with the others only.
struct Reproducer {
    std::string name;
    std::vector<std::pair<const char*, std::string>> runs;  // program and input, in order
    std::function<void(const fs::path&)> change;
    std::vector<std::string> args;
    int status;                          // -1: 0 or 2
    std::vector<std::string> said, not_said;  // parts of standard error
    std::vector<std::string> drawn, not_drawn;  // texts of the SVG
    friend void PrintTo(const Reproducer& r, std::ostream* os) { *os << r.name; }
};

class PlotReproducer : public ::testing::TestWithParam<Reproducer> {};

TEST_P(PlotReproducer, SaysAndDrawsOnlyWhatTheRunWrites)
{
    const Reproducer& r = GetParam();
    Scratch s;
    for (const auto& [name, input] : r.runs) run_program(program(name), input, s.dir());
    if (r.change) r.change(s.dir());
    std::vector<std::string> args = r.args;
    args.insert(args.end(), {"-o", "run.svg"});
    const Result run = plot(s.dir(), args);
    if (r.status >= 0)
        EXPECT_EQ(run.status, r.status) << run.err;
    else
        EXPECT_TRUE(run.status == 0 || run.status == 2) << run.status << run.err;
    for (const std::string& m : r.said) EXPECT_NE(run.err.find(m), std::string::npos) << m << "\n" << run.err;
    for (const std::string& m : r.not_said) EXPECT_EQ(run.err.find(m), std::string::npos) << m << "\n" << run.err;
    // The picture's texts: titles, tick labels, the legend and the notes.
    std::string texts;
    for (const std::string& label : svg_labels(file(run, "run.svg"))) texts += label + "\n";
    ASSERT_FALSE(texts.empty()) << run.err;
    for (const std::string& t : r.drawn) EXPECT_NE(texts.find(t), std::string::npos) << t << "\n" << texts;
    for (const std::string& t : r.not_drawn) EXPECT_EQ(texts.find(t), std::string::npos) << t << "\n" << texts;
}

const std::vector<std::pair<const char*, std::string>> first_0_1 = {{"tabulate1", "0 1 0.1 0.2 1\n"}};
const std::vector<std::pair<const char*, std::string>> stale_resampling = {{"tabulate2", "0 1 0.1 1 0.05\n"},
                                                                           {"tabulate2", "0 1 0.1 3\n"}};
void f1_and_f3_edited(const fs::path& d)
{
    edit_value(d / "F1.txt", 4, "0.027", "0.037");
    edit_value(d / "f3.txt", 4, "0.127", "0.137");
}
// The resampled tables of a run with interpolation step 0.1 beside a 0.05 run's.
void resampled_of_another_step(const fs::path& d)
{
    Scratch other;
    run_program(program("tabulate2"), "0 1 0.1 1 0.1\n", other.dir());
    for (const char* name : {"interpol.txt", "aprocsimation.txt"})
        fs::copy_file(other.dir() / name, d / name, fs::copy_options::overwrite_existing);
}
const char* const distinct_doubles = "1000000 1000000.0000001 1e-8 1 1e-8";
const char* const nan_fit = "0.5 0.50000000000050004 2.5002222514558525e-13 2 1.2501111257279263e-13";

INSTANTIATE_TEST_SUITE_P(
    Issue, PlotReproducer,
    ::testing::Values(
        // 1: the first run's resampling beside the second run's tables, which stopped at
        // the interpolation step's prompt.
        Reproducer{"stale_resampling_answers", stale_resampling, {}, {"--answers", "0 1 0.1 3"}, 0,
                   {"./interpol.txt: не из этого запуска", "./aprocsimation.txt: не из этого запуска"}, {},
                   {"f3: произведение F1 · F2"}, {"f3, интерполяция", "Аппроксимация"}},
        // Without them, the files' answers are those of the files that agree: f3 is the odd one.
        Reproducer{"stale_resampling_grid",
                   stale_resampling,
                   {},
                   {"--start", "0", "--step", "0.1", "--interpolation-step", "0.05"},
                   2,
                   {"ответы по файлам: 0 1 0.1 1 0.05", "./f3.txt: от другого запуска"},
                   {},
                   {"f3, интерполяция", "Аппроксимация"},
                   {"f3: произведение F1 · F2"}},
        // 2: a grid that is not the run's.
        Reproducer{"grid_of_another_start", first_0_1, {}, {"--start", "5", "--step", "0.1"}, 0,
                   {"ответы по файлам: 0 1 0.1 0.2 1", "--start 5: по файлам не так"}, {}, {"F1: x³"},
                   {"5.2", "5.4", "5.6", "5.8"}},
        Reproducer{"interpolation_step_of_another_run",
                   {{"tabulate2", "-1 1 0.1 4 0.05\n"}},
                   {},
                   {"--start", "-1", "--step", "0.1", "--interpolation-step", "0.1"},
                   0,
                   {"--interpolation-step 0.1: по файлам не так"},
                   {},
                   {"F1: x³", "f3, интерполяция"},
                   {"2.5", "3.0"}},
        // 3: hand edits, named where they are.
        Reproducer{"hand_edits_answers", first_0_1, f1_and_f3_edited, {"--answers", "0 1 0.1 0.2 1"}, 2,
                   {"./F1.txt, строка 4: записано 0.037, по ответам 0.027",
                    "./f3.txt, строка 4: записано 0.137, по ответам 0.127"},
                   {"SUM.txt", "от другого запуска"}, {"Аппроксимация", "F2: x² на сетке F1"},
                   {"F1: x³", "f3: сумма"}},
        Reproducer{"hand_edit_grid", first_0_1, f1_and_f3_edited, {"--start", "0", "--step", "0.1"}, 2,
                   {"./F1.txt, строка 4: записано 0.037, по ответам 0.027",
                    "./f3.txt, строка 4: записано 0.137, по ответам 0.127"},
                   {"от другого запуска"}, {"Аппроксимация"}, {"F1: x³"}},
        Reproducer{"f2_edited_answers",
                   first_0_1,
                   [](const fs::path& d) { edit_value(d / "F2.txt", 4, "0.1", "0.2"); },
                   {"--answers", "0 1 0.1 0.2 1"},
                   2,
                   {"./F2.txt, строка 4: записано 0.2, по ответам 0.1"},
                   {"f3.txt", "от другого запуска"},
                   {"F1: x³", "f3: сумма"},
                   {"F2: x² на сетке F1"}},
        Reproducer{"f2_edited_grid",
                   first_0_1,
                   [](const fs::path& d) { edit_value(d / "F2.txt", 4, "0.1", "0.2"); },
                   {"--start", "0", "--step", "0.1"},
                   2,
                   {"./F2.txt, строка 4: записано 0.2, по ответам 0.1"},
                   {"от другого запуска"},
                   {"F1: x³"},
                   {"F2: x² на сетке F1"}},
        Reproducer{"assigned_grid_of_another_run", {{"tabulate2", "0 2 0.1 2 0.05\n"}}, {},
                   {"--start", "-1", "--step", "0.1", "--interpolation-step", "0.05"}, 0,
                   {"--start -1: по файлам не так"}, {}, {"F1: x³"}, {"-0.5"}},
        Reproducer{"assigned_answers_of_another_run", {{"tabulate2", "0 2 0.1 2 0.05\n"}}, {},
                   {"--answers", "-1 2 0.1 2 0.05"}, 2,
                   {"./F1.txt: от другого запуска: строк 21, по ответам 31"}, {}, {}, {"F1: x³"}},
        Reproducer{"resampled_of_another_step_answers", {{"tabulate2", "0 1 0.1 1 0.05\n"}},
                   resampled_of_another_step, {"--answers", "0 1 0.1 1 0.05"}, 2,
                   {"./interpol.txt: от другого запуска: строк 11, по ответам 21",
                    "./aprocsimation.txt: от другого запуска: строк 11, по ответам 21"},
                   {}, {"f3: сумма F1 + F2"}, {"f3, интерполяция", "Аппроксимация"}},
        Reproducer{"resampled_of_another_step_grid", {{"tabulate2", "0 1 0.1 1 0.05\n"}},
                   resampled_of_another_step, {"--start", "0", "--step", "0.1", "--interpolation-step", "0.05"}, 0,
                   {"ответы по файлам: 0 1 0.1 1 0.1", "--interpolation-step 0.05: по файлам не так"}, {},
                   {"f3: сумма F1 + F2", "f3, интерполяция"}, {}},
        // 4: an editor's layout, and damage to a table this run does not use.
        Reproducer{"trailing_blanks_removed", first_0_1, [](const fs::path& d) {
                       std::system(("sed -i 's/ $//' '" + (d / "f3.txt").string() + "'").c_str());
                   }, {}, -1, {"f3.txt"}, {"не показан"}, {"f3: сумма F1 + F2", "Аппроксимация"}, {}},
        Reproducer{"blank_line_in_an_earlier_runs_fit", {{"tabulate1", "0 1 0.1 0.2 1\n"}, {"tabulate1", "0 1 0.1 0.2 2\n"}},
                   [](const fs::path& d) { std::ofstream(d / "SUM.txt", std::ios::app) << "\nX=oops\n"; }, {}, -1,
                   {"SUM.txt"}, {}, {"f3: разность F1 − F2", "Аппроксимация"}, {}},
        // 5: reasons that are true.
        Reproducer{"distinct_doubles_grid", {{"tabulate2", std::string(distinct_doubles) + "\n"}}, {},
                   {"--start", "1000000", "--step", "1e-8", "--interpolation-step", "1e-8"}, 0, {}, {"неразличимы"},
                   {"x − 1000000", "f3, интерполяция"}, {}},
        Reproducer{"distinct_doubles_answers", {{"tabulate2", std::string(distinct_doubles) + "\n"}}, {},
                   {"--answers", distinct_doubles}, 0, {}, {"неразличимы"}, {"x − 1000000", "f3, интерполяция"}, {}},
        Reproducer{"nan_fit", {{"tabulate2", std::string(nan_fit) + "\n"}}, {}, {}, 0, {}, {"от другого запуска"},
                   {"aprocsimation.txt:", "только nan и inf"}, {"aprocsimation.txt: не показан"}},
        Reproducer{"nan_fit_answers", {{"tabulate2", std::string(nan_fit) + "\n"}}, {}, {"--answers", nan_fit}, 0, {},
                   {"от другого запуска"}, {"aprocsimation.txt:", "только nan и inf"},
                   {"aprocsimation.txt: не показан"}}),
    [](const auto& info) { return info.param.name; });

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
    RunOptions o = plot_args(b.args);
    o.time_limit = 60;  // a run that waits (on a FIFO) fails, and does not hang the suite
    const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir(), o);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(b.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    std::map<std::string, std::string> regular;
    for (const auto& [name, bytes] : b.files)
        if (name.back() != '/' && !special(bytes)) regular[name] = bytes;
    EXPECT_EQ(run.files, regular);  // nothing written, nothing left behind
}

const std::string n2 = "X=0        Y=0 \nX=1        Y=1 \n";
const std::string n3 = n2 + "X=2        Y=8 \n";
const std::string log3 = "y(0) =0 \ny(1) =1 \ny(2) =8 \n";
const std::string fit3 = "X=0        Y=-1 \nX=1        Y=3 \nX=2        Y=7 \n";  // the line of log3
// x³ where x is 1e300 or more: F1 on the grids of the abscissas below.
const std::string inf2 = "X=0        Y=inf \nX=1        Y=inf \n";
const std::string inf3 = inf2 + "X=2        Y=inf \n";
// x³ on no grid: the answers cannot be inferred, and the tables are read as they are.
const std::string not_cubes = n2 + "X=2        Y=0 \n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotBadInput,
    ::testing::Values(
        Bad{"no directory", {}, {"missing"}, "tabulate-plot: нет каталога missing"},
        Bad{"no tables", {{"notes.txt", n2}}, {}, "tabulate-plot: в каталоге . нет файлов таблиц"},
        Bad{"malformed line", {{"F1.txt", not_cubes}, {"F2.txt", "X=0        Y=0 \nX=1        Y=1,0 \nX=2        Y=0 \n"}}, {},
            "./F2.txt:2: ожидалось число после Y="},
        Bad{"log line too long", {{"F1.txt", n2}, {"interpol.txt", "y(0) =1 \n" + std::string(8000, '7') + " \n"},
                                  {"aprocsimation.txt", n2}}, {},
            "./interpol.txt:2: строка длиннее 4096 байт"},
        Bad{"table line too long", {{"F1.txt", n2}, {"F2.txt", std::string(1 << 20, '\0')}}, {},
            "./F2.txt:1: строка длиннее 4096 байт"},
        Bad{"FIFO", {{"F1.txt", "<fifo>"}}, {}, "./F1.txt: канал (FIFO), а не файл таблицы"},
        Bad{"device", {{"F2.txt", n2}, {"F1.txt", "<link /dev/zero>"}}, {}, "./F1.txt: устройство, а не файл таблицы"},
        Bad{"output directory missing", {{"F1.txt", n2}}, {"-o", "no/such/dir/plot.png"},
            "tabulate-plot: не удалось записать картинку no/such/dir/plot.png: No such file or directory\n"},
        Bad{"output is a directory", {{"F1.txt", n2}, {"plot.png/", ""}}, {},
            "tabulate-plot: не удалось записать картинку ./plot.png: Is a directory\n"},
        // PLplot's family number "%n" is not read into the names.
        Bad{"family number in the name", {{"F1.txt", n2}}, {"-o", "sub%n/c.png"},
            "tabulate-plot: не удалось записать картинку sub%n/c.png: No such file or directory\n"},
        // Abscissas beyond the doubles (x_2 = 3e308), and ones a double cannot tell apart.
        Bad{"abscissas overflow", {{"F1.txt", inf3}}, {"--start", "1e308", "--step", "1e308"},
            "tabulate-plot: --start 1e+308 --step 1e+308: абсциссы x = i·H + X таблицы F1.txt (точек: 3) выходят "
            "за пределы чисел double (от 1e+308 до inf), такой оси x не нарисовать\n"},
        Bad{"abscissas too close", {{"F1.txt", inf3}}, {"--start", "1e300", "--step", "1e-300"},
            "tabulate-plot: --start 1e+300 --step 1e-300: абсциссы таблицы F1.txt (точек: 3) от 1e+300 до 1e+300 "
            "в числах double неразличимы, такой оси x не нарисовать\n"},
        Bad{"interpolation abscissas overflow", {{"F1.txt", inf2}, {"aprocsimation.txt", fit3}, {"interpol.txt", log3}},
            {"--start", "1e308", "--step", "1e307", "--interpolation-step", "1e308"},
            "--start 1e+308 --interpolation-step 1e+308: абсциссы x = i·H + X таблицы aprocsimation.txt "
            "(точек: 3) выходят за пределы чисел double (от 1e+308 до inf)"},
        Bad{"picture too large", {{"F1.txt", n2}}, {"--size", "20000x20000"},
            "--size: ожидалось ШИРИНАxВЫСОТА, каждая от 16 до 8000 пикселей"},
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

// The pictures of a first program's run in a scratch directory, and their bytes.
class PictureFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run_program(program("tabulate1"), answers + "\n", s.dir()).status, 0);
        for (const char* name : {"keep.png", "keep.svg", "keep.pdf"}) {
            const Result picture = plot(s.dir(), {"-o", name});
            ASSERT_EQ(picture.status, 0);
            good[name] = file(picture, name);
        }
        before = run_program(program("tabulate1"), "", s.dir(), no_run()).files;
    }
    // Options that only list the directory's files.
    static RunOptions no_run()
    {
        RunOptions o;
        o.args = {"--version"};
        return o;
    }
    const std::string answers = "0 1 0.1 0.2 1";
    Scratch s;
    std::map<std::string, std::string> good;    // the good pictures
    std::map<std::string, std::string> before;  // every file, tables and good pictures
};

TEST_F(PictureFaults, APictureThatCannotBeWrittenWholeFailsAndLeavesTheOldOne)
{
    // Each picture takes more than 8 KB.
    for (const auto& [name, bytes] : good) {
        ASSERT_GT(bytes.size(), 8192u) << name;
        RunOptions o = plot_args({"--answers", answers, "-o", name});
        o.file_size_limit = 8192;  // the write past it fails, SIGXFSZ left at its default
        const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir(), o);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.err, "tabulate-plot: не удалось записать картинку " + name + ": File too large\n");
        EXPECT_EQ(run.files, before) << name << ": the old picture as it was, no other file left";
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN
#endif

TEST_F(PictureFaults, AnImageCairoCannotAllocateFailsAndLeavesTheOldOne)
{
#if defined(UNDER_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#endif
    // 8000x8000 pixels take 256 MB, beyond a limit of 200 MB.
    RunOptions o = plot_args({"--size", "8000x8000", "-o", "keep.png"});
    o.memory_limit = 200LL << 20;
    const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir(), o);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("tabulate-plot: не удалось записать картинку keep.png: PLplot записал её не целиком"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.files, before);
}

TEST_F(PictureFaults, OutOfMemoryIsOneRussianMessage)
{
#if defined(UNDER_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#endif
    // Limits from too little to start to enough to draw, 32 KB apart: somewhere between,
    // the reading runs out of memory.
    int out_of_memory = 0;
    for (long long limit = 6LL << 20; limit <= 14LL << 20; limit += 32 << 10) {
        RunOptions o = plot_args({"-o", "keep.png"});
        o.memory_limit = limit;
        const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir(), o);
        EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << limit << ": " << run.err;
        if (run.err == "tabulate-plot: не хватило памяти, чтобы прочитать таблицы каталога .\n") {
            ++out_of_memory;
            EXPECT_EQ(run.status, 1);
        }
        EXPECT_EQ(file(run, "keep.png"), good["keep.png"]) << limit;
    }
    EXPECT_GT(out_of_memory, 0) << "no limit let the program start and not read the tables";
}

// A small tmpfs mounted in the scratch directory, when the test may mount one (root).
class SmallFileSystem {
public:
    SmallFileSystem(const fs::path& at, const char* size) : at_(at)
    {
        fs::create_directory(at);
        mounted_ = std::system(("mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + at.string() +
                                "' 2>/dev/null")
                                   .c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_) std::system(("umount '" + at_.string() + "'").c_str());
    }
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

TEST_F(PictureFaults, AFullFileSystemFailsAndLeavesTheOldPicture)
{
    // 128 KB: the tables and the old picture, and too little room for a new one.
    const SmallFileSystem full(s.dir() / "full", "128k");
    if (!full.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (not root, or no mount allowed)";
    for (const auto& [name, bytes] : before)
        if (name.find(".txt") != std::string::npos || name == "keep.png")
            std::ofstream(s.dir() / "full" / name, std::ios::binary) << bytes;
    std::map<std::string, std::string> in_full;
    for (const auto& entry : fs::directory_iterator(s.dir() / "full"))
        in_full[entry.path().filename().string()] = file(Result{"", "", 0, before}, entry.path().filename().string());
    RunOptions o = plot_args({"--answers", answers, "--size", "1600x1200", "-o", "keep.png"});
    const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir() / "full", o);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tabulate-plot: не удалось записать картинку keep.png: No space left on device\n");
    EXPECT_EQ(run.files, in_full);
}

TEST_F(PictureFaults, AKilledRunLeavesNoTemporaryFile)
{
    std::vector<int> signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
#if !defined(UNDER_ASAN)
    signals.push_back(SIGSEGV);  // as a crash; AddressSanitizer keeps that one for itself
#endif
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The signals as a user's shell leaves them, whatever the test runner did.
            for (int s : signals) std::signal(s, SIG_DFL);
            const rlimit no_core{0, 0};  // the crash leaves no core file in the directory
            setrlimit(RLIMIT_CORE, &no_core);
            if (chdir(s.dir().c_str()) != 0) _exit(126);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execl(TABULATE_PLOT_PATH, "tabulate-plot", "--size", "8000x8000", "-o", "big.png", nullptr);
            _exit(127);
        }
        // Killed while the picture is being drawn into its temporary file.
        bool temporary = false;
        for (int wait = 0; wait < 1000 && !temporary; ++wait) {
            for (const auto& entry : fs::directory_iterator(s.dir()))
                temporary = temporary || entry.path().filename().string().rfind(".big.png.", 0) == 0;
            if (!temporary) usleep(5000);
        }
        EXPECT_TRUE(temporary);
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(run_program(program("tabulate1"), "", s.dir(), no_run()).files, before);
    }
}

TEST_F(PictureFaults, TemporaryNamesOfOthersDoNotStopIt)
{
    // A hundred names of the temporary files an older version made.
    for (int i = 0; i < 100; ++i) std::ofstream(s.dir() / (".plot.png." + std::to_string(i) + ".tmp")) << "x";
    const Result run = plot(s.dir(), {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_png(file(run, "plot.png")).width, 1200);
    EXPECT_EQ(file(run, ".plot.png.99.tmp"), "x");
    EXPECT_EQ(run.files.size(), before.size() + 101);
}

TEST_F(PictureFaults, NamesAreNeverPLplotsPatterns)
{
    // "%n" is PLplot's family number, in a name it is left as it is.
    const Result run = plot(s.dir(), {"-o", "a%nb.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_png(file(run, "a%nb.png")).width, 1200);
    EXPECT_EQ(run.files.size(), before.size() + 1);

    fs::create_directory(s.dir() / "run%n");
    for (const auto& [name, bytes] : before)
        if (name.find(".txt") != std::string::npos) std::ofstream(s.dir() / "run%n" / name, std::ios::binary) << bytes;
    const Result in_dir = plot(s.dir(), {"run%n"});
    EXPECT_EQ(in_dir.status, 0) << in_dir.err;
    EXPECT_EQ(read_png(file(plot(s.dir() / "run%n", {"--version"}), "plot.png")).width, 1200);
}

TEST_F(PictureFaults, WithStandardErrorClosedNothingGoesIntoThePicture)
{
    // Fontconfig complains on standard error while the picture is open, which would take
    // descriptor 2 if it were free.
    RunOptions o = plot_args({"-o", "closed.png"});
    o.env.push_back("FONTCONFIG_FILE=/nonexistent");
    o.stderr_closed = true;
    const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir(), o);
    EXPECT_EQ(run.status, 0);
    const std::string png = file(run, "closed.png");
    EXPECT_EQ(png.rfind("\x89PNG", 0), 0u) << png.substr(0, 40);
    EXPECT_EQ(read_png(png).width, 1200);
}

struct Unreadable {
    std::string name;
    std::function<void(const fs::path&)> make;  // in the directory with the tables
    std::vector<std::string> args;
    bool unprivileged;  // root reads any directory
    std::string message;
    friend void PrintTo(const Unreadable& u, std::ostream* os) { *os << u.name; }
};

class PlotUnreadable : public ::testing::TestWithParam<Unreadable> {};

TEST_P(PlotUnreadable, TheSystemsReasonInOneRussianSentence)
{
    const Unreadable& u = GetParam();
    Scratch s;
    ASSERT_EQ(run_program(program("tabulate2"), "0 1 0.1 1 0.05\n", s.dir()).status, 0);
    u.make(s.dir());
    RunOptions o = plot_args(u.args);
    o.unprivileged = u.unprivileged;
    if (u.unprivileged) fs::permissions(s.dir(), fs::perms::all, fs::perm_options::add);
    const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir(), o);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, u.message);
    fs::permissions(s.dir(), fs::perms::all, fs::perm_options::add);
    if (fs::exists(s.dir() / "closed")) fs::permissions(s.dir() / "closed", fs::perms::all, fs::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotUnreadable,
    ::testing::Values(
        Unreadable{"symbolic_link_loop",
                   [](const fs::path& d) {
                       fs::remove(d / "f3.txt");
                       fs::create_symlink("f3.txt", d / "f3.txt");
                   },
                   {}, false, "tabulate-plot: не удалось открыть ./f3.txt: Too many levels of symbolic links\n"},
        Unreadable{"directory_not_searchable",
                   [](const fs::path& d) {
                       fs::create_directory(d / "closed");
                       for (const char* name : {"F1.txt", "F2.txt"}) fs::copy_file(d / name, d / "closed" / name);
                       fs::permissions(d / "closed", fs::perms::none);
                   },
                   {"closed", "-o", "closed.png"}, true,
                   "tabulate-plot: не удалось открыть каталог closed: Permission denied\n"},
        Unreadable{"directory_a_loop",
                   [](const fs::path& d) { fs::create_directory_symlink("loop", d / "loop"); }, {"loop"}, false,
                   "tabulate-plot: не удалось открыть каталог loop: Too many levels of symbolic links\n"},
        Unreadable{"not_a_directory", [](const fs::path&) {}, {"F1.txt"}, false,
                   "tabulate-plot: F1.txt — не каталог\n"}),
    [](const auto& info) { return info.param.name; });

TEST(PlotCommandLine, TheSystemsReasonInTheLanguageOfTheLocale)
{
    const std::string locales = russian_locales();
    ASSERT_FALSE(locales.empty()) << "localedef could not generate the Russian locales (package locales)";
    ASSERT_TRUE(fs::exists("/usr/share/locale/ru/LC_MESSAGES/libc.mo"))
        << "the C library's Russian messages are not installed (package libc-l10n)";
    Scratch s;
    std::ofstream(s.dir() / "F1.txt") << n2;
    RunOptions o = plot_args({"-o", "no/such/dir/plot.png"});
    o.env = {"LOCPATH=" + locales, "LC_ALL=", "LANG=C", "LC_MESSAGES=ru_RU.UTF-8"};
    const Result run = run_program(TABULATE_PLOT_PATH, "", s.dir(), o);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("не удалось записать картинку no/such/dir/plot.png: Нет такого файла или каталога\n"),
              std::string::npos)
        << run.err;
}

}  // namespace
