// The checks on one run of a dialogue, compiled without the fuzzer's coverage so that
// the fuzzer steers by the programs' code alone (and runs faster).

#include "check_run.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "windows1251.h"

namespace {

using Values = std::vector<std::string_view>;

void check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

std::string cp(std::string_view utf8) { return edge::to_cp1251(utf8); }

// Line ends, printable ASCII but '?' (what the encoder gives for a character it lacks)
// and the Windows-1251 letters of the Russian alphabet.
bool encodable(std::string_view s)
{
    for (const unsigned char c : s)
        if (!(c == '\n' || (c >= 0x20 && c < 0x7F && c != '?') || c == 0xA8 || c == 0xB8 ||
              c >= 0xC0))
            return false;
    return true;
}

// Whether text is a number as the tables show it: %.6g with an exponent of at least
// three digits, inf, -inf or nan. A six-digit decimal lies far from every rounding
// boundary of its nearest double, so that read back and formatted by the C library it
// gives the same text.
bool well_formed(std::string_view text)
{
    if (text.empty() || text.size() > 20 || text == "-nan") return false;
    char buf[32];
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    char* end;
    const double v = std::strtod(buf, &end);
    if (end != buf + text.size()) return false;
    char ref[32];
    std::string expected(ref, std::snprintf(ref, sizeof ref, "%.6g", v));
    const std::size_t e = expected.find('e');
    if (e != std::string::npos && expected.size() - e == 4) expected.insert(e + 2, "0");
    return text == expected;
}

// Thrown where out ends just after a prompt.
struct StoppedAtPrompt {};

// A run's out, read from the front.
class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}

    bool done() const { return rest_.empty(); }

    bool take(std::string_view s)
    {
        if (rest_.substr(0, s.size()) != s) return false;
        rest_.remove_prefix(s.size());
        return true;
    }

    void expect(std::string_view s, const char* what) { check(take(s), what); }

    bool next_is(std::string_view s) const { return rest_.substr(0, s.size()) == s; }

    // A prompt, shown once and again for each answer refused: after a message on err,
    // or silently.
    void prompt(std::string_view p, bool warned = true)
    {
        expect(p, "the prompt");
        while (take(p)) ++(warned ? warned_repeats : silent_repeats);
        if (done()) throw StoppedAtPrompt{};
    }

    // A number in the tables' format.
    std::string_view number()
    {
        std::size_t n = 0;
        while (n < rest_.size() && std::string_view("0123456789.+-eainf").find(rest_[n]) !=
                                       std::string_view::npos)
            ++n;
        const std::string_view v = rest_.substr(0, n);
        check(well_formed(v), "a number in the tables' format");
        rest_.remove_prefix(n);
        return v;
    }

    // Lines "<head><i><middle><value><tail>" for i = 0, 1, ...; gives the values.
    Values table(std::string_view head, std::string_view middle, std::string_view tail)
    {
        Values values;
        char index[16];
        while (take(head)) {
            expect({index, static_cast<std::size_t>(
                               std::to_chars(index, index + sizeof index, values.size()).ptr -
                               index)},
                   "the next index");
            expect(middle, "a table line");
            values.push_back(number());
            expect(tail, "a table line's end");
        }
        return values;
    }

    int warned_repeats = 0;
    int silent_repeats = 0;

private:
    std::string_view rest_;
};

// The lines of a table as table() reads them.
std::string lines(const Values& values, std::string_view head, std::string_view middle,
                  std::string_view tail)
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i)
        s.append(head).append(std::to_string(i)).append(middle).append(values[i]).append(tail);
    return s;
}

// The files of the scratch directory, each taken once.
class Files {
public:
    Files()
    {
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            std::ifstream file(entry.path(), std::ios::binary);
            check(entry.is_regular_file() && file, "only files that can be read");
            std::ostringstream content;
            content << file.rdbuf();
            files_[entry.path().filename().string()] = content.str();
        }
    }

    // A file the dialogue writes, taken off the list.
    std::string take(const std::string& name)
    {
        const auto it = files_.find(name);
        check(it != files_.end(), "a file the dialogue writes");
        std::string content = std::move(it->second);
        files_.erase(it);
        return content;
    }

    bool has(const std::string& name) const { return files_.count(name) != 0; }
    bool empty() const { return files_.empty(); }

