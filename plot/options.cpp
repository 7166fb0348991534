/*
 * Turns the argument list into an Options in one pass from left to right, then checks what only
 * the whole line can show. The loop in parse_options handles the directory and the flags itself
 * and passes anything else through option_and_value to set. The start and the steps may be typed
 * in any order, so they wait in Typed until set_grids joins them after the loop. A refusal leaves
 * as a UsageError; grid_value alone returns its message instead, and number puts the option's name
 * before it.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <utility>

#include "read_number.h"

namespace plot {

namespace {

double number(const std::string& option, const std::string& text, bool step)
{
    double v = 0;
    if (const std::optional<std::string> fault = grid_value(text, step, v)) throw UsageError(option + ": " + *fault);
    return v;
}

// "WxH", each from 16 to 8000 pixels: a picture of 8000x8000 takes some 270 MB and 3 s
// to draw, one of 20000x20000 1.6 GB and 16 s.
constexpr std::uint64_t largest_side = 8000;
void size(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    std::uint64_t w = 0, h = 0;
    // The npos test has to come first: npos + 1 wraps to 0, so without it "800" would be read
    // whole as the height.
    if (x == std::string::npos || !core::read_index(text.substr(0, x), w) ||
        !core::read_index(text.substr(x + 1), h) || w < 16 || h < 16 || w > largest_side || h > largest_side)
        throw UsageError("--size: ожидалось ШИРИНАxВЫСОТА, каждая от 16 до " + std::to_string(largest_side) +
                         " пикселей (картинка побольше заняла бы гигабайты памяти), например 1200x800, а не «" +
                         text + "»");
    // Both sides are within 16 to 8000 here, so the narrowing to int loses nothing; a refused text
    // has left width and height untouched.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

// The start and the steps as typed, which make the grids together.
struct Typed {
    std::optional<double> start, step, interpolation_step;
};

// The option at args[i] and its value: "--size 800x600", "--size=800x600" or
// "-ofile.png"; i moves past a value given as the next argument.
std::pair<std::string, std::string> option_and_value(const std::vector<std::string>& args, std::size_t& i)
{
    std::string arg = args[i];
    std::string value;
    bool has_value = false;
    // Only the first '=' of a "--" argument splits it: "--output=a=b.png" gives "a=b.png", and
    // "-oa=b.png" keeps its '=' in the file name.
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        has_value = true;
    } else if (arg.size() > 2 && arg[1] == 'o') {
        value = arg.substr(2);
        arg = "-o";
        has_value = true;
    }
    // The name is checked before a value is looked for, so an unknown option at the end is
    // reported as unknown, not as lacking a value.
    if (arg != "-o" && arg != "--output" && arg != "--size" && arg != "--start" && arg != "--step" &&
        arg != "--interpolation-step" && arg != "--answers")
        throw UsageError("неизвестный параметр «" + args[i] + "»");
    if (!has_value) {
        if (i + 1 == args.size()) throw UsageError(arg + ": нет значения");
        // The next argument is taken whatever it begins with, so "--start -5" works.
        value = args[++i];
    }
    return {arg, value};
}

void set(Options& o, Typed& typed, const std::string& option, const std::string& value)
{
    if (option == "-o" || option == "--output") {
        if (value.empty()) throw UsageError(option + ": пустое имя файла");
        o.output = value;
    } else if (option == "--answers") {
        if (value.find_first_not_of(" \t\r\n") == std::string::npos)
            throw UsageError("--answers: пустые ответы, ожидались числа, введённые в программе");
        o.answers = value;
    } else if (option == "--size") {
        size(value, o.width, o.height);
    } else if (option == "--start") {
        typed.start = number(option, value, false);
    } else {
        (option == "--step" ? typed.step : typed.interpolation_step) = number(option, value, true);
    }
}

void set_grids(Options& o, const Typed& typed)
{
    if ((typed.step || typed.interpolation_step) && !typed.start)
        throw UsageError("--step и --interpolation-step нужны вместе с --start (начало отрезка)");
    if (typed.start && !typed.step && !typed.interpolation_step)
        throw UsageError("--start нужен вместе с --step или --interpolation-step");
    // After the two checks a step implies a start, so typed.start is not empty where it is read.
    // "--start 0 --step 0.1 --interpolation-step 0.05" gives the grids {0, 0.1} and {0, 0.05};
    // with none of the three both stay unset.
    if (typed.step) o.grid = Grid{*typed.start, *typed.step};
    if (typed.interpolation_step) o.interpolation = Grid{*typed.start, *typed.interpolation_step};
}

}  // namespace

Options parse_options(const std::vector<std::string>& args)
{
    Options o;
    Typed typed;
    bool dir_given = false;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The empty test guards arg[0]. An empty argument and a lone "-" count as the directory,
        // as does whatever follows "--".
        if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
            if (dir_given) throw UsageError("лишний аргумент «" + arg + "»: каталог уже задан");
            o.dir = arg;
            dir_given = true;
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else {
            const auto [option, value] = option_and_value(args, i);
            set(o, typed, option, value);
        }
    }
    // Returning before the checks of the whole line lets "--help --step 1" through, though it has
    // no start.
    if (o.help || o.version) return o;
    set_grids(o, typed);
    // Called only for its exception: a wrong extension is refused here, before any drawing.
    if (!o.output.empty()) format_of(o.output);
    return o;
}

std::optional<std::string> grid_value(const std::string& text, bool step, double& value)
{
    double v = 0;
    // A text that reads as an infinity or a nan is refused like one that is no number; value is
    // written only on success.
    if (!core::read_number(text, v) || !std::isfinite(v)) return "ожидалось число, а не «" + text + "»";
    if (step && v == 0) return std::string("шаг не может быть нулём");
    value = v;
    return std::nullopt;
}

Format format_of(const std::string& file)
{
    // Without a dot find_last_of gives npos, which min turns into the size: the extension is then
    // "" and the name is refused below, where substr(npos) would throw out_of_range.
    std::string ext = file.substr(std::min(file.size(), file.find_last_of('.')));
    // tolower is undefined for negative values other than EOF, which bytes of a non-ASCII name are
    // where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return Format::png;
    if (ext == ".svg") return Format::svg;
    if (ext == ".pdf") return Format::pdf;
    throw UsageError("«" + file + "»: картинка пишется в файл .png, .svg или .pdf");
}

}  // namespace plot
