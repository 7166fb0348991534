/*
 * Makes the locale directory on the first call and hands back the finished one on later calls,
 * taking it as finished when one file of each of the three locales exists.
 */
#include "locales.h"

#if !defined(_WIN32)

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::string russian_locales()
{
    const fs::path dir = fs::temp_directory_path() / "tabulate-locales";
    const auto ready = [](const fs::path& d) {
        return fs::exists(d / "ru_RU.UTF-8" / "LC_NUMERIC") && fs::exists(d / "RUS" / "LC_NUMERIC") &&
               fs::exists(d / "ru_RU" / "LC_CTYPE");
    };
    if (ready(dir)) return dir.string();

    // Built aside and renamed into place, so that tests running at once never see half.
    const fs::path part = dir.string() + ".part" + std::to_string(getpid());
    fs::create_directories(part);
    const std::string p = part.string();
    const std::string make = "localedef -c -i ru_RU -f UTF-8 '" + p + "/ru_RU.UTF-8' >/dev/null 2>&1; "
                             "localedef -c -i ru_RU -f CP1251 '" + p + "/RUS' >/dev/null 2>&1; "
                             "localedef -c -i ru_RU -f ISO-8859-5 '" + p + "/ru_RU' >/dev/null 2>&1";
    // The exit status is not looked at; ready() judges by the files that were made.
    std::system(make.c_str());
    std::error_code ec;
    // Fails when another process has already put its own filled directory there; the error is
    // dropped, and the final ready() accepts that directory.
    if (ready(part)) fs::rename(part, dir, ec);
    fs::remove_all(part, ec);
    return ready(dir) ? dir.string() : "";
}

#endif