private:
    std::map<std::string, std::string> files_;
};

const std::string start_prompt = cp("Введите начало отрезка ");
const std::string end_prompt = cp("Введите конец отрезка ");
const std::string menu = cp(
    "Выберите, что вы хотите сделать с функциями: 1-найти сумму, 2-найти разность, "
    "3-найти произведение, 4-найти частное ");
const std::string error = cp("Ошибка ");
const std::string fit = cp("Апроксимация: ");

#if FUZZ_PROGRAM == 1

const std::string step1_prompt = cp("Введите шаг для первой функции ");
const std::string step2_prompt =
    cp("Введите шаг для второй функции(второй шаг должен быть больще чесм первый) ");
const std::string_view wide_x = "                  X=", wide_y = "                  Y=",
                       wide_end = " \n";

struct Operation {
    std::string_view middle;
    std::string caption;
    std::string file;
};
const Operation operations[] = {{" + (", cp("Сумма: \n "), "SUM.txt"},
                                {" - (", cp("Разность: \n "), "residual.txt"},
                                {" * (", cp("Произведение: \n "), "multiplication.txt"},
                                {" / (", cp("Частное: \n "), "division.txt"}};

// Every table is on the first grid: the square is resampled onto it, the operation and
// the fitted line are taken on it.
void read_dialogue(Reader& r, Files& files)
{
    r.prompt(start_prompt);
    r.prompt(end_prompt);
    r.prompt(step1_prompt);
    const Values f1 = r.table(wide_x, wide_y, wide_end);
    check(files.take("F1.txt") == lines(f1, wide_x, wide_y, wide_end), "F1.txt as shown");
    r.expect("\n \n", "the gap after the first table");
    // Refused, or smaller than the first step, which is asked for again silently.
    r.prompt(step2_prompt, false);
    const Values f2 = r.table(wide_x, wide_y, wide_end);
    check(f2.size() == f1.size(), "the square on the first grid");
    check(files.take("F2.txt") == lines(f2, wide_x, wide_y, wide_end), "F2.txt as shown");
    r.expect("\n \n", "the gap after the second table");
    r.prompt(menu);
    if (r.take(error)) {
        check(r.done(), "nothing after the error");
        return;
    }

    // The arithmetic point by point, "F1 op (F2) = result", then the results as a table.
    const Operation* op = nullptr;
    Values results;
    for (std::size_t i = 0; i < f1.size(); ++i) {
        r.expect(f1[i], "the first value of an operation");
        for (const Operation& o : operations)
            if (!op && r.next_is(o.middle)) op = &o;
        check(op != nullptr, "an operation");
        r.expect(op->middle, "the same operation");
        r.expect(f2[i], "the second value of an operation");
        r.expect(") = ", "the result of an operation");
        results.push_back(r.number());
        r.expect("\n", "an operation's line end");
    }
    for (const Operation& o : operations)
        if (!op && r.next_is(o.caption)) op = &o;
    check(op != nullptr, "the caption of an operation");
    r.expect(op->caption, "the caption of the operation");
    check(r.table(wide_x, wide_y, wide_end) == results, "the results as a table");
    check(files.take("f3.txt") == lines(results, wide_x, wide_y, wide_end), "f3.txt as shown");

    r.expect(fit, "the fit");
    r.number();
    r.expect("*x+(", "the equation");
    r.number();
    r.expect(")\n\n ", "the equation's end");
    check(r.done(), "nothing after the equation");

    const std::string fitted = files.take(op->file);
    Reader file(fitted);
    check(file.table(wide_x, wide_y, wide_end).size() == f1.size() && file.done(),
          "the fitted line's table on the first grid");
}

