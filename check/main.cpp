// tabulate-check: checks the tables that runs of tabulate1 or tabulate2 left in
// directories against what the dialogue writes for the runs' answers.

#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "encoder.h"
#include "input_file.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

// Turns the command line into a report on each directory and an exit code. Parsing fills the
// options; then, directory by directory, the table files are loaded as views, the check library
// compares them, and the results are appended to one text. The views point into memory that Tables
// holds, so a directory's Tables must outlive its check. A directory that cannot be read or
// checked yields a reason in the report and does not stop the others. The text is encoded and
// written once, at the end.
const char* const help =
    "Использование: tabulate-check [--answers ОТВЕТЫ] [--exact] [--csv] КАТАЛОГ...\n"
    "Проверяет таблицы, которые tabulate1 или tabulate2 оставили в каждом КАТАЛОГЕ:\n"
    "запуск считается заново, в памяти, кодом самой программы, и каждый файл таблицы\n"
    "сравнивается с тем, что программа пишет при этих ответах. Файлы только читаются.\n"
    "\n"
    "  --answers ОТВЕТЫ  числа, которые вводились в программе, через пробел, например\n"
    "                    '0 1 0.1 0.2 1'; без них ответы находятся по самим таблицам\n"
    "  --exact           годится только файл, совпадающий байт в байт\n"
    "  --csv             одна строка CSV на файл, для электронной таблицы\n"
    "  -h, --help        эта справка\n"
    "      --version     версия программы\n"
    "\n"
    "О каждом файле: совпадает; те же числа, другая разметка (пробелы в концах строк,\n"
    "CR LF, пустые строки, нет конца последней строки); до единицы последнего знака;\n"
    "отличается (строка, что записано и что по ответам); от другого запуска (другая\n"
    "длина или другая сетка); нет файла; не из этого запуска (этот запуск его не пишет:\n"
    "назван, но не проверяется). У interpol.txt проверяется последний блок.\n"
    "\n"
    "Код возврата 0, если в каждом каталоге все числа совпали с точностью до единицы\n"
    "последнего знака (с --exact: все байты), 1, если что-то отличается или какой-то\n"
    "таблицы нет, 2 при неверном вызове.\n";

// Texts in the charset of the environment's locale, on a terminal and a pipe alike; on
// Windows in Windows-1251, as the dialogues write theirs.
const edge::Encoder& text()
{
    // Built on the first call and kept, so messages and the report go through the same encoder.
    static const edge::Encoder encoder = edge::message_encoder();
    return encoder;
}

// Goes to stderr, which keeps diagnostics out of a report redirected from stdout.
void message(const std::string& m) { std::cerr << text()("tabulate-check: " + m + "\n") << std::flush; }

struct Options {
    // Unset means the answers are inferred from the tables; an empty string from "--answers="
    // still counts as given.
    std::optional<std::string> answers;
    bool exact = false;
    bool csv = false;
    bool help = false;
    bool version = false;
    // In command-line order, repeats kept: a directory named twice is checked and counted twice.
    std::vector<std::string> dirs;
};

// Thrown by parse and caught in run, which prints what and returns 2 before any directory is
// touched.
struct UsageError {
    std::string what;
};

// Reads every argument before it returns, so an unknown option is an error even after --help.
Options parse(const std::vector<std::string>& args)
{
    Options o;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is taken as a directory name, and so is anything after "--", which lets a
        // name begin with a dash.
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            o.dirs.push_back(a);
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--answers" || a.rfind("--answers=", 0) == 0) {
            if (o.answers) throw UsageError{"--answers дан дважды"};
            if (a == "--answers") {
                // The next argument is taken whatever it looks like, so answers that begin with a
                // minus, such as '-1 1 0.1', are not mistaken for an option.
                if (++i == args.size()) throw UsageError{"после --answers нужны ответы"};
                o.answers = args[i];
            } else {
                // 10 is the length of "--answers=": from "--answers=0 1 0.1" it leaves "0 1 0.1".
                o.answers = a.substr(10);
            }
        } else if (a == "--exact") {
            o.exact = true;
        } else if (a == "--csv") {
            o.csv = true;
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            throw UsageError{"неизвестный параметр " + a};
        }
    }
    // Tested only after the loop, since --help or --version, wherever it stands, makes a directory
    // unnecessary.
    if (!o.help && !o.version && o.dirs.empty()) throw UsageError{"не дано ни одного каталога"};
    return o;
}

