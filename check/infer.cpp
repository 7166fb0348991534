// The answers of a run inferred from its tables. Each answer is the shortest decimal
// whose table, computed with the dialogues' own functions, prints as the file does at
// a spread of its lines: the start from F1's first value, the step from its last, the
// end from its length; tabulate1's second step from F2 (its resampling onto the first
// grid), the operation from f3, tabulate2's interpolation step from the log's last
// block. A few candidates of each are kept, for the answers after it to choose from.

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "check.h"
#include "combine.h"
#include "fit.h"
#include "format.h"
#include "grid.h"
#include "interpolation.h"
#include "read_number.h"
#include "table_layout.h"
#include "table_text.h"
#include "tabulate.h"

namespace check {

namespace {

// The values of a table file, as printed, its lines in order from point 0.
struct Printed {
    std::vector<std::string_view> values;  // in the file's bytes, or in `mended`
    std::deque<std::string> mended;        // the values of lines read with their layout mended
    std::vector<int> samples;              // the lines compared with a candidate's table
};

// The values of the file's table lines, or none where a line is not one of the layout
// or its points are not 0, 1, 2, ... A line as the dialogue writes it is read in place;
// one of another layout (blanks, CR) through table_lines' mending.
std::optional<Printed> printed(core::TableLayout layout, std::string_view bytes)
{
    Printed p;
    core::FormattedNumber index(0);
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        // A Windows run's line ends are CR LF: its lines are the dialogue's all the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view expected_index(index.text, index.size);
        const auto fields = core::table_line_fields(layout, line);
        // In place only where the value ends with the blank the dialogue writes after it.
        if (fields && fields->index == expected_index && !fields->value.empty() && fields->value.back() == ' ') {
            p.values.push_back(fields->value.substr(0, fields->value.size() - 1));
        } else {
            unsigned changes = 0;
            const std::vector<TableLine> mended = table_lines(line, changes);
            if (mended.empty()) continue;  // a blank line
            const auto point = point_of(layout, mended.front().text);
            if (!point || point->index != expected_index) return std::nullopt;
            p.values.push_back(p.mended.emplace_back(point->value));
        }
        index.next_index();
    }
    // Both ends and fifteen lines between.
    const int n = static_cast<int>(p.values.size());
    for (int k = 0; k <= 16 && n > 0; ++k) {
        const int i = static_cast<int>(static_cast<long long>(n - 1) * k / 16);
        if (p.samples.empty() || p.samples.back() != i) p.samples.push_back(i);
    }
    return p;
}

// Whether the table prints as the file. Strictly: at every line. Else at its sample
// lines but for one (a hand edit must not hide the run). The table must be as long as
// the file. The samples alone can miss a candidate's fault that shows on a few lines
// only (a second step's resampling near x = 0): a search takes a strict fit first.
template <class ValueAt>
bool prints_as(std::size_t size, const ValueAt& at, const Printed& p, bool strict)
{
    if (size != p.values.size()) return false;
    int wrong = 0;
    for (const int i : p.samples)
        if (core::format_number(at(i)) != p.values[static_cast<std::size_t>(i)]) ++wrong;
    if (!strict) return wrong == 0 || (wrong == 1 && p.samples.size() >= 5);
    if (wrong != 0) return false;
    char text[core::number_room];
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t length = static_cast<std::size_t>(core::format_number(text, at(static_cast<int>(i))) - text);
        if (std::string_view(text, length) != p.values[i]) return false;
    }
    return true;
}

bool prints_as(const std::vector<double>& table, const Printed& p, bool strict)
{
    return prints_as(table.size(), [&](int i) { return table[static_cast<std::size_t>(i)]; }, p, strict);
}

// Whether y on its grid of step h, resampled onto step h_new over [s, e], prints as the
// file: computed point by point, so that a candidate step is refused at the first sample
// or line it gets wrong rather than after its whole table.
bool resampling_prints_as(const std::vector<double>& y, double h, double s, double e, double h_new,
                          const Printed& p, bool strict)
{
    return prints_as(static_cast<std::size_t>(core::resampled_count(s, e, h_new)), [&](int i) { return core::resampled_at(y, h, s, h_new, i); }, p,
                     strict);
}

// The candidates a search finds with strict fits; where there are none, with lenient ones.
template <class Search>
auto strict_first(const Search& search)
{
    auto found = search(true);
    return found.empty() ? search(false) : found;
}

double value(std::string_view text)
{
    double v = NAN;
    core::read_number(text, v);
    return v;
}

