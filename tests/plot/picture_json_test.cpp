// The page's picture as JSON: the layout of a run's picture, the remarks the page shows
// beside the check's verdicts, the points of the panels, the numbers' and strings' texts;
// the values and abscissas of the run's table.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "axis.h"
#include "check.h"
#include "picture_json.h"
#include "run_files.h"

namespace {

using Data = std::vector<std::vector<double>>;

// A series whose points kept are (index[k], values[k]) of `count`.
plot::Series series(const std::string& file, std::uint64_t count, std::vector<std::uint64_t> index,
                    std::vector<double> values)
{
    plot::Series s;
    s.file = file;
    s.count = count;
    s.index = std::move(index);
    s.values = std::move(values);
    // The loop reads s.values because the parameter has been moved from by now. Each nan or inf
    // adds 1, so {0, 10, NAN} gives non_finite 1.
    for (double v : s.values) s.non_finite += !std::isfinite(v);
    return s;
}

// The files of tabulate1's run on the answers, as the check has them.
struct CheckedFiles {
    // As recomputed, then changed by the test's tamper function if it gives one.
    check::Files files;
    check::Report report;
    plot::Run run;
};
// The tamper parameter is a plain function pointer, so only a lambda without captures can be
// passed.
CheckedFiles checked(const std::string& answers, void (*tamper)(check::Files&) = nullptr)
{
    CheckedFiles c;
    // The tables come from recompute, not from a run of the program, so a file left untouched gets
    // the verdict "same".
    c.files = check::recompute(check::Program::tabulate1, answers).files;
    // Tampering has to come before check_files: the report and the run are both made from c.files,
    // and a later change would show in neither.
    if (tamper) tamper(c.files);
    c.report = check::check_files(check::Program::tabulate1, answers, c.files);
    c.run = plot::checked_run("", c.files, c.report);
    return c;
}

TEST(PictureJson, TheLayoutOfASmallRunsPicture)
{
    // [0, 1] with step 0.5, the sum, fitted: four curves of three points on one panel.
    const CheckedFiles c = checked("0 1 0.5 0.5 1");
    // picture_json fills this through the reference with one flat array per panel. Three points
    // and four curves make 3 + 4·3 = 15 numbers.
    Data data;
    // Both grids are nullopt, so the start 0 and step 0.5 expected in the panel can only come from
    // the checked run and its report.
    const std::string json = plot::picture_json(c.run, std::nullopt, std::nullopt, 100, &c.report, data);
    // The last piece needs the delimiter R"j(...)j" because its equation ends in )" and that pair
    // would close a plain raw string.
    const std::string curves =
        R"({"file":"F1.txt","label":"F1: x³","colour":"#1f77b4","markers":false,"band":false,"note":"","equation":"","whole":true},)"
        R"({"file":"F2.txt","label":"F2: x² на сетке F1","colour":"#ff7f0e","markers":false,"band":false,"note":"","equation":"","whole":true},)"
        R"({"file":"f3.txt","label":"f3: сумма F1 + F2","colour":"#2ca02c","markers":false,"band":false,"note":"","equation":"","whole":true},)"
        R"({"file":"SUM.txt","label":"Аппроксимация","colour":"#d62728","markers":false,"band":false,"note":"",)"
        R"j("equation":"Апроксимация: 2*x+(-0.208333)","whole":true})j";
    // The ranges are the data's with a margin on each side: x takes 2% of its width 1, giving
    // -0.02 to 1.02, and y takes 4% of 2.208333, that is 0.08833332, below -0.208333 and above 2.
    const std::string panel =
        R"j({"title":"Первая программа (tabulate1)","x_label":"x","y_label":"y","grid":{"start":0,"step":0.5},)j"
        R"("x":{"range":[-0.02,1.02],"power":"","ticks":[{"at":-0,"label":"0"},{"at":0.20000000000000001,"label":"0.2"},)"
        R"({"at":0.40000000000000002,"label":"0.4"},{"at":0.60000000000000009,"label":"0.6"},)"
        R"({"at":0.80000000000000004,"label":"0.8"},{"at":1,"label":"1.0"}]},)"
        R"("y":{"range":[-0.29666631999999998,2.0883333199999998],"power":"","ticks":[{"at":-0,"label":"0"},)"
        R"({"at":0.5,"label":"0.5"},{"at":1,"label":"1.0"},{"at":1.5,"label":"1.5"},{"at":2,"label":"2.0"}]},)"
        R"("points":3,"data":0,"curves":[)" + curves + R"(],"left_out":[],"notes":[]})";
    const std::string check =
        R"({"answers":"0 1 0.5 0.5 1","taken":[0,1,0.5,0.5,1],"inferred":false,"answers_line":"ответы: 0 1 0.5 0.5 1",)"
        R"("failure":"","files":[{"file":"F1.txt","verdict":"same","text":"F1.txt: совпадает"},)"
        R"({"file":"F2.txt","verdict":"same","text":"F2.txt: совпадает"},)"
        R"({"file":"f3.txt","verdict":"same","text":"f3.txt: совпадает"},)"
        R"({"file":"SUM.txt","verdict":"same","text":"SUM.txt: совпадает"}],)"
        R"("text":"ответы: 0 1 0.5 0.5 1\u000aF1.txt: совпадает\u000aF2.txt: совпадает\u000af3.txt: совпадает\u000aSUM.txt: совпадает\u000a"})";
    // The whole string is compared, so a change in the order of keys, in spacing or in the digits
    // of a number fails here.
    EXPECT_EQ(json, R"({"ok":true,"program":1,"remarks":[],"panels":[)" + panel + R"(],"check":)" + check + "}");
    // x, then each curve's y at those x.
    EXPECT_EQ(data, (Data{{0, 0.5, 1, 0, 0.125, 1, 0, 0.25, 1, 0, 0.375, 2, -0.208333, 0.791667, 1.79167}}));
}

TEST(PictureJson, ACheckedRunsRemarksLeaveOutWhatTheVerdictsSay)
{
    // F2.txt changed at its second line and SUM.txt gone; the fields typed are not used.
    const CheckedFiles c = checked("0 1 0.5 0.5 1", [](check::Files& f) {
        f.erase("SUM.txt");
        // The 6 is the length of "Y=0.25". If that text were not in the file, replace would get
        // npos and throw out_of_range, so the test cannot go on with an unchanged table.
        f["F2.txt"].replace(f["F2.txt"].find("Y=0.25"), 6, "Y=0.5");
    });
    // Without this the expected "remarks" below would prove little: the run does hold two remarks,
    // and the JSON must drop both and keep just the one on the unused fields.
    ASSERT_EQ(c.run.remarks.size(), 2u);  // each said by a verdict
    Data data;
    // The grid {5, 2} contradicts the answers on purpose: the JSON must still give start 0 and
    // step 0.5.
    const std::string json = plot::picture_json(c.run, plot::Grid{5, 2}, std::nullopt, 100, &c.report, data);
    for (const std::string part :
         {R"("remarks":["x — по ответам запуска: поля начала и шагов не нужны и не использованы"])",
          R"("grid":{"start":0,"step":0.5})", R"("left_out":[{"file":"F2.txt","why":"отличается: строка 2"}])",
          R"("notes":[{"head":"F2.txt: не показан","text":"отличается: строка 2"}])",
          R"({"file":"F2.txt","verdict":"differs","text":"F2.txt, строка 2: записано 0.5, по ответам 0.25"})",
          R"({"file":"SUM.txt","verdict":"missing","text":"SUM.txt: нет файла"})"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\nin " << json;
    // Only a curve's entry has "label" right after "file"; the entries in "left_out" and in the
    // check go on with "why" and "verdict", so they do not match.
    EXPECT_EQ(json.find(R"("file":"F2.txt","label")"), std::string::npos) << "F2.txt is not drawn";
}

TEST(PictureJson, APanelHoldsEveryCurvesPointsOnTheGridGiven)
{
    // Points kept at other indices by each curve: each is given at the others' too, on
    // the line between its own; none past its last one.
    plot::Run run;
    // The two curves keep the indices {0, 2, 4} and {0, 1, 5}, whose union {0, 1, 2, 4, 5} gives
    // the 5 points expected of the panel.
    run.f1 = series("F1.txt", 5, {0, 2, 4}, {0, 2, 4});
    run.f2 = series("F2.txt", 6, {0, 1, 5}, {0, 10, NAN});
    Data data;
    const std::string json = plot::picture_json(run, plot::Grid{1, 0.5}, std::nullopt, 1000, nullptr, data);
    EXPECT_NE(json.find(R"("x_label":"x","y_label":"y","grid":{"start":1,"step":0.5})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("points":5,"data":0)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("note":"1 из 6: nan или inf")"), std::string::npos) << json;
    EXPECT_EQ(json.find(R"("check")"), std::string::npos) << "no check without a report";
    ASSERT_EQ(data.size(), 1u);
    // Each x is 1 + 0.5·i for i in the union, so index 4 gives 3 and index 5 gives 3.5.
    const std::vector<double> x{1, 1.5, 2, 3, 3.5};
    // Index 1 lies midway between (0, 0) and (2, 2) and gets 1; index 5 is past the last point
    // kept and gets nan.
    const std::vector<double> f1{0, 1, 2, 4, NAN};
    // Indices 2 and 4 lie between the points 10 and nan, and a line with a nan end gives nan.
    const std::vector<double> f2{0, 10, NAN, NAN, NAN};
    std::vector<double> all = x;
    all.insert(all.end(), f1.begin(), f1.end());
    all.insert(all.end(), f2.begin(), f2.end());
    ASSERT_EQ(data[0].size(), all.size());
    // Comparing the vectors with == would fail at every nan, as nan differs from itself, so the
    // elements are compared one by one.
    for (std::size_t k = 0; k < all.size(); ++k)
        EXPECT_TRUE(data[0][k] == all[k] || (std::isnan(data[0][k]) && std::isnan(all[k]))) << k << ": " << data[0][k];

    // Without a grid x is the point number.
    plot::picture_json(run, std::nullopt, std::nullopt, 1000, nullptr, data);
    // The first five numbers are the x values. Since data is reused from the call above, this also
    // needs each call to replace the old arrays and not append to them.
    EXPECT_EQ(std::vector<double>(data[0].begin(), data[0].begin() + 5), (std::vector<double>{0, 1, 2, 4, 5}));

    // On a grid of a power of ten: its x values in the axis's units, the power beside
    // them, its ticks' labels with it.
    const std::string big = plot::picture_json(run, plot::Grid{0, 1e9}, std::nullopt, 1000, nullptr, data);
    EXPECT_NE(big.find(R"("power":"·10⁹","ticks":[{"at":-0,"label":"0"},{"at":1,"label":"1·10⁹"},{"at":2,"label":"2·10⁹"},)"),
              std::string::npos)
        << big;
    // To 10⁻¹²: the C library's pow may miss 10⁻⁹ by some units of its last digit.
    const double in_units[] = {0, 1, 2, 4, 5};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(data[0][k], in_units[k], 1e-12) << k;
}

TEST(PictureJson, ARefusedAxisNamesTheGridAsThePagesFieldsDo)
{
    struct Case {
        plot::Program program;
        std::optional<plot::Grid> grid, interpolation;
        std::string message;
    };
    // The third point is at 2·1e308, beyond the largest double of about 1.8e308. In the second
    // case the run's own grid is fine and only the interpolation grid overflows, so the message
    // must name that step.
    for (const Case& c :
         {Case{plot::Program::first, plot::Grid{0, 1e308}, std::nullopt, "начало 0, шаг 1e+308: абсциссы x = i·H + X"},
          Case{plot::Program::second, plot::Grid{0, 1}, plot::Grid{0, 1e308},
               "начало 0, шаг интерполяции 1e+308: абсциссы x = i·H + X"}}) {
        plot::Run run;
        run.program = c.program;
        run.f1 = series("F1.txt", 3, {0, 1, 2}, {0, 1, 8});
        run.resampled = series("interpol.txt", 3, {0, 1, 2}, {0, 1, 2});
        Data data;
        try {
            plot::picture_json(run, c.grid, c.interpolation, 100, nullptr, data);
            // Reached only if nothing was thrown; without it a picture drawn on an infinite axis
            // would pass.
            ADD_FAILURE() << c.message;
        } catch (const plot::BadRange& e) {
            // rfind from position 0 tests for a prefix, so the rest of the message is free to
            // change.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(PictureJson, AFailureWithTheCheckOrWithout)
{
    EXPECT_EQ(plot::failure_json("нет файлов"), R"({"ok":false,"message":"нет файлов"})");
    check::Report report;
    // Only the failure is set, so the answers and the files must come out as empty strings and
    // arrays, not as missing keys.
    report.failure = "по файлам не понять";
    EXPECT_EQ(plot::failure_json("нет", &report),
              R"({"ok":false,"message":"нет","check":{"answers":"","taken":[],"inferred":false,"answers_line":"",)"
              R"("failure":"по файлам не понять","files":[],"text":"файлы не проверены по ответам: по файлам не понять\u000a"}})");
}

TEST(JsonText, Numbers)
{
    // Seventeen significant digits bring back the same double when read, hence 0.10000000000000001
    // for 0.1. JSON has no nan or infinity, so these become null, while -0.0 keeps its sign.
    const struct {
        double v;
        const char* text;
    } cases[] = {{0, "0"}, {-0.0, "-0"}, {0.1, "0.10000000000000001"}, {-2.5, "-2.5"}, {1e300, "1.0000000000000001e+300"},
                 {4.9406564584124654e-324, "4.9406564584124654e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
                 {NAN, "null"}, {HUGE_VAL, "null"}, {-HUGE_VAL, "null"}};
    for (const auto& c : cases) EXPECT_EQ(plot::json_number(c.v), c.text) << c.v;
}

TEST(JsonText, StringsEscapeQuotesBackslashesAndControlCharacters)
{
    const struct {
        std::string s, json;
    } cases[] = {{"", R"("")"},
                 {"F1.txt", R"("F1.txt")"},
                 {R"(a "b" \c)", R"("a \"b\" \\c")"},
                 {"1\n2\r\t\x01\x1f", R"("1\u000a2\u000d\u0009\u0001\u001f")"},
                 {"x³ − 10⁻⁵ \x7f", "\"x³ − 10⁻⁵ \x7f\""}};
    for (const auto& c : cases) EXPECT_EQ(plot::json_string(c.s), c.json) << c.s;
}

TEST(ValueAt, TheKeptPointElseTheLineBetweenTheKeptOnesAround)
{
    // Index 1 is a quarter of the way from 0 to 8 and gives 2, and 9 is midway from 1 to 3 and
    // gives 2. Index 11 is within the count of 12 but past the last point kept, so it has no
    // value.
    const plot::Series s = series("f3.txt", 12, {0, 4, 6, 8, 10}, {0, 8, NAN, 1, 3});
    const struct {
        std::uint64_t i;
        double v;  // NaN: none
    } cases[] = {{0, 0}, {1, 2}, {3, 6}, {4, 8}, {5, NAN}, {6, NAN}, {7, NAN}, {8, 1}, {9, 2}, {10, 3}, {11, NAN}};
    for (const auto& c : cases) {
        const double v = plot::value_at(s, c.i);
        EXPECT_TRUE(v == c.v || (std::isnan(v) && std::isnan(c.v))) << c.i << ": " << v;
    }
}

TEST(TableJson, TheValuesOfLinesOfAnyLayoutAsPrinted)
{
    // The values stay strings so that the digits are the file's own, such as the three-digit
    // exponent in 2.46034e+031. A line with no value gives null to keep later entries in step with
    // their lines; a final line end starts no new line, yet an empty text counts as one.
    const struct {
        std::string lines, json;
    } cases[] = {
        {"                  X=0                  Y=0.125 \n", R"(["0.125"])"},
        {"X=0        Y=-1.5e-07 \r\nX=1        Y=inf \n", R"(["-1.5e-07","inf"])"},
        {"y(3) =2.46034e+031 \ny(4) =nan \nbad \"line\"\n\n", R"(["2.46034e+031","nan",null,null])"},
        {"X=0        Y=1 \nno end", R"(["1",null])"},
        {"", "[null]"},
    };
    for (const auto& c : cases) EXPECT_EQ(plot::table_values_json(c.lines), c.json) << c.lines;
}

TEST(TableJson, TheAbscissasAsTheTablesPrintThem)
{
    // The arguments after the grid are the first index and the count: from index 5 with step 0.1
    // come 0.5 to 0.8.
    EXPECT_EQ(plot::abscissas_json(plot::Grid{0, 0.1}, 5, 4), R"(["0.5","0.6","0.7","0.8"])");
    EXPECT_EQ(plot::abscissas_json(plot::Grid{-1, 0.25}, 0, 3), R"(["-1","-0.75","-0.5"])");
    // Past the largest int, i·step + start in doubles.
    EXPECT_EQ(plot::abscissas_json(plot::Grid{1e6, 1e-6}, 3000000000, 1), R"(["1.003e+006"])");
    // A count of zero gives an empty array, unlike an empty text for table_values_json, which
    // gives [null].
    EXPECT_EQ(plot::abscissas_json(plot::Grid{0, 1}, 0, 0), "[]");
}

}  // namespace