#elif FUZZ_PROGRAM == 2

const std::string step_prompt = cp("Введите шаг для функций ");
const std::string resampling_prompt = cp("Введите шаг для интерполяции");

// Console lines "y(i) = v", file lines "X=i        Y=v " and the log's "y(i) =v ".
const Values y_line = {"y(", ") = ", "\n"}, file_line = {"X=", "        Y=", " \n"};

Values y_table(Reader& r, std::string_view tail = "\n")
{
    return r.table(y_line[0], y_line[1], tail);
}

std::string file_lines(const Values& values)
{
    return lines(values, file_line[0], file_line[1], file_line[2]);
}

// The functions and their combination are on the grid of the step, the resampled
// table and the fitted line on the grid of the resampling step.
void read_dialogue(Reader& r, Files& files)
{
    r.prompt(start_prompt);
    r.prompt(end_prompt);
    r.prompt(step_prompt);
    r.expect("\n", "the line before the first table");
    const Values f1 = y_table(r);
    check(files.take("F1.txt") == file_lines(f1), "F1.txt as shown");
    r.expect("\n \ny=x^2 \n", "the caption of the second table");
    const Values f2 = y_table(r);
    check(f2.size() == f1.size(), "both functions on one grid");
    check(files.take("F2.txt") == file_lines(f2), "F2.txt as shown");
    r.expect("\n \n", "the gap after the second table");
    r.prompt(menu);
    r.expect("\n \n", "the gap after the menu");
    if (r.take(error)) {
        check(r.done(), "nothing after the error");
        return;
    }

    const Values combined = y_table(r);
    check(combined.size() == f1.size(), "the combination on the grid");
    check(files.take("f3.txt") == file_lines(combined), "f3.txt as shown");
    // The quotient's prompt ends with a blank.
    const std::string quotient_prompt = resampling_prompt + " ";
    r.prompt(r.next_is(quotient_prompt) ? quotient_prompt : resampling_prompt);
    r.expect(cp("Интерполяция: ") + "\n", "the resampling's caption");
    const Values resampled = y_table(r, "\n\n");
    if (resampled.empty())
        check(!files.has("interpol.txt"), "no log without points");
    else
        check(files.take("interpol.txt") == lines(resampled, "y(", ") =", " \n"),
              "interpol.txt as shown");

    r.expect(fit, "the fit");
    r.number();
    r.expect("*x", "the equation");
    // "+b" for b >= 0 (zero as 0) and nan, "b" for b < 0.
    const bool plus = r.take("+");
    const std::string_view b = r.number();
    check(plus ? b[0] != '-' : b[0] == '-' && b != "-0", "the intercept's sign");
    r.expect("\n", "the equation's end");
    const Values fitted = y_table(r);
    check(fitted.size() == resampled.size(), "the fitted line on the resampling's grid");
    check(files.take("aprocsimation.txt") == file_lines(fitted), "aprocsimation.txt as shown");
    check(r.done(), "nothing after the fitted line");
}

#endif

int line_count(std::string_view s)
{
    int n = 0;
    for (const char c : s) n += c == '\n';
    return n;
}

}  // namespace

void check_run(int status, const std::string& out, const std::string& err)
{
    check(status == 0 || status == 1, "status 0 or 1");
    check(encodable(out), "out encodable");
    check(encodable(err), "err encodable");
    check(err.empty() || err.back() == '\n', "messages on err end their lines");
    check(status == 0 || !err.empty(), "a status-1 run says why on err");

    Reader r(out);
    Files files;
    bool stopped = false;
    try {
        read_dialogue(r, files);
    } catch (const StoppedAtPrompt&) {
        stopped = true;
    }
    check(stopped == (status == 1), "a status-1 run stops at a prompt, a status-0 run does not");
    check(files.empty(), "no other file");
    const int messages = line_count(err) - status;  // less the end of input's
    check(messages >= r.warned_repeats && messages <= r.warned_repeats + r.silent_repeats,
          "a message for each prompt repeated after a refusal");
}
