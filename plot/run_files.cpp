#include "run_files.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <system_error>

#include "format.h"
#include "interpolation.h"
#include "least_squares.h"
#include "operation.h"
#include "panels.h"
#include "platform.h"
#include "tabulate.h"
#include "table_file.h"
#include "table_layout.h"

namespace fs = std::filesystem;

namespace plot {

namespace {

// The names of a directory's files.
class Directory {
public:
    explicit Directory(fs::path dir) : dir_(std::move(dir)) {}

    // What the path of a file puts before its name: "./", or nothing for "".
    std::string prefix() const { return dir_.empty() ? std::string() : (dir_ / "").string(); }
    // " в каталоге D" of the messages; nothing for the working directory given as "",
    // whose files are named alone.
    std::string where() const { return dir_.empty() ? std::string() : " в каталоге " + dir_.string(); }
    fs::path at(const std::string& name) const { return dir_ / name; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Whether the file is there; a name that cannot be looked up (a loop of symbolic
    // links, a directory that cannot be searched) is reported with the system's reason.
    bool has(const std::string& name) const
    {
        std::error_code ec;
        if (fs::exists(fs::status(dir_ / name, ec))) return true;
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw std::runtime_error(platform::with_user_reason("не удалось открыть " + path(name), ec.value()));
        return false;
    }

private:
    fs::path dir_;
};

// A table as it was read: reduced, and its layout.
struct Read {
    Series series;
    std::optional<core::TableLayout> layout;
    Drift drift;
};

std::optional<Program> program_of(const Read& t)
{
    if (!t.layout) return std::nullopt;
    return *t.layout == core::TableLayout::wide ? Program::first : Program::second;
}

// A table file being read, one value at a time.
struct Reading {
    Reading(const Directory& d, const std::string& name, std::size_t room)
        : name(name), lines(d.at(name), d.path(name)), reader(lines), points(room)
    {
    }
    // The file's bytes, read before.
    Reading(const Directory& d, const std::string& name, std::string_view bytes, std::size_t room)
        : name(name), lines(bytes, d.path(name)), reader(lines), points(room)
    {
    }
    std::string name;
    LineSource lines;
    TableReader reader;
    Reducer points;
    double value = 0;

    bool next()
    {
        if (!reader.next(value)) return false;
        points.add(value);
        return true;
    }
    Read done() { return Read{Series{points.take(), name}, reader.layout(), reader.drift()}; }
};

bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; }

// ---- Reading

// F1, F2 and f3, read side by side, a point of each at a time, so that the operation
// that made f3 is checked at every point, and the line of f3's values found, without
// keeping the tables.
// A table checked point by point against x³ or x² on the grid given, within what
// printing them with six digits allows: how many points miss, and the first.
struct GridCheck {
    std::uint64_t points = 0, misses = 0, first = 0;
    double written = 0, expected = 0;
    void add(std::uint64_t i, double v, double exact)
    {
        ++points;
        if (std::isfinite(exact) ? std::fabs(v - exact) <= 1e-5 * std::fabs(exact) : same(v, exact)) return;
        if (misses++ == 0) {
            first = i;
            written = v;
            expected = exact;
        }
    }
};

// f3's values stored for the check of the log's last block, up to so many points.
constexpr std::uint64_t stored_f3_points = std::uint64_t(1) << 21;

struct Tables {
    std::optional<Read> f1, f2, f3;
    OperationInference inference;  // over the points all three have
    ValuesLine f3_line;
    // On the grid given: F1 against x³, F2 against x² at every point and at the first.
    GridCheck f1_grid, f2_grid, f2_first;
    std::vector<double> f3_values;  // with an interpolation step, up to stored_f3_points
    bool f3_stored = false;
};

Tables read_tables(const Directory& d, std::size_t room, const std::optional<Grid>& grid, bool store_f3)
{
    const char* const names[] = {core::f1_file, core::f2_file, core::f3_file};
    std::unique_ptr<Reading> side[3];
    for (int k = 0; k < 3; ++k)
        if (d.has(names[k])) side[k] = std::make_unique<Reading>(d, names[k], room);
    Tables t;
    t.f3_stored = store_f3;
    for (std::uint64_t i = 0;; ++i) {
        bool got[3] = {false, false, false};
        for (int k = 0; k < 3; ++k) got[k] = side[k] && side[k]->next();
        if (!got[0] && !got[1] && !got[2]) break;
        if (got[0] && got[1] && got[2]) t.inference.add(side[0]->value, side[1]->value, side[2]->value);
        if (got[2]) t.f3_line.add(side[2]->value);
        if (grid && i <= INT_MAX) {
            const int at = static_cast<int>(i);
            if (got[0]) t.f1_grid.add(i, side[0]->value, core::cube_at(at, grid->step, grid->start));
            if (got[1]) t.f2_grid.add(i, side[1]->value, core::square_at(at, grid->step, grid->start));
            if (got[1] && i == 0) t.f2_first.add(i, side[1]->value, core::square_at(at, grid->step, grid->start));
        }
        if (got[2] && t.f3_stored) {
            t.f3_stored = i < stored_f3_points;
            if (t.f3_stored) t.f3_values.push_back(side[2]->value);
        }
    }
    if (!t.f3_stored) t.f3_values = std::vector<double>();
    std::optional<Read>* const into[] = {&t.f1, &t.f2, &t.f3};
    for (int k = 0; k < 3; ++k)
        if (side[k]) *into[k] = side[k]->done();
    return t;
}

// ---- The program

// The one that wrote F1.txt, which every run writes first; empty tables do not tell,
// the files only one program writes do.
Program choose_program(const Tables& t, bool has_fit, bool has_second)
{
    for (const std::optional<Read>* r : {&t.f1, &t.f2, &t.f3})
        if (*r)
            if (const std::optional<Program> p = program_of(**r)) return *p;
    return has_second && !has_fit ? Program::second : Program::first;
}

// ---- The checks

// Why a table fails a check: the remark on standard error (after the file's name and
// the line it names, if any), and `why` as the picture's note says it (LeftOut::why).
struct Failure {
    std::string remark, why;
    std::size_t line = 0;
};
using Verdict = std::optional<Failure>;

// "WHAT WHERE: он от другого запуска, не показан", noted on the picture as `why`, else as WHAT.
Verdict of_another_run(const std::string& what, const std::string& where = "", const std::string& why = "")
{
    return Failure{what + where + ": он от другого запуска, не показан", why.empty() ? what : why};
}

Verdict layout(const Read& t, Program program)
{
    const std::optional<Program> by = program_of(t);
    if (by && *by != program) return Failure{"таблица другой программы, не показана", "таблица другой программы"};
    return std::nullopt;
}

// As long as the table `of` (a series drawn, or none to check against).
Verdict length(const Read& t, const Series* of)
{
    if (!of || t.series.count == of->count) return std::nullopt;
    return of_another_run("длина " + std::to_string(t.series.count) + ", у " + of->file + " " +
                          std::to_string(of->count));
}

// Checked against a table that is there but left out: of no run that can be told.
Verdict against(const std::string& name, bool there, bool drawn)
{
    if (!there || drawn) return std::nullopt;
    return Failure{"сверить не с чем (" + name + " не показан), не показан", "не сверить без " + name};
}

Verdict operation(const OperationInference& inference)
{
    if (inference.any()) return std::nullopt;
    // One operation that fits all but a few points: a table changed there.
    const std::uint64_t misses = inference.fewest_misses();
    if (2 * misses <= inference.count())
        return Failure{"не F1 ∘ F2 в точке " + std::to_string(*inference.no_fit_at()) +
                           (misses > 1 ? " (всего точек: " + std::to_string(misses) + ")" : "") +
                           ": отличается, F1.txt, F2.txt или f3.txt изменён, не показан",
                       "отличается: точка " + std::to_string(*inference.no_fit_at())};
    return of_another_run("не F1 ∘ F2 ни при одной операции",
                          " (в точке " + std::to_string(*inference.no_fit_at()) + " не подходит уже ни одна)",
                          "не даёт ни одно действие");
}

// values: what the line was fitted to, and the file they are in, for the note. A fitted
// table of nan only, where it is the only one that can be this run's, is the dialogues'
// own line where their sums lose every digit (x the same to some thirteen digits at
// every point): it draws nothing, and is not another run's.
Verdict fitted(const FitCheck& check, const Series& fit, bool only, const std::string& values,
               const std::string& file)
{
    if (check.fits()) return std::nullopt;
    if (only && fit.count > 0 && fit.non_finite == fit.count) return std::nullopt;
    const std::string at = " (точка " + std::to_string(*check.first_miss()) + ")";
    if (!check.straight()) return of_another_run("точки не на одной прямой", at);
    return of_another_run("не прямая МНК значений " + values, at, "не прямая МНК по " + file);
}

// Puts a table that passes its checks into the run, and notes one that does not.
class Checker {
public:
    Checker(const Directory& d, Run& run) : d_(d), run_(run) {}