// The decimals of `digits` significant digits in [lo, hi], nearest to near first, at most
// `most` of them; 0 first where the range holds it.
std::vector<double> decimals(double lo, double hi, double near, int digits, std::size_t most)
{
    std::vector<double> found;
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) return found;
    if (lo <= 0 && hi >= 0) {
        if (digits == 1) found.push_back(0);
        for (const double d : decimals(std::nextafter(0.0, 1.0), hi, std::max(near, 0.0), digits, most)) found.push_back(d);
        for (const double d : decimals(-lo, std::nextafter(0.0, 1.0), std::max(-near, 0.0), digits, most))
            if (d != 0) found.push_back(-d);
    } else if (hi < 0) {
        for (const double d : decimals(-hi, -lo, -near, digits, most)) found.push_back(-d);
        return found;
    } else {
        // Decade by decade, from the top, forty at most.
        const int top = static_cast<int>(std::floor(std::log10(hi)));
        const int bottom = std::max(static_cast<int>(std::floor(std::log10(lo))), top - 40);
        const double least = std::pow(10.0, digits - 1), greatest = std::pow(10.0, digits) - 1;
        for (int e = top; e >= bottom; --e) {
            const int unit = e - digits + 1;
            const double scale = std::pow(10.0, unit);
            double k_lo = std::max(least, std::ceil(lo / scale) - 1), k_hi = std::min(greatest, std::floor(hi / scale) + 1);
            if (k_lo > k_hi) continue;
            // Around near, where the decade holds more than wanted.
            if (k_hi - k_lo > static_cast<double>(most)) {
                const double k_near = std::round(near / scale);
                const double centre = k_near >= k_lo && k_near <= k_hi ? k_near : k_near > k_hi ? k_hi : k_lo;
                const double half = static_cast<double>(most / 2);
                k_lo = std::max(k_lo, centre - half);
                k_hi = std::min(k_hi, k_lo + 2 * half);
            }
            // As integers: past 2^53 a double's ++k is k.
            for (long long k = static_cast<long long>(k_lo); k <= static_cast<long long>(k_hi); ++k) {
                double d = 0;
                if (core::read_number(std::to_string(k) + "e" + std::to_string(unit), d) && d >= lo && d <= hi)
                    found.push_back(d);
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [&](double a, double b) { return std::fabs(a - near) < std::fabs(b - near); });
    if (found.size() > most) found.resize(most);
    return found;
}

// The shortest decimals in [lo, hi] that fit, nearest to near first among those of as
// many digits: up to `wanted` of them, from the fewest digits that give one and the next
// (a step's fit computes a whole table: one is looked for).
std::vector<double> shortest(double lo, double hi, double near, const std::function<bool(double)>& fits,
                             std::size_t wanted = 3)
{
    if (lo > hi) std::swap(lo, hi);
    std::vector<double> found;
    int first = 0;
    for (int digits = 1; digits <= 17 && (first == 0 || digits <= first + 1); ++digits) {
        for (const double d : decimals(lo, hi, near, digits, 64)) {
            if (std::find(found.begin(), found.end(), d) != found.end() || !fits(d)) continue;
            found.push_back(d);
            if (first == 0) first = digits;
            if (found.size() == wanted) return found;
        }
    }
    return found;
}

// A range around x, relatively wide as six printed digits leave it.
std::pair<double, double> around(double x, double relative)
{
    const double d = std::fabs(x) * relative + 1e-300;
    return {x - d, x + d};
}

int count(double start, double end, double step)
{
    const double amount = core::count_before_truncation(start, end, step);
    return core::count_fits(amount, core::max_points()) ? core::point_count(amount) : -1;
}

// The grid of F1: start, step and end with F1's length.
struct Interval {
    double start, step, end;
};

std::vector<Interval> intervals(const Printed& f1, bool strict)
{
    const int n = static_cast<int>(f1.values.size());
    std::vector<Interval> found;
    const double v0 = value(f1.values.front());
    const auto [s_lo, s_hi] = around(std::cbrt(v0), 4e-6);
    const auto starts = shortest(s_lo, s_hi, std::cbrt(v0), [&](double s) {
        return core::format_number(core::tabulate_cube(1, 1, s).front()) == f1.values.front();
    });
    for (const double start : starts) {
        std::vector<double> steps;
        if (n == 1) {
            steps = {1};
        } else {
            const double last = std::cbrt(value(f1.values.back()));
            const auto [l_lo, l_hi] = around(last, 4e-6);
            steps = shortest((l_lo - start) / (n - 1), (l_hi - start) / (n - 1), (last - start) / (n - 1),
                             [&](double step) {
                                 return step != 0 && count(start, start + (n - 1) * step, step) >= n - 1 &&
                                        prints_as(static_cast<std::size_t>(n),
                                                  [&](int i) { return core::cube_at(i, step, start); }, f1, strict);
                             },
                             1);
        }
        for (const double step : steps) {
            const double a = n == 1 ? start : start + (n - 1) * step, b = n == 1 ? start : start + n * step;
            const double near = a;
            for (const double end : shortest(a, b, near, [&](double e) { return count(start, e, step) == n; }))
                found.push_back({start, step, end});
        }
        if (!found.empty()) break;
    }
    return found;
}

// The second step of tabulate1: F2's x^2 on its grid, resampled onto the first; one
// that `agrees` with the other files too.
std::vector<double> second_steps(const Interval& g, const Printed& f2, bool strict,
                                 const std::function<bool(double)>& agrees)
{
    const int n = static_cast<int>(f2.values.size());
    const auto fits = [&](double step2) {
        const int m = count(g.start, g.end, step2);
        return m >= 0 && step2 >= g.step &&
               resampling_prints_as(core::tabulate_square(m, step2, g.start), step2, g.start, g.end, g.step, f2,
                                    strict) &&
               agrees(step2);
    };
    // A resampled x^2 lies above the parabola by (x - a)(b - x), at most h^2 / 4 on a
    // segment of length h: the largest excess tells the step roughly.
    const std::vector<double> square = core::tabulate_square(n, g.step, g.start);
    double excess = 0;
    for (int i = 0; i < n; ++i) excess = std::max(excess, value(f2.values[static_cast<std::size_t>(i)]) - square[static_cast<std::size_t>(i)]);
    const double estimate = std::max(std::fabs(g.step), 2 * std::sqrt(excess));
    const double sign = g.step < 0 ? -1 : 1;
    if (fits(g.step)) return {g.step};
    std::vector<double> found = shortest(sign * estimate * 0.9, sign * (estimate * 2.2), sign * estimate, fits, 1);
    if (found.empty())
        found = shortest(g.step, sign * (std::fabs(g.end - g.start) * 4 + std::fabs(g.step)), sign * estimate, fits, 1);
    return found;
}

std::optional<core::Operation> operation(const std::vector<double>& left, const std::vector<double>& right,
                                         const Printed& f3)
{
    for (const bool strict : {true, false})
        for (const core::Operation op : core::operations)
            if (prints_as(core::combine(op, left, right), f3, strict)) return op;
    return std::nullopt;
}

int menu_number(core::Operation op)
{
    return static_cast<int>(std::find(std::begin(core::operations), std::end(core::operations), op) -
                            std::begin(core::operations)) + 1;
}

std::optional<Printed> file(const FileViews& present, Program program, const char* name)
{
    const auto f = present.find(name);
    if (f == present.end()) return std::nullopt;
    if (name == std::string(core::log_file)) {
        unsigned changes = 0;
        const core::TableLayout layout = layout_of(program, name);
        const std::vector<TableLine> lines = table_lines(f->second, changes);
        if (lines.empty()) return printed(layout, "");
        return printed(layout, std::string_view(f->second).substr(lines[last_block(layout, lines)].at));
    }
    return printed(layout_of(program, name), f->second);
}

}  // namespace

