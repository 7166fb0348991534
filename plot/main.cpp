// tabulate-plot: draws the tables a run of tabulate1 or tabulate2 left in a directory.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <plplot/plplot.h>

#include "check.h"
#include "encoder.h"
#include "format.h"
#include "draw.h"
#include "options.h"
#include "picture_file.h"
#include "platform.h"
#include "replacing_file.h"
#include "run_files.h"
#include "table_file.h"

namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TABULATE_PLOT_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TABULATE_PLOT_ASAN
#endif
#if defined(TABULATE_PLOT_ASAN)
// PLplot's loader of drivers (libltdl) and fontconfig, which cairo uses, keep what they
// allocate to the end of the process; LeakSanitizer is told so, quietly.
extern "C" const char* __lsan_default_suppressions() { return "leak:libltdl.so\nleak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

const char* const help =
    "Использование: tabulate-plot [ПАРАМЕТРЫ] [КАТАЛОГ]\n"
    "Рисует таблицы, которые tabulate1 или tabulate2 оставили в КАТАЛОГЕ (по умолчанию\n"
    "в текущем): F1.txt (x³), F2.txt (x²), f3.txt (сумма, разность, произведение или\n"
    "частное) и прямую МНК — у первой программы из того из SUM.txt, residual.txt,\n"
    "multiplication.txt и division.txt, что оказывается прямой МНК значений f3, у второй\n"
    "из aprocsimation.txt вместе с точками последнего запуска из interpol.txt. Запуск\n"
    "пересчитывается по ответам (--answers, а без них — по ответам, найденным по файлам)\n"
    "и каждая таблица сверяется с тем, что пишет программа: отличающаяся не рисуется,\n"
    "а названа в сообщениях со строкой, что в ней записано и что дают ответы. Если\n"
    "ответов не найти, запуск узнаётся по содержимому таблиц, не по времени файлов.\n"
    "Файлы таблиц только читаются.\n"
    "\n"
    "  --answers ОТВЕТЫ         числа, введённые в программе: '0 1 0.1 0.2 1'\n"
    "  -o ФАЙЛ                  картинка: PNG, SVG или PDF по расширению\n"
    "                           (по умолчанию КАТАЛОГ/plot.png)\n"
    "  --size ШxВ               размер в пикселях, по умолчанию 1200x800, не больше 8000x8000\n"
    "                           (в SVG и PDF — в пунктах)\n"
    "  --start X                начало отрезка\n"
    "  --step H                 шаг таблиц: у tabulate1 шаг первой функции,\n"
    "                           у tabulate2 шаг функций\n"
    "  --interpolation-step H2  шаг интерполяции tabulate2 (interpol.txt, aprocsimation.txt)\n"
    "  -h, --help               эта справка\n"
    "      --version            версия программы\n"
    "\n"
    "Это те же числа, что вводились в программе: начало отрезка и шаги. С ними по оси\n"
    "абсцисс откладывается x = i·H + X, без них — номер точки i, как он записан в файлах.\n"
    "С ответами, данными или найденными по файлам, x берётся из них.\n"
    "\n"
    "Пример: tabulate2 с ответами -1 1 0.1 4 0.05, затем\n"
    "  tabulate-plot --answers '-1 1 0.1 4 0.05' -o run.svg\n"
    "\n"
    "Код возврата 0, если картинка нарисована (даже когда каких-то файлов нет: они\n"
    "названы в сообщениях), 2, если нарисована, но таблица отличается от того, что\n"
    "дают ответы, и 1 при ошибке: тогда картинка не пишется, а прежняя остаётся как была.\n";

// Messages in the charset of the environment's locale, on a terminal and a pipe alike.
const edge::Encoder& text()
{
    // Built on the first call and reused afterwards. If building it throws, the static stays
    // uninitialised and the next call tries again.
    static const edge::Encoder encoder = edge::encoder_for(edge::environment_charset());
    return encoder;
}

void message(const std::string& m) { std::cerr << text()("tabulate-plot: " + m + "\n") << std::flush; }

// PLplot ends the process on an error of its own: the message says so in Russian, and
// the temporary picture file goes with the process.
int on_plplot_exit(const char* what)
{
    // A null pointer must not reach std::string, whose constructor requires a real C string.
    message(std::string("PLplot прервал рисование картинки: ") + (what ? what : ""));
    // std::exit does not unwind the stack, so control never returns to run and file.commit() there
    // is not reached.
    std::exit(1);
}

// The table files a run's check by recomputation reads into memory when the answers
// are inferred: so much keeps the plotter's memory some 30 MB above them (a run of some
// 100,000 points of either program); more is checked with --answers.
constexpr std::uint64_t inferred_check_room = 32u << 20;

// The options of the grids that the run's own grids are not, as typed: "--start 5".
std::string other_grid(const plot::Options& options, const plot::Run& run)
{
    std::string other;
    const auto differs = [&](const char* option, double typed, double own) {
        if (typed != own) other += (other.empty() ? "" : " ") + std::string(option) + " " + core::format_number(typed);
    };
    const std::optional<plot::Grid>& typed = options.grid ? options.grid : options.interpolation;
    const std::optional<plot::Grid>& own = run.grid ? run.grid : run.interpolation;
    if (typed && own) differs("--start", typed->start, own->start);
    if (options.grid && run.grid) differs("--step", options.grid->step, run.grid->step);
    if (options.interpolation && run.interpolation)
        differs("--interpolation-step", options.interpolation->step, run.interpolation->step);
    return other;
}

// The run in the directory: checked by recomputing it from the answers, given or
// inferred from the files, else by what its tables hold.
plot::Run read(const plot::Options& options)
{
    check::Files present;
    std::string fallback;
    if (!plot::read_table_files(options.dir, present, options.answers ? UINT64_MAX : inferred_check_room)) {
        fallback = "таблицы больше " + std::to_string(inferred_check_room >> 20) +
                   " МБ, без --answers их ответы не ищутся";
    } else if (!present.empty()) {
        plot::RunByAnswers checked = plot::run_by_answers(options.dir, present, std::nullopt, options.answers);
        if (checked.run) {
            if (checked.report.inferred) {
                message(check::describe_answers(checked.report));
                if (const std::string other = other_grid(options, *checked.run); !other.empty())
                    message(other + ": по файлам не так, x таблиц берётся из ответов по файлам");
            } else if (options.grid || options.interpolation) {
                message("--start, --step, --interpolation-step не нужны: x таблиц берётся из ответов");
            }
            return std::move(*checked.run);
        }
        fallback = checked.report.failure;
    }
    if (!fallback.empty()) message(fallback + "; таблицы сверены только между собой");
    return plot::read_run(options.dir, options.grid, options.interpolation);
}

// The help or the version on standard output: 0, or 1 where it cannot be written.
int print_text(const plot::Options& options)
{
    std::cout << (options.help ? text()(help) : "tabulate-plot " TABULATE_VERSION "\n") << std::flush;
    if (std::cout) return 0;
    message("не удалось вывести текст на стандартный вывод");
    return 1;
}

// Whether the directory is one whose files can be looked up; where not, said why.
bool searchable(const std::string& dir)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (!ec || ec == std::errc::no_such_file_or_directory)
            message(ec ? "нет каталога " + dir : dir + " — не каталог");
        else
            message(platform::with_user_reason("не удалось открыть каталог " + dir, ec.value()));
        return false;
    }
    if (!fs::exists(fs::status(fs::path(dir) / ".", ec))) {
        message(platform::with_user_reason("не удалось открыть каталог " + dir, ec.value()));
        return false;
    }
    return true;
}

