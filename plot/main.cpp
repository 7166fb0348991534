// tabulate-plot: draws the tables a run of tabulate1 or tabulate2 left in a directory.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <plplot/plplot.h>

#include "encoder.h"
#include "draw.h"
#include "options.h"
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
    "частное) и прямую МНК — у первой программы из SUM.txt, residual.txt,\n"
    "multiplication.txt или division.txt (самого нового), у второй из aprocsimation.txt\n"
    "вместе с точками последнего запуска из interpol.txt. Файлы таблиц только читаются.\n"
    "\n"
    "  -o ФАЙЛ                  картинка: PNG, SVG или PDF по расширению\n"
    "                           (по умолчанию КАТАЛОГ/plot.png)\n"
    "  --size ШxВ               размер в пикселях, по умолчанию 1200x800 (в SVG и PDF — в пунктах)\n"
    "  --start X                начало отрезка\n"
    "  --step H                 шаг таблиц: у tabulate1 шаг первой функции,\n"
    "                           у tabulate2 шаг функций\n"
    "  --interpolation-step H2  шаг интерполяции tabulate2 (interpol.txt, aprocsimation.txt)\n"
    "  -h, --help               эта справка\n"
    "      --version            версия программы\n"
    "\n"
    "Это те же числа, что вводились в программе: начало отрезка и шаги. С ними по оси\n"
    "абсцисс откладывается x = i·H + X, без них — номер точки i, как он записан в файлах.\n"
    "\n"
    "Пример: tabulate2 с ответами -1 1 0.1 4 0.05, затем\n"
    "  tabulate-plot --start -1 --step 0.1 --interpolation-step 0.05 -o run.svg\n"
    "\n"
    "Код возврата 0, если картинка нарисована (даже когда каких-то файлов нет: они\n"
    "названы в сообщениях), и 1 при ошибке: тогда картинка не пишется.\n";

// Messages in the charset of the environment's locale, on a terminal and a pipe alike.
const edge::Encoder& text()
{
    static const edge::Encoder encoder = edge::encoder_for(edge::environment_charset());
    return encoder;
}

void message(const std::string& m) { std::cerr << text()("tabulate-plot: " + m + "\n") << std::flush; }

// The picture is written under a temporary name beside it and renamed when complete,
// so that a failed run leaves no part of a picture.
std::string temporary;

void remove_temporary()
{
    if (temporary.empty()) return;
    std::error_code ec;
    fs::remove(temporary, ec);
    temporary.clear();
}

int on_plplot_exit(const char*)
{
    remove_temporary();
    return 1;
}

// Creates the temporary file beside `target`, which no one else has.
std::string create_temporary(const fs::path& target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = target.parent_path() /
                              ("." + target.filename().string() + "." + std::to_string(attempt) + ".tmp");
        if (std::FILE* f = std::fopen(name.string().c_str(), "wbx")) {
            std::fclose(f);
            return name.string();
        }
        if (errno != EEXIST) break;
    }
    throw std::runtime_error(target.string() + ": не удалось создать файл рядом с ним: " + std::strerror(errno));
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
    if (options.help || options.version) {
        std::cout << (options.help ? text()(help) : "tabulate-plot " TABULATE_VERSION "\n") << std::flush;
        if (std::cout) return 0;
        message("не удалось вывести текст на стандартный вывод");
        return 1;
    }

    std::error_code ec;
    if (!fs::is_directory(options.dir, ec)) {
        message("нет каталога " + options.dir);
        return 1;
    }
    plot::Picture picture;
    picture.file = options.output.empty() ? (fs::path(options.dir) / "plot.png").string() : options.output;
    picture.format = plot::format_of(picture.file);
    picture.width = options.width;
    picture.height = options.height;
    picture.grid = options.grid;
    picture.interpolation = options.interpolation;
    const char* device = plot::device_of(picture.format);
    if (!plot::has_device(device)) {
        message(std::string("в PLplot нет драйвера ") + device +
                (picture.format == plot::Format::svg ? "" : " (пакет plplot-driver-cairo)"));
        return 1;
    }

    plot::Run tables;
    try {
        tables = plot::read_run(options.dir);
    } catch (const plot::BadLine& e) {
        std::cerr << text()(std::string(e.what()) + "\n");
        return 1;
    } catch (const std::exception& e) {
        message(e.what());
        return 1;
    }
    for (const std::string& remark : tables.remarks) message(remark);
    if (tables.program == plot::Program::first && options.interpolation)
        message("--interpolation-step: у первой программы нет интерполяции, шаг не нужен");

    const std::string target = picture.file;
    try {
        temporary = create_temporary(target);
        picture.file = temporary;
        plsexit(on_plplot_exit);
        plot::draw(tables, picture);
        fs::rename(temporary, target);
        temporary.clear();
    } catch (const fs::filesystem_error& e) {
        remove_temporary();
        message(target + ": не удалось записать картинку: " + e.code().message());
        return 1;
    } catch (const std::exception& e) {
        remove_temporary();
        message(e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