Inference infer_answers_of_views(Program program, const FileViews& present)
{
    if (!present.count(core::f1_file)) return {std::nullopt, "ответы по файлам не найти: нет F1.txt"};
    const auto f1 = file(present, program, core::f1_file);
    if (!f1) return {std::nullopt, "ответы по файлам не найти: F1.txt не таблица программы " + std::string(program_name(program))};
    if (f1->values.empty()) return {std::nullopt, "ответы по файлам не найти: F1.txt пуст"};
    const std::vector<Interval> grids = strict_first([&](bool strict) { return intervals(*f1, strict); });
    if (grids.empty()) return {std::nullopt, "ответы по файлам не найти: нет начала, конца и шага, с которыми x^3 печатается как в F1.txt"};

    const auto f2 = file(present, program, core::f2_file);
    const auto f3 = file(present, program, core::f3_file);
    for (const char* name : {core::f2_file, core::f3_file, core::log_file})
        if (present.count(name) && !file(present, program, name))
            return {std::nullopt, "ответы по файлам не найти: " + std::string(name) + " не таблица программы " +
                                      program_name(program)};
    std::string failure;
    for (const Interval& g : grids) {
        std::vector<double> answers = {g.start, g.end, g.step};
        const int n = static_cast<int>(f1->values.size());
        const std::vector<double> cube = core::tabulate_cube(n, g.step, g.start);
        if (program == Program::tabulate1) {
            if (!f2) return {answers_text(answers), ""};
            // The operation: the one whose fit file is there, where one is; among
            // several (earlier runs'), or with none, the one whose table f3.txt is.
            std::vector<core::Operation> fitted;
            for (const core::Operation o : core::operations)
                if (present.count(core::fit_file(o))) fitted.push_back(o);
            const auto square_of = [&](double step2) {
                const int m = count(g.start, g.end, step2);
                return core::resample(core::tabulate_square(m, step2, g.start), step2, g.start, g.end, g.step);
            };
            // The operation, with F2's x^2 resampled onto F1's grid.
            const auto operation_of = [&](const std::vector<double>& square) {
                std::optional<core::Operation> op;
                if (f3) op = operation(cube, square, *f3);
                if (fitted.size() == 1 && op != fitted.front()) op = fitted.front();
                return op;
            };
            // A second step whose resampling prints as F2 can still differ from the
            // run's below the printed digits: the fit, computed from unprinted values,
            // tells them apart. A step whose fit file prints as the run's first.
            const auto fit_agrees = [&](double step2) {
                const std::vector<double> square = square_of(step2);
                const std::optional<core::Operation> op = operation_of(square);
                if (!op) return true;
                const auto fit = file(present, program, core::fit_file(*op));
                if (!fit) return true;
                const std::vector<double> combined = core::combine(*op, cube, square);
                return prints_as(core::line_table(core::fit_line(combined, g.step, g.start), n, g.step, g.start), *fit,
                                 true);
            };
            std::vector<double> steps = strict_first([&](bool strict) { return second_steps(g, *f2, strict, fit_agrees); });
            if (steps.empty())
                steps = strict_first([&](bool strict) {
                    return second_steps(g, *f2, strict, [](double) { return true; });
                });
            if (steps.empty()) {
                failure = "ответы по файлам не найти: второй шаг не найти по F2.txt";
                continue;
            }
            answers.push_back(steps.front());
            const std::optional<core::Operation> op = operation_of(square_of(steps.front()));
            if (!op && f3) {
                failure = "ответы по файлам не найти: f3.txt не сумма, не разность, не произведение и не частное "
                          "F1 и F2, и файла прямой МНК одной операции нет";
                continue;
            }
            if (op) answers.push_back(menu_number(*op));
            return {answers_text(answers), ""};
        }
        // tabulate2: F2 is x^2 on F1's grid. The operation is f3's, or, where that is
        // another run's, the one whose resampling the log's last block is.
        if (!f3) return {answers_text(answers), ""};
        const std::vector<double> square = core::tabulate_square(n, g.step, g.start);
        const auto log = file(present, program, core::log_file);
        const auto fit = file(present, program, core::fit2_file);
        std::vector<core::Operation> ops;
        if (const auto op = operation(cube, square, *f3)) ops.push_back(*op);
        if (!log || log->values.empty()) {
            if (ops.empty()) {
                failure = "ответы по файлам не найти: f3.txt не сумма, не разность, не произведение и не частное F1 и F2";
                continue;
            }
            answers.push_back(menu_number(ops.front()));
            return {answers_text(answers), ""};
        }
        for (const core::Operation o : core::operations)
            if (std::find(ops.begin(), ops.end(), o) == ops.end()) ops.push_back(o);
        const int m = static_cast<int>(log->values.size());
        const double length = g.end - g.start;
        // The interpolation step with the operation: strict fits of any operation first.
        for (const bool strict : {true, false}) {
            for (const core::Operation op : ops) {
                const std::vector<double> combined = core::combine(op, cube, square);
                const auto fits = [&](double step) {
                    if (step == 0 || count(g.start, g.end, step) != m) return false;
                    if (!resampling_prints_as(combined, g.step, g.start, g.end, step, *log, strict)) return false;
                    if (!fit) return true;
                    const std::vector<double> resampled = core::resample(combined, g.step, g.start, g.end, step);
                    return prints_as(core::line_table(core::fit_line(resampled, step, g.start), m, step, g.start), *fit,
                                     strict);
                };
                const std::vector<double> steps =
                    m == 1 ? shortest(length == 0 ? 1 : length * 1.0000001, length == 0 ? 10 : length * 10 + 1, length, fits, 1)
                           : shortest(length / m, length / (m - 1), length / (m - 1), fits, 1);
                if (steps.empty()) continue;
                answers.push_back(menu_number(op));
                answers.push_back(steps.front());
                return {answers_text(answers), ""};
            }
        }
        failure = "ответы по файлам не найти: шаг интерполяции не найти по interpol.txt";
    }
    return {std::nullopt, failure};
}

}  // namespace check