    std::optional<Series> take(Read& t, const Verdict& v, bool resampled = false)
    {
        if (v) {
            leave_out(t.series.file, *v, resampled);
            return std::nullopt;
        }
        return std::move(t.series);
    }
    void leave_out(const std::string& name, const Failure& f, bool resampled)
    {
        run_.remarks.push_back(d_.path(name) + (f.line ? ":" + std::to_string(f.line) : "") + ": " + f.remark);
        run_.left_out.push_back({name, f.why, resampled});
    }
    void remark(const std::string& r) { run_.remarks.push_back(r); }
    // Said once per file: its numbers are read all the same.
    void drift(const std::string& name, const Drift& d)
    {
        if (d.count == 0) return;
        remark(d_.path(name) + ":" + std::to_string(d.line) + ": " + d.what +
               (d.count > 1 ? " (и ещё строк: " + std::to_string(d.count - 1) + ")" : "") +
               ": разметка не та, что пишет программа, числа прочитаны");
    }

private:
    const Directory& d_;
    Run& run_;
};

// F1, F2 and f3 into the run.
// A table that misses the function on the grid at some points: at a few of them it was
// changed there, at most of them it is of another grid (`other`).
Verdict on_grid(const GridCheck& g, const char* function, const std::string& other)
{
    if (g.misses == 0) return std::nullopt;
    const std::string at = "точка " + std::to_string(g.first);
    const std::string what = at + ": записано " + core::format_number(g.written) + ", " + function + " = " +
                             core::format_number(g.expected);
    if (2 * g.misses > g.points) return of_another_run(what + " (" + other + ")", "", "другая сетка");
    return Failure{what + (g.misses > 1 ? " (всего точек: " + std::to_string(g.misses) + ")" : "") +
                       ": отличается, не показан",
                   "отличается: " + at};
}

// F1 on the grid given: most of its points off x³ there say that the grid is not the
// run's, and the picture's x are the point numbers.
void check_grid(Run& run, const Tables& t, Checker& check)
{
    if (!run.grid || !t.f1) return;
    const GridCheck& g = t.f1_grid;
    if (g.misses == 0 || 2 * g.misses <= g.points) return;
    check.remark("--start " + core::format_number(run.grid->start) + " --step " +
                 core::format_number(run.grid->step) + ": F1.txt не x³ на этой сетке (точка " +
                 std::to_string(g.first) + ": записано " + core::format_number(g.written) + ", x³ = " +
                 core::format_number(g.expected) + "), по оси x номера точек");
    run.grid.reset();
    run.interpolation.reset();
}

void take_tables(Run& run, Tables& t, Checker& check)
{
    for (const std::optional<Read>* r : {&t.f1, &t.f2, &t.f3})
        if (*r) check.drift((*r)->series.file, (*r)->drift);
    check_grid(run, t, check);
    if (t.f1) {
        Verdict v = layout(*t.f1, run.program);
        if (!v && run.grid) v = on_grid(t.f1_grid, "x³", "другая сетка");
        run.f1 = check.take(*t.f1, v);
    }
    const Series* f1 = run.f1 ? &*run.f1 : nullptr;
    if (t.f2) {
        Verdict v = layout(*t.f2, run.program);
        if (!v) v = length(*t.f2, f1);
        // The first program's F2 is x² resampled from a grid of its own: x² at its first point.
        if (!v && run.grid)
            v = on_grid(run.program == Program::second ? t.f2_grid : t.f2_first, "x²", "другая сетка");
        run.f2 = check.take(*t.f2, v);
    }
    if (t.f3) {
        Verdict v = layout(*t.f3, run.program);
        if (!v) v = length(*t.f3, f1);
        if (!v) v = against(core::f2_file, t.f2.has_value(), run.f2.has_value());
        if (!v && run.f1 && run.f2) v = operation(t.inference);
        run.f3 = check.take(*t.f3, v);
    }
}

// ---- The first program: its fitted line, of f3, in a file named after the operation

struct FitFile {
    core::Operation op;
    Read read;
    Verdict verdict;
};

// Each fit file there, read and checked: its layout, its length, and that it is the
// least-squares line of f3.
std::vector<FitFile> read_fit_files(const Run& run, const Directory& d, const Tables& t, std::size_t room,
                                    Checker& check)
{
    const Series* as_long_as = run.f1 ? &*run.f1 : run.f3 ? &*run.f3 : nullptr;
    std::vector<FitFile> files;
    for (core::Operation op : core::operations) {
        const std::string name = core::fit_file(op);
        if (!d.has(name)) continue;
        Reading r(d, name, room);
        FitCheck line(t.f3_line);
        // One of the four files, maybe an earlier run's: a damaged one is left out, and
        // the others drawn.
        std::optional<BadLine> damaged;
        try {
            while (r.next())
                if (run.f3) line.add(r.value);
        } catch (const BadLine& e) {
            damaged = e;
        }
        FitFile f{op, r.done(), std::nullopt};
        if (damaged) {
            f.verdict = Failure{damaged->expected() + ", не показан", "файл повреждён", damaged->line()};
            files.push_back(std::move(f));
            continue;
        }
        check.drift(name, f.read.drift);
        f.verdict = layout(f.read, run.program);
        if (!f.verdict) f.verdict = length(f.read, as_long_as);
        if (!f.verdict) f.verdict = against(core::f3_file, t.f3.has_value(), run.f3.has_value());
        if (!f.verdict && run.f3) f.verdict = fitted(line, f.read.series, op == t.inference.result(), core::f3_file, core::f3_file);
        files.push_back(std::move(f));
    }
    return files;
}

void assemble_first(Run& run, const Directory& d, Tables& t, std::size_t room, Checker& check)
{
    const std::optional<core::Operation> inferred = run.f3 ? t.inference.result() : std::nullopt;
    run.operation = inferred;
    std::vector<FitFile> files = read_fit_files(run, d, t, room, check);
    if (files.empty()) {
        check.remark("нет ни одного из файлов SUM.txt, residual.txt, multiplication.txt, division.txt" + d.where());
        return;
    }
    // Of the files that pass, that of the operation f3 was made by; several fit the
    // same f3 only where several operations give it.
    FitFile* chosen = nullptr;
    int passing = 0;
    for (FitFile& f : files) {
        if (f.verdict) continue;
        ++passing;
        const bool better = !chosen || (run.f3 && f.op == inferred) ||
                            (run.f3 && !t.inference.fits(chosen->op) && t.inference.fits(f.op));
        if (better) chosen = &f;
    }
    if (passing > 1 && !run.f3) chosen = nullptr;  // nothing tells which is this run's
    for (FitFile& f : files) {
        if (!f.verdict && &f != chosen)
            f.verdict = chosen ? Failure{"тоже прямая МНК значений f3.txt, показан " + chosen->read.series.file,
                                         "показан " + chosen->read.series.file}
                               : Failure{"без f3.txt не различить файлы прямой МНК, не показан",
                                         "без f3.txt не различить"};
        std::optional<Series> s = check.take(f.read, f.verdict);
        if (s) {
            run.fit = std::move(s);
            if (run.f3) run.fit_line = FitCheck::Line(t.f3_line);
            if (!inferred && (!run.f3 || t.inference.fits(f.op))) run.operation = f.op;
        }
    }
}

// ---- The second program: the log's last block, and the fitted line of it

// The remark on the damaged lines of the log skipped before its last block.
void skipped(const LogBlock& block, const std::string& log, Checker& check)
{
    if (block.skipped_count > 0) {
        std::string numbers;
        for (std::size_t n : block.skipped) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
        if (block.skipped_count > block.skipped.size())
            numbers += " и ещё " + std::to_string(block.skipped_count - block.skipped.size());
        check.remark(log + ": повреждённые строки до последнего блока пропущены: " + numbers);
    }
}

// The log's last block, with a remark on the damaged lines skipped before it.
LogBlock read_last_block(const Directory& d, std::size_t room, Checker& check)
{
    const std::string log = d.path(core::log_file);
    LineSource lines(d.at(core::log_file), log);
    LogBlock block = read_log(lines, room);
    check.drift(core::log_file, block.drift);
    skipped(block, log, check);
    return block;
}

// The log keeps every run's points; its last block is this run's only when it is whole
// and starts at f3's first value (and, checked with the fitted table, is as long as it).
Verdict block_check(const LogBlock& block, const Run& run, const Tables& t)
{
    if (block.damaged_line)
        return Failure{"последний блок повреждён (строка оборвана или не по порядку), он не показан",
                       "последний блок повреждён", block.damaged_line};
    if (Verdict v = against(core::f3_file, t.f3.has_value(), run.f3.has_value())) return v;
    if (!run.f3 || !block.line.first()) return std::nullopt;
    // Resampling keeps the first point where it is: on f3's first node (nan for an empty f3).
    const double f3_first = t.f3_line.first().value_or(NAN), first = *block.line.first();
    if (same(first, f3_first)) return std::nullopt;
    return of_another_run("последний блок начинается с " + core::format_number(first) + ", а f3.txt с " +
                              core::format_number(f3_first),
                          "", "начало не то, что у f3.txt");
}

// With the grids given: the block ends where F1's interval does (some ending gives both
// their point counts), and it is f3's printed values resampled at the interpolation
// step, within what their printing allows (six digits of the nodes around each point).
Verdict resampling(const LogBlock& block, const Run& run, const Tables& t)
{
    if (!run.grid || !run.interpolation || !run.f3) return std::nullopt;
    const std::uint64_t n1 = run.f3->count, n2 = block.points.count;
    if (n1 == 0 || n2 == 0) return std::nullopt;
    const Grid& g = *run.grid;
    const Grid& r = *run.interpolation;
    const double x1 = abscissa(g, n1 - 1), x2 = abscissa(r, n2 - 1);
    const double low = std::max(std::min(x1, x1 + g.step), std::min(x2, x2 + r.step));
    const double high = std::min(std::max(x1, x1 + g.step), std::max(x2, x2 + r.step));
    if (!(low <= high + 1e-9 * (std::fabs(g.step) + std::fabs(r.step))))
        return Failure{"последняя точка при x = " + core::format_number(x2) + ", а отрезок по F1.txt кончается при x = " +
                           core::format_number(x1) + ": блок от другого запуска или шаг интерполяции не тот, не показан",
                       "кончается не там, где F1.txt"};
    if (!t.f3_stored || t.f3_values.size() != n1 || n2 > stored_f3_points) return std::nullopt;
    const std::vector<double> expected =
        core::resample(t.f3_values, g.step, g.start, x2 + r.step / 2, r.step);
    if (expected.size() != n2) return std::nullopt;
    std::uint64_t misses = 0, first = 0;
    double written = 0;
    const std::vector<std::uint64_t>& index = block.points.index;
    for (std::size_t k = 0; k < index.size(); ++k) {
        const double v = block.points.values[k], e = expected[index[k]];
        const double q = std::floor((abscissa(r, index[k]) - g.start) / g.step);
        const std::size_t i0 = q <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(q), n1 - 1);
        const std::size_t i1 = std::min<std::size_t>(i0 + 1, n1 - 1);
        const double nodes = std::max(std::fabs(t.f3_values[i0]), std::fabs(t.f3_values[i1]));
        const bool ok = std::isfinite(e) ? std::fabs(v - e) <= 1e-5 * (std::fabs(v) + std::fabs(e) + nodes)
                                         : same(v, e);
        if (!ok && misses++ == 0) {
            first = index[k];
            written = v;
        }
    }
    if (misses == 0) return std::nullopt;
    const std::string at = "точка " + std::to_string(first);
    const std::string what =
        at + ": записано " + core::format_number(written) + ", по f3.txt " + core::format_number(expected[first]);
    if (2 * misses > index.size())
        return of_another_run("не интерполяция f3.txt с шагом " + core::format_number(r.step), " (" + what + ")",
                              "не интерполяция f3.txt");
    return Failure{what + ": отличается, не показан", "отличается: " + at};
}

void assemble_second(Run& run, const Directory& d, Tables& t, std::size_t room, Checker& check)
{
    run.operation = run.f3 ? t.inference.result() : std::nullopt;
    const bool has_fit = d.has(core::fit2_file);
    const bool has_log = d.has(core::log_file);
    if (!has_fit) check.remark("нет файла " + d.path(core::fit2_file));
    if (!has_log) check.remark("нет файла " + d.path(core::log_file));
    std::optional<LogBlock> block;
    Verdict block_verdict;
    if (has_log) {
        block = read_last_block(d, room, check);
        block_verdict = block_check(*block, run, t);
        if (!block_verdict) block_verdict = resampling(*block, run, t);
    }
    // The fitted table, of the block's values where the block is this run's. A block of
    // another length than it is the one left out: a run with no resampled point adds no
    // block and leaves an empty fitted table.
    if (has_fit) {
        const bool checked = block && !block_verdict;
        Reading r(d, core::fit2_file, room);
        FitCheck line(checked ? block->line : ValuesLine());
        while (r.next())
            if (checked) line.add(r.value);
        Read fit = r.done();
        check.drift(core::fit2_file, fit.drift);
        const std::uint64_t n = fit.series.count, in_block = checked ? block->points.count : 0;
        Verdict v = layout(fit, run.program);
        if (!v && block && block_verdict)
            v = Failure{"сверить не с чем (последний блок interpol.txt не показан), не показан",
                        "не сверить без interpol.txt"};
        if (!v && checked && n == in_block) v = fitted(line, fit.series, true, "последнего блока interpol.txt", core::log_file);
        if (!v && checked && n != in_block)
            block_verdict = Failure{"последний блок (" + std::to_string(in_block) +
                                        " точек) не той же длины, что aprocsimation.txt (" + std::to_string(n) +
                                        "): он от другого запуска, не показан",
                                    "длина последнего блока " + std::to_string(in_block) + ", у aprocsimation.txt " +
                                        std::to_string(n)};
        run.fit = check.take(fit, v, true);
        if (run.fit && checked) run.fit_line = FitCheck::Line(block->line);
    }
    if (!block) return;
    if (block_verdict)
        check.leave_out(core::log_file, *block_verdict, true);
    else if (!has_fit)
        check.remark(d.path(core::log_file) +
                     ": без aprocsimation.txt не видно, от какого запуска последний блок, не показан");
    else
        run.resampled = Series{std::move(block->points), core::log_file};
}

// ---- A run checked by recomputing it

bool of_the_run(check::Verdict v)
{
    return v == check::Verdict::same || v == check::Verdict::layout || v == check::Verdict::last_digit;
}

// A table whose numbers the check found the run's: the file's bytes, or the recomputed
// ones where this reader does not take the file's (a last line with neither its blank
// nor its line end, which the check found whole).
Series read_checked(const Directory& d, const std::string& name, std::string_view bytes,
                    std::string_view recomputed, std::size_t room, Checker& check, ValuesLine& values)
{
    const auto read = [&](std::string_view b) {
        values = ValuesLine();
        if (name == core::log_file) {
            LineSource lines(b, d.path(name));
            LogBlock block = read_log(lines, room);
            if (b.data() == bytes.data()) skipped(block, d.path(name), check);
            values = block.line;
            return Series{std::move(block.points), name};
        }
        Reading r(d, name, b, room);
        while (r.next()) values.add(r.value);
        return r.done().series;
    };
    try {
        return read(bytes);
    } catch (const BadLine&) {
        return read(recomputed);
    }
}

// Why a table is left out, as the picture's note says it.
std::string checked_why(const check::FileCheck& c)
{
    if (c.verdict == check::Verdict::differs) return "отличается: строка " + std::to_string(c.line);
    return check::verdict_text(c.verdict);
}

// The run the answers give: its program, its grids, its operation (the menu's choice).
Run answered_run(const check::Report& report)
{
    Run run;
    run.recomputed = true;
    run.program = report.program == check::Program::tabulate1 ? Program::first : Program::second;
    // The answers: start, end, step, then tabulate1's second step and menu choice,
    // tabulate2's menu choice and interpolation step.
    const std::vector<double>& a = report.run.answers;
    if (a.size() >= 3) run.grid = Grid{a[0], a[2]};
    if (run.program == Program::second && a.size() >= 5) run.interpolation = Grid{a[0], a[4]};
    const std::size_t menu = run.program == Program::first ? 4 : 3;
    for (int choice = 1; choice <= 4; ++choice)
        if (a.size() > menu && a[menu] == choice) run.operation = core::operations[choice - 1];
    return run;
}

// The series of the file `name` into its place in the run.
void place(Run& run, const std::string& name, Series s)
{
    if (name == core::f1_file)
        run.f1 = std::move(s);
    else if (name == core::f2_file)
        run.f2 = std::move(s);
    else if (name == core::f3_file)
        run.f3 = std::move(s);
    else if (name == core::log_file)
        run.resampled = std::move(s);
    else
        run.fit = std::move(s);
}

}  // namespace

bool read_table_files(const fs::path& dir, check::Files& files, std::uint64_t limit)
{
    const Directory d(dir);
    std::vector<std::string> there;
    std::uint64_t total = 0;
    for (const std::string& name : check::table_files()) {
        if (!d.has(name)) continue;
        there.push_back(name);
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(d.at(name), ec);
        if (!ec) total += size;  // what is not a regular file is refused as it is read
    }
    if (total > limit) return false;
    for (const std::string& name : there) files[name] = read_whole_file(d.at(name), d.path(name));
    return true;
}

Run checked_run(const fs::path& dir, const check::Files& present, const check::Report& report, std::size_t room)
{
    const Directory d(dir);
    Run run = answered_run(report);
    Checker check(d, run);
    std::optional<ValuesLine> fitted_values;
    for (const check::FileCheck& c : report.files) {
        if (c.verdict == check::Verdict::missing) {
            check.remark("нет файла " + d.path(c.name));
            continue;
        }
        if (!of_the_run(c.verdict)) {
            const bool not_of_run = c.verdict == check::Verdict::not_of_run;
            run.differs = run.differs || !not_of_run;
            check.remark(d.prefix() + check::describe(c) + (not_of_run ? "" : ", не показан"));
            const bool resampled = c.name == core::fit2_file || c.name == core::log_file;
            run.left_out.push_back({c.name, checked_why(c), resampled && run.program == Program::second});
            continue;
        }
        if (c.verdict != check::Verdict::same) check.remark(d.prefix() + check::describe(c));
        const auto recomputed = report.run.files.find(c.name);
        ValuesLine values;
        place(run, c.name,
              read_checked(d, c.name, present.at(c.name),
                           recomputed == report.run.files.end() ? std::string_view() : recomputed->second, room,
                           check, values));
        // The values the fitted line is of: f3's (the first program), the log's last block's.
        if (c.name == (run.program == Program::first ? core::f3_file : core::log_file)) fitted_values = values;
    }
    // The line of the printed values the fit is of, for the fitted line's equation.
    if (run.fit && fitted_values) run.fit_line = FitCheck::Line(*fitted_values);
    if (run.fit) run.equation = report.run.equation;
    return run;
}

RunByAnswers run_by_answers(const fs::path& dir, const check::Files& present,
                            std::optional<check::Program> program, const std::optional<std::string>& answers)
{
    if (!program) program = check::program_of(present);
    RunByAnswers c;
    if (!program)
        c.report.failure = "по файлам не понять, какая программа их записала";
    else if (answers)
        c.report = check::check_files(*program, *answers, present);
    else
        c.report = check::check_files(program, present);
    if (c.report.failure.empty()) c.run = checked_run(dir, present, c.report);
    return c;
}

// An empty dir is the working directory, and the messages name its files alone (the
// page's files, as the user sees them).
Run read_run(const fs::path& dir, std::size_t room) { return read_run(dir, std::nullopt, std::nullopt, room); }

Run read_run(const fs::path& dir, const std::optional<Grid>& grid, const std::optional<Grid>& interpolation,
             std::size_t room)
{
    Directory d(dir);
    bool has_fit = false;
    for (core::Operation op : core::operations) has_fit = has_fit || d.has(core::fit_file(op));
    const bool has_second = d.has(core::log_file) || d.has(core::fit2_file);
    if (!has_fit && !has_second && !d.has(core::f1_file) && !d.has(core::f2_file) && !d.has(core::f3_file))
        throw NoTables((dir.empty() ? std::string() : "в каталоге " + dir.string() + " ") +
                       "нет файлов таблиц (F1.txt, F2.txt, f3.txt, SUM.txt, residual.txt, "
                       "multiplication.txt, division.txt, interpol.txt, aprocsimation.txt)");

    Run run;
    run.grid = grid;
    run.interpolation = interpolation;
    for (const char* name : {core::f1_file, core::f2_file, core::f3_file})
        if (!d.has(name)) run.remarks.push_back("нет файла " + d.path(name));
    Tables t = read_tables(d, room, grid, interpolation && grid && has_second);
    run.program = choose_program(t, has_fit, has_second);
    Checker check(d, run);
    take_tables(run, t, check);
    if (run.program == Program::first)
        assemble_first(run, d, t, room, check);
    else
        assemble_second(run, d, t, room, check);
    return run;
}

}  // namespace plot