// The table files of a directory: mapped into memory where the system maps files, else
// read whole. A failure is said and makes reason non-empty.
struct Tables {
    std::vector<std::unique_ptr<platform::InputFile>> open;  // holding the files mapped
    // A deque, because emplace_back leaves the earlier strings where they are; in a vector a short
    // string's bytes could move and leave its view dangling.
    std::deque<std::string> read;                             // the bytes of files read
    check::FileViews views;
};

// Stops at the first failure with the views only partly filled, so the caller must look at reason
// before using them.
void read_tables(const std::string& dir, Tables& tables, std::string& reason)
{
    for (const std::string& name : check::table_files()) {
        const std::string path = (fs::path(dir) / name).string();
        auto& file = *tables.open.emplace_back(std::make_unique<platform::InputFile>(path));
        // A missing table is not a failure here: it is just left out of the views, and the check
        // sees it by its absence.
        if (file.error() == ENOENT) continue;
        if (file.error() != 0) {
            reason = "не удалось открыть " + path + ": " + platform::user_error_text(file.error());
            return;
        }
        if (file.kind() != platform::FileKind::regular) {
            reason = path + " — не обычный файл";
            return;
        }
        if (const std::optional<std::string_view> mapped = file.mapped()) {
            tables.views.emplace(name, *mapped);
            continue;
        }
        // Read straight into the string, as long as the file, longer where it grows.
        std::string& bytes = tables.read.emplace_back();
        std::error_code ignored;
        const auto size = fs::file_size(path, ignored);
        // One byte beyond the size: a file of 100 bytes gets 101, so the read that finds its end
        // still has room and no doubling is needed. With the size unknown, it starts at 64 KiB.
        bytes.resize(ignored ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1);
        std::size_t got = 0;
        for (long n;; got += static_cast<std::size_t>(n)) {
            // Keeps the room asked for above zero, so that a read of 0 can only mean the end of
            // the file.
            if (got == bytes.size()) bytes.resize(2 * bytes.size());
            n = file.read(&bytes[got], bytes.size() - got);
            if (n == 0) break;
            if (n < 0) {
                reason = "не удалось прочитать " + path + ": " + platform::user_error_text(file.error());
                return;
            }
        }
        // Cuts the unused tail before the view is made, as the view takes its length from the
        // string.
        bytes.resize(got);
        tables.views.emplace(name, bytes);
    }
}

