#pragma once
// The check of a run by recomputing it: the dialogues are deterministic, so the answers
// typed decide every byte of every file. A run is recomputed with the dialogue's own
// code on a console whose files are kept in memory, and each table file present is
// compared with what the dialogue writes for those answers. Without answers, they are
// inferred from the tables where the tables allow it.
//
// No I/O: the files are handed in and out as bytes (the page has them in memory; the
// program tabulate-check reads them from a directory). Texts are UTF-8.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// The programs, in the order of core::programs().
enum class Program { tabulate1, tabulate2 };

// Its name there: "tabulate1" or "tabulate2".
const char* program_name(Program program);

// A run's files: name -> bytes.
using Files = std::map<std::string, std::string>;
// The same lent: name -> bytes the caller keeps for as long as a call uses them (a file
// mapped into memory).
using FileViews = std::map<std::string, std::string_view>;
FileViews views_of(const Files& files);

// The names of every table file either program writes, in the order a report lists them
// (core::programs, the first program's first).
const std::vector<std::string>& table_files();

// The grid of a table: x_i = core::abscissa(i, step, start), i < count.
struct Grid {
    double start = 0;
    double step = 0;
    int count = 0;
    double x(int i) const;
};

// What the dialogue does with the answers.
struct Run {
    Program program = Program::tabulate1;
    // The answer the dialogue took to each of its questions, in the order asked (a
    // number refused and asked again counts once, as the one taken): tabulate1 start,
    // end, step, second step, operation; tabulate2 start, end, step, operation,
    // interpolation step. Fewer where the answers end early.
    std::vector<double> answers;
    int status = 0;     // the program's exit status
    Files files;        // every file the dialogue writes, interpol.txt with this run's block only
    std::map<std::string, Grid> grids;  // the grid of each table in files
    // The dialogue's line of the fitted equation as it printed it, in UTF-8
    // ("Апроксимация: 2*x+(-0.5)"); empty where it printed none.
    std::string equation;
};

// Runs the dialogue on the answers, as typed (numbers separated by blanks or line ends;
// text that is not a number is refused as the program refuses it).
Run recompute(Program program, std::string_view answers);

// The shortest text that reads back as v: 0.1, 1e-08, 1000000.0000001.
std::string number_text(double v);
// The answers of a run so, separated by blanks: "0 1 0.1 0.2 1".
std::string answers_text(const std::vector<double>& answers);

// The verdict on one table file.
enum class Verdict {
    same,          // совпадает: the same bytes
    layout,        // те же числа, другая разметка: blanks, CR LF, blank lines, last line end
    last_digit,    // до единицы последнего знака: numbers one unit of the last digit apart
    differs,       // отличается: a number or a line differs
    other_run,     // от другого запуска: another length, or every number another
    missing,       // нет файла: the run writes it, the directory lacks it
    not_of_run,    // не из этого запуска: present, but the run does not write it (not checked)
};

struct FileCheck {
    std::string name;
    Verdict verdict = Verdict::same;
    // differs, other_run: the first line that differs (from 1), what the file holds there
    // and what the answers give (the number, or the whole line where it is not a
    // number's difference; empty past an end).
    int line = 0;
    std::string written;
    std::string expected;
    int lines_written = 0;   // the file's table lines
    int lines_expected = 0;  // and the run's
    int last_digit_lines = 0;  // lines one unit of the last digit apart
    int differing_lines = 0;   // lines that differ otherwise
    unsigned layout_changes = 0;  // what the layout differs in, for describe
};

struct Report {
    Program program = Program::tabulate1;
    // The answers used, as text, and whether they were inferred from the files.
    std::string answers;
    bool inferred = false;
    // Empty when the files were checked; else why they could not be (no answers given
    // and none inferred): the message to show, the caller's content checks then apply.
    std::string failure;
    // The run of the answers; its files are those that differ from the files present
    // (a file that is the same, byte for byte, is not kept twice: its bytes are the
    // file's).
    Run run;
    std::vector<FileCheck> files;  // one per table file present or written by the run
};

// Which program wrote the files: tabulate2 writes aprocsimation.txt and interpol.txt
// and its F1.txt in the narrow layout, tabulate1 a fit file named after the operation
// and its F1.txt in the wide one. None when the files do not tell.
std::optional<Program> program_of(const Files& present);
std::optional<Program> program_of_views(const FileViews& present);

// The answers inferred from the files: start, step and point count from F1.txt (the
// shortest decimals whose recomputed table prints the same), tabulate1's second step
// from F2.txt, the operation from f3.txt, tabulate2's interpolation step from the log's
// last block. failure says what could not be inferred.
struct Inference {
    std::optional<std::string> answers;
    std::string failure;
};
Inference infer_answers_of_views(Program program, const FileViews& present);

// Checks the files present against the run of the answers.
Report check_files(Program program, std::string_view answers, const Files& present);
// The same with the answers inferred from the files; and the program too, when not given.
Report check_files(std::optional<Program> program, const Files& present);
// The same, the files lent.
Report check_file_views(Program program, std::string_view answers, const FileViews& present);
Report check_file_views(std::optional<Program> program, const FileViews& present);

// Whether every table the run writes is there and its numbers match, to one unit of
// the last printed digit; with exact, byte for byte.
bool passes(const Report& report, bool exact);

// The verdict's words: "совпадает", "те же числа, другая разметка", ...
const char* verdict_text(Verdict verdict);
// One file's verdict as a sentence: "F1.txt: совпадает",
// "F1.txt, строка 4: записано 0.037, по ответам 0.027", ...
std::string describe(const FileCheck& file);
// The answers' line: "ответы: 0 1 0.1 0.2 1" or "ответы по файлам: 0 1 0.1 0.2 1".
std::string describe_answers(const Report& report);

}  // namespace check
