/*
 * Runs a question-and-answer dialogue over three streams: prompts go to out, numbers come from in
 * and complaints go to err, each text passing through its stream's encoder. Input that ends early
 * is thrown as EndOfInput through the dialogue up to run_dialogue, which turns it into exit status
 * 1. Names of files that failed gather in the console and decide the status of a dialogue that
 * finishes.
 */
#include "functya/console.h"

#include <iostream>
#include <istream>
#include <limits>
#include <new>
#include <ostream>

#include "functya/grid.h"
#include "functya/pause.h"
#include "functya/platform.h"
#include "functya/text.h"

Console::Console(std::istream& in, std::ostream& out, std::ostream& err, int max_count)
    : in(in), out(out), err(err), out_text(core::to_cp1251), err_text(core::to_cp1251),
      max_count(max_count)
{
}

void Console::say(std::string_view text) { out << out_text(text); }

void Console::warn(std::string_view text) { err << err_text(text) << '\n' << std::flush; }

template <class T>
T Console::read(std::string_view prompt)
{
    for (;;) {
        say(prompt);
        T value;
        if (in >> value) return value;
        // A last number without a line end still counts: its extraction succeeds, so eof is tested
        // only after a failure.
        if (in.eof()) throw EndOfInput{};
        // ignore extracts nothing while the fail bit is set, so the state is cleared first.
        in.clear();
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        warn("Не удалось прочитать число. Введите число, например 0.25");
    }
}

double Console::read_double(std::string_view prompt) { return read<double>(prompt); }

int Console::read_int(std::string_view prompt) { return read<int>(prompt); }

double Console::read_step(std::string_view prompt, double start, double ending)
{
    for (;;) {
        const double step = read_double(prompt);
        // From 0 to 1 a step of 0.25 counts 5 points; a step of 0 divides to infinity and is
        // refused.
        if (core::count_fits(core::count_before_truncation(start, ending, step), max_count))
            return step;
        warn("Такой шаг не подходит: число точек (конец - начало) / шаг + 1 "
             "бесконечно или больше " +
             std::to_string(max_count) + ". Введите другой шаг");
    }
}

void Console::file_failed(const char* name, int errnum)
{
    for (const std::string& f : failed_files_)
        if (f == name) return;
    failed_files_.emplace_back(name);
    std::string message = "Не удалось записать файл \"" + std::string(name) + "\"";
    if (errnum != 0) message += ": " + platform::error_text(errnum);
    warn(message);
}

int run_dialogue(Console& con, void (*dialogue)(Console&))
{
    try {
        dialogue(con);
    } catch (const EndOfInput&) {
        con.warn("Ввод закончился до конца диалога");
        return 1;
    } catch (const std::bad_alloc&) {
        con.warn("Недостаточно памяти для таблиц такого размера");
        return 1;
    }
    con.out.flush();
    return con.failed() ? 1 : 0;
}

int run_on_standard_streams(void (*dialogue)(Console&))
{
    platform::select_locale();
    const platform::ConsoleSession session;
    std::ios::sync_with_stdio(false);
    Console con(std::cin, std::cout, std::cerr);
    con.out_text = platform::text_encoder(1);
    con.err_text = platform::text_encoder(2);
    const int status = run_dialogue(con, dialogue);
    // The exception paths of run_dialogue return without flushing out, so it is done here before
    // the wait.
    con.out.flush();
    platform::wait_for_enter_if_alone_on_console();
    return status;
}
