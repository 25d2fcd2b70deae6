/*
 * Runs the command-line plan tool as a child process against a test database and checks what it
 * prints. kelvoPlan starts the tool with the connection options first and the case's arguments
 * after, waits for it, and returns the status, the standard output split into lines and the
 * standard error. PlanToolTest runs each ToolCase and expects status 0, an empty standard error
 * and the header followed by the case's lines. PlanToolBadInputTest runs each BadInput and expects
 * status 2, no output and an error text that starts with the tool's prefix and the case's message.
 */
#include "support/testdatabase.h"

#include <gtest/gtest.h>
#include <QProcess>

using kelvo::test::TestDatabase;

namespace {

// The outcome of one run; exitCode is -1 when the process did not end normally, so a crash fails
// both the status-0 and the status-2 checks.
struct PlanRun {
    int exitCode;
    QStringList lines; // standard output
    QString errors;    // standard error
};

// KELVO_PLAN is expanded to the tool's path at build time; the call waits at most 60 seconds for
// the tool to end.
PlanRun kelvoPlan(const TestDatabase& db, const QStringList& arguments) {
    QProcess process;
    // The connection first, so that a case can end with an option lacking its value.
    const QStringList connection{"--host",     db.params().host,
                                 "--port",     QString::number(db.params().port),
                                 "--database", db.params().database};
    process.start(QStringLiteral(KELVO_PLAN), connection + arguments);
    process.waitForFinished(60000);
    // Splitting output that ends in a newline leaves a trailing empty string, e.g. "a\nb\n" gives
    // ["a", "b", ""], and the next lines drop it so the list compares equal to the expected lines.
    // An empty output splits to [""] and becomes an empty list, which the bad-input test checks
    // with isEmpty().
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A crashed process's exit code carries no status, so it is replaced by -1 rather than
    // reported.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, lines,
            QString::fromUtf8(process.readAllStandardError())};
}

// The first line of every successful run; the expected lines of each case are compared after it in
// this column order, and a field may be empty, as the second one is for the increased-first-year
// and straight-line cases.
const QString kHeader = "rok;koef_o;procento_o;korun_do;opravka_d;zh_d;korun_o;opravka_u;zh";

// The name becomes the test's name through the instantiation below, so it must be unique and made
// of letters, digits and underscores as gtest requires.
struct ToolCase {
    const char* name;
    QStringList arguments;
    QStringList lines; // after the header
};

class PlanToolTest : public ::testing::TestWithParam<ToolCase> {
  protected:
    // gtest builds a new fixture for each test, so every case constructs its own TestDatabase
    // under this name.
    TestDatabase db{QStringLiteral("plantool")};
};

// The groups and rates come from the seeded tables of the database named on
// the command line; the values are worked out by hand from the law.
TEST_P(PlanToolTest, PrintsThePlanYearByYear) {
    const PlanRun run = kelvoPlan(db, GetParam().arguments);
    // ASSERT stops the test here so the lines are not compared after a failed run, and prints the
    // standard error as the reason.
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.lines, QStringList{kHeader} + GetParam().lines);
}

// Each row of a case must also add up across its fields, e.g. in IncreasedFirstYear 21000 plus
// 78999 left gives the price 99999, and in DisposalInTheLastYear 266665 claimed plus 33335 left
// gives 300000.
const ToolCase kToolCases[] = {
    // Group 1, coefficient 3: 100 / 3 = 33.33 %, 100000 x 33.33 % = 33330;
    // 2 x 66670 / 3 = 44446.67 up to 44447; 2 x 22223 / 2 = 22223.
    {"AcceleratedBasePlan",
     {"--price", "100000", "--group", "1", "--method", "zrychleně", "--in-use", "1.6.2014"},
     {"2014;3;33.33;33330.00;33330.00;66670.00;33330.00;33330.00;66670.00",
      "2015;3;33.33;44447.00;77777.00;22223.00;44447.00;77777.00;22223.00",
      "2016;2;50.00;22223.00;100000.00;0.00;22223.00;100000.00;0.00"}},
    // Group 2 with its 10 % table: 99999 x 21 % = 20999.79 up to 21000, then
    // (100 - 21) / 4 = 19.75 %, 99999 x 19.75 % = 19749.80 to 19750; the last
    // year takes the 19749 left.
    {"IncreasedFirstYear",
     {"--price", "99999", "--group", "2", "--method", "zvýšený odpis o 10%", "--in-use",
      "5.5.2014"},
     {"2014;;21.00;21000.00;21000.00;78999.00;21000.00;21000.00;78999.00",
      "2015;;19.75;19750.00;40750.00;59249.00;19750.00;40750.00;59249.00",
      "2016;;19.75;19750.00;60500.00;39499.00;19750.00;60500.00;39499.00",
      "2017;;19.75;19750.00;80250.00;19749.00;19750.00;80250.00;19749.00",
      "2018;;19.75;19749.00;99999.00;0.00;19749.00;99999.00;0.00"}},
    // 500000 / 5 = 100000, 2 x 400000 / 5 = 160000; the improvement raises the
    // residual to 340000: 2 x 340000 / 5 = 136000, 2 x 204000 / 4 = 102000,
    // 2 x 102000 / 3 = 68000, 2 x 34000 / 2 = 34000.
    {"Improvement",
     {"--price", "500000", "--group", "2", "--method", "zrychleně", "--in-use", "15.3.2024",
      "--improvement", "1.5.2026:100000"},
     {"2024;5;20.00;100000.00;100000.00;400000.00;100000.00;100000.00;400000.00",
      "2025;5;20.00;160000.00;260000.00;240000.00;160000.00;260000.00;240000.00",
      "2026;5;20.00;136000.00;396000.00;204000.00;136000.00;396000.00;204000.00",
      "2027;4;25.00;102000.00;498000.00;102000.00;102000.00;498000.00;102000.00",
      "2028;3;33.33;68000.00;566000.00;34000.00;68000.00;566000.00;34000.00",
      "2029;2;50.00;34000.00;600000.00;0.00;34000.00;600000.00;0.00"}},
    // Straight-line 55000, then 111250 a year; 2026 claims no tax and the plan
    // ends in 2029. By months from March the accounting 2024 is
    // 55000 / 12 x 10 = 45833.33 and the rest 9166.67 comes in 2029.
    {"InterruptionByMonths",
     {"--price", "500000", "--group", "2", "--method", "rovnoměrně", "--in-use", "15.3.2024",
      "--interrupt", "2026", "--mode", "1"},
     {"2024;;11.00;55000.00;55000.00;445000.00;45833.33;45833.33;454166.67",
      "2025;;22.25;111250.00;166250.00;333750.00;111250.00;157083.33;342916.67",
      "2026;;0.00;0.00;166250.00;333750.00;111250.00;268333.33;231666.67",
      "2027;;22.25;111250.00;277500.00;222500.00;111250.00;379583.33;120416.67",
      "2028;;22.25;111250.00;388750.00;111250.00;111250.00;490833.33;9166.67",
      "2029;;22.25;111250.00;500000.00;0.00;9166.67;500000.00;0.00"}},
    // Disposed of in the last year 2027 of group 1 (33.33 % of 300000 = 99990,
    // 2 x 200010 / 3 = 133340, the last 66670): half of 66670 = 33335 is
    // claimed and 33335 remains.
    {"DisposalInTheLastYear",
     {"--price", "300000", "--group", "1", "--method", "zrychleně", "--in-use", "1.1.2025",
      "--disposal", "30.6.2027"},
     {"2025;3;33.33;99990.00;99990.00;200010.00;99990.00;99990.00;200010.00",
      "2026;3;33.33;133340.00;233330.00;66670.00;133340.00;233330.00;66670.00",
      "2027;2;50.00;33335.00;266665.00;33335.00;33335.00;266665.00;33335.00"}},
};