// The picture the options ask for, where this PLplot can write its format.
std::optional<plot::Picture> picture_of(const plot::Options& options, const std::string& target)
{
    plot::Picture picture;
    picture.format = plot::format_of(target);
    picture.width = options.width;
    picture.height = options.height;
    const char* device = plot::device_of(picture.format);
    if (!plot::has_device(device)) {
        message(std::string("в PLplot нет драйвера ") + device +
                (picture.format == plot::Format::svg ? "" : " (пакет plplot-driver-cairo)"));
        return std::nullopt;
    }
    return picture;
}

// The run in the directory, its remarks said; none where it cannot be read, said why.
std::optional<plot::Run> read_said(const plot::Options& options)
{
    plot::Run tables;
    try {
        tables = read(options);
    } catch (const plot::BadLine& e) {
        std::cerr << text()(std::string(e.what()) + "\n");
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        message("не хватило памяти, чтобы прочитать таблицы каталога " + options.dir);
        return std::nullopt;
    } catch (const std::exception& e) {
        message(e.what());
        return std::nullopt;
    }
    for (const std::string& remark : tables.remarks) message(remark);
    if (tables.program == plot::Program::first && options.interpolation && !tables.recomputed)
        message("--interpolation-step: у первой программы нет интерполяции, шаг не нужен");
    return tables;
}

// Draws the run into target, which is replaced only by a whole picture.
bool draw_into(const std::string& target, const plot::Run& tables, plot::Picture& picture)
{
    try {
        plot::PictureFile file(target, picture.format);
        picture.stream = file.stream();
        plsexit(on_plplot_exit);
        plot::draw(tables, picture);
        file.commit();
    } catch (const std::bad_alloc&) {
        message("не хватило памяти, чтобы нарисовать картинку " + target);
        return false;
    } catch (const std::exception& e) {
        message(e.what());
        return false;
    }
    return true;
}

int run(const std::vector<std::string>& args)
{
    plot::Options options;
    try {
        options = plot::parse_options(args);
    } catch (const plot::UsageError& e) {
        message(e.what());
        message("подробнее: tabulate-plot --help");
        return 1;
    }
    if (options.help || options.version) return print_text(options);
    if (!searchable(options.dir)) return 1;
    const std::string target =
        options.output.empty() ? (fs::path(options.dir) / "plot.png").string() : options.output;
    std::optional<plot::Picture> picture = picture_of(options, target);
    if (!picture) return 1;
    const std::optional<plot::Run> tables = read_said(options);
    if (!tables) return 1;
    picture->grid = tables->grid;
    picture->interpolation = tables->interpolation;
    if (!draw_into(target, *tables, *picture)) return 1;
    return tables->differs ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Both calls come before run, and so before the program opens or writes a file of its own.
    platform::open_standard_descriptors();
    platform::keep_running_past_file_size_limit();
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // Out of memory before the tables are read: said in the locale's charset if
        // there is memory left to encode it, else in UTF-8.
        const char* const out_of_memory = "не хватило памяти, чтобы начать работу";
        try {
            message(out_of_memory);
        } catch (const std::bad_alloc&) {
            // Plain fputs of literals builds no std::string, so this path does not need the memory
            // that has just run out.
            std::fputs("tabulate-plot: ", stderr);
            std::fputs(out_of_memory, stderr);
            std::fputs("\n", stderr);
        }
        return 1;
    }
}