// Quotes only a field that holds a comma, a quote or a line break, doubling inner quotes: a"b
// becomes "a""b".
std::string csv_field(const std::string& s)
{
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string quoted = "\"";
    for (const char c : s) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csv_row(const std::vector<std::string>& fields)
{
    std::string row;
    for (const std::string& f : fields) row += (row.empty() ? "" : ",") + csv_field(f);
    return row + "\n";
}

int run(const std::vector<std::string>& args)
{
    Options options;
    try {
        options = parse(args);
    } catch (const UsageError& e) {
        message(e.what);
        message("подробнее: tabulate-check --help");
        return 2;
    }
    if (options.help || options.version) {
        std::cout << (options.help ? text()(help) : "tabulate-check " TABULATE_VERSION "\n") << std::flush;
        // The flush has already happened, so a failed write, to a full disk for instance, shows
        // here.
        if (std::cout) return 0;
        message("не удалось вывести текст на стандартный вывод");
        return 1;
    }

    std::string out;
    if (options.csv)
        out += csv_row({"каталог", "программа", "ответы", "ответы по файлам", "файл", "вердикт", "строка",
                        "записано", "по ответам", "строк до единицы последнего знака", "строк с отличиями",
                        "сообщение"});
    // Ordered by verdict, with entries only for verdicts that occurred, which the closing summary
    // relies on.
    std::map<check::Verdict, int> totals;
    int passed = 0, files_total = 0;
    for (const std::string& dir : options.dirs) {
        std::error_code ec;
        std::string reason;
        // Made anew for each directory, so its mappings and buffers are released before the next
        // one is loaded.
        Tables tables;
        if (!fs::is_directory(dir, ec))
            reason = ec && ec != std::errc::no_such_file_or_directory
                         ? "не удалось открыть каталог " + dir + ": " + platform::user_error_text(ec.value())
                         : (ec ? "нет каталога " + dir : dir + " — не каталог");
        else
            read_tables(dir, tables, reason);
        check::Report report;
        if (reason.empty()) {
            // The program is deduced from the files even when answers are given; in that case not
            // knowing it is a failure.
            const std::optional<check::Program> program = check::program_of_views(tables.views);
            if (!options.answers)
                report = check::check_file_views(program, tables.views);
            else if (program)
                report = check::check_file_views(*program, *options.answers, tables.views);
            else
                report.failure = "по файлам не понять, какая программа их записала";
            // Joins the check's failure to the loading failures, so both are reported in the same
            // way below.
            reason = report.failure;
        }
        // --exact changes only whether the directory passes; the verdicts printed for its files
        // stay the same.
        const bool ok = reason.empty() && check::passes(report, options.exact);
        passed += ok;
        if (!reason.empty()) {
            // The row keeps the header's twelve columns, with the reason in the last.
            if (options.csv)
                out += csv_row({dir, "", "", "", "", "", "", "", "", "", "", reason});
            else
                out += dir + ": " + reason + "\n";
            continue;
        }
        const std::string program = check::program_name(report.program);
        if (!options.csv) out += dir + ": " + program + ", " + check::describe_answers(report) + "\n";
        for (const check::FileCheck& c : report.files) {
            ++totals[c.verdict];
            ++files_total;
            // A line number of 0 means there is no line to name and gives an empty field.
            if (options.csv)
                out += csv_row({dir, program, report.answers, report.inferred ? "да" : "нет", c.name,
                                check::verdict_text(c.verdict), c.line ? std::to_string(c.line) : "", c.written,
                                c.expected, std::to_string(c.last_digit_lines), std::to_string(c.differing_lines),
                                check::describe(c)});
            else
                // The directory's separator from the path, the verdict's UTF-8 as it is (a
                // path made of it would take it in Windows' own code page).
                out += (fs::path(dir) / "").string() + check::describe(c) + "\n";
        }
    }
    // CSV output gets no summary, so it holds nothing but rows of the same columns.
    if (!options.csv) {
        const int dirs = static_cast<int>(options.dirs.size());
        out += "Итого: каталогов " + std::to_string(dirs) + ", проверку прошли " + std::to_string(passed) +
               "; файлов " + std::to_string(files_total);
        for (const auto& [verdict, n] : totals) out += std::string(", ") + check::verdict_text(verdict) + ": " + std::to_string(n);
        out += "\n";
    }
    std::cout << text()(out) << std::flush;
    if (!std::cout) {
        message("не удалось вывести отчёт на стандартный вывод");
        return 1;
    }
    // A directory with a reason was never added to passed, so a single one is enough for 1.
    return passed == static_cast<int>(options.dirs.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // A Windows console shows the messages' Windows-1251 for the run.
    const platform::ConsoleSession session;
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // Written directly, since message would build strings and might run out of memory again.
        std::fputs("tabulate-check: не хватило памяти\n", stderr);
        return 1;
    }
}