// Both suites share the KelvoPlan prefix; their own names keep the generated test names apart.
INSTANTIATE_TEST_SUITE_P(KelvoPlan, PlanToolTest, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One refused invocation: the arguments after the connection and the first line the tool must
// write to standard error.
struct BadInput {
    const char* name;
    QStringList arguments;
    QString message;
};

class PlanToolBadInputTest : public ::testing::TestWithParam<BadInput> {
  protected:
    TestDatabase db{QStringLiteral("plantool")};
};

// Only the first line of the standard error is checked; anything the tool writes after that
// newline is ignored.
TEST_P(PlanToolBadInputTest, SaysWhyInCzechAndEndsWithStatus2) {
    const PlanRun run = kelvoPlan(db, GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.lines.isEmpty()) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(run.errors.startsWith("kelvo-plan: " + GetParam().message + "\n"))
        << run.errors.toStdString();
}

// A complete valid set of arguments; most cases append one faulty option after it, so the tool
// must reject the later value even though an earlier valid one for the same option was given, as
// with --price 500000 followed by --price pět.
const QStringList kGood{"--price",  "500000",     "--group",  "2",
                        "--method", "rovnoměrně", "--in-use", "15.3.2024"};

// The messages are compared character for character, typographic quotes included, so any change to
// the tool's wording must be mirrored here.
const BadInput kBadInputs[] = {
    {"UnknownOption", kGood + QStringList{"--cena", "5"}, "Neznámá volba „--cena“."},
    {"OptionWithoutValue", kGood + QStringList{"--mode"}, "Volbě --mode chybí hodnota."},
    {"NoGroup",
     {"--price", "500000", "--method", "rovnoměrně", "--in-use", "15.3.2024"},
     "Chybí volba --group."},
    {"PriceNotANumber", kGood + QStringList{"--price", "pět"},
     "Cena musí být nenulové číslo, ne „pět“."},
    {"UnknownMethod", kGood + QStringList{"--method", "lineárně"},
     "Neznámý způsob odpisu „lineárně“, možnosti: rovnoměrně, zrychleně, zvýšený odpis o 10%, "
     "zvýšený odpis o 15%, zvýšený odpis o 20%."},
    {"InvalidDate", kGood + QStringList{"--in-use", "31.2.2024"},
     "Neplatné datum „31.2.2024“, zadejte je jako D.M.RRRR."},
    {"ImprovementWithoutAmount", kGood + QStringList{"--improvement", "1.5.2026"},
     "Technické zhodnocení se zadává jako D.M.RRRR:ČÁSTKA, ne „1.5.2026“."},
    {"ModeTwo", kGood + QStringList{"--mode", "2"}, "Režim účetního odpisu je 0 nebo 1, ne „2“."},
    {"UnknownGroup", kGood + QStringList{"--group", "9"}, "Neznámá odpisová skupina „9“."},
    // What the law refuses comes from the engine.
    {"NothingToInterrupt", kGood + QStringList{"--interrupt", "2035"},
     "V roce 2035 se daňově neodpisuje, není co přerušit."},
    {"ImprovementAfterDisposal",
     kGood + QStringList{"--disposal", "1.1.2026", "--improvement", "1.5.2026:1000"},
     "Technické zhodnocení ze dne 1.5.2026 je až po vyřazení majetku."},
};

INSTANTIATE_TEST_SUITE_P(KelvoPlan, PlanToolBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
