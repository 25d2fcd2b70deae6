#include "card/shift.h"
#include "db/schemaupgrade.h"
#include "depreciation/plan.h"
#include "support/cardwindowsets.h"
#include "support/qtprinters.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {

const QString kShifted = QStringLiteral("Posun vět odpisů již byl proveden!");

// Example plans: price 100000, group of 5 years, straight-line, in use from
// March 2014. Rows: rok|koef_o|procento_o|korun_o|korun_do|opravka_u|opravka_d|
// zh|zh_d|korun_or|opravka_up|zh_p|korun_op.
class ShiftTest : public ::testing::Test {
  protected:
    qint64 plannedCard(int planMode) {
        const qint64 id =
            insertCard(connection, 100000, QDate(2014, 3, 15), "2", QStringLiteral("rovnoměrně"));
        window.open(id);
        EXPECT_TRUE(PlanGenerator(window.sets(), messages, dateFormat).GeneratePlan(planMode));
        window.card.edit();
        return id;
    }

    TestDatabase db{QStringLiteral("shift")};
    Connection connection{db.params()};
    CardWindowSets window{connection};
    ScriptedMessages messages;
    DateFormat dateFormat;
    DepreciationShift shift{window.sets(), messages};
};

const QStringList kYearlyPlanShifted{
    "2014||11|0|11000|0|11000|100000|89000|11000|11000|89000|0",
    "2015||22.25|11000|22250|11000|33250|89000|66750|22250|33250|66750|0",
    "2016||22.25|22250|22250|33250|55500|66750|44500|22250|55500|44500|0",
    "2017||22.25|22250|22250|55500|77750|44500|22250|22250|77750|22250|0",
    "2018||22.25|22250|22250|77750|100000|22250|0|22250|100000|0|0",
    "2019||22.25|22250|0|100000|0|0|0|22250|100000|0|0",
};

TEST_F(ShiftTest, YearlyModeMovesTheAccountingPlanIntoANewYear) {
    const qint64 id = plannedCard(0);
    EXPECT_TRUE(shift.Posunodpisu(0));
    EXPECT_EQ(planRows(connection, id), kYearlyPlanShifted);
    EXPECT_EQ(window.rows.rowCount(), 6); // the grid shows the result

    // The first row's accounting depreciation is now 0: a second shift is refused.
    StatementLog log(connection);
    EXPECT_FALSE(shift.Posunodpisu(0));
    EXPECT_EQ(messages.texts(), QStringList{kShifted});
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Stop);
    EXPECT_EQ(log.statements, QStringList{"select * from odpisy where id_karta = 1 order by rok"});
    EXPECT_EQ(planRows(connection, id), kYearlyPlanShifted);
    EXPECT_TRUE(window.work.lines().isEmpty());
}

// In mode 1 the yearly values come back from the saved copies and shift into
// the extra row the mode already has; the prorated amounts stay untouched.
TEST_F(ShiftTest, ProratedModeShiftsTheYearlyPlanWithinItsRows) {
    const qint64 id = plannedCard(1);
    EXPECT_TRUE(shift.Posunodpisu(1));
    EXPECT_EQ(
        planRows(connection, id),
        QStringList({"2014||11|0|11000|0|11000|100000|89000|11000|11000|89000|9166.67",
                     "2015||22.25|11000|22250|11000|33250|89000|66750|22250|33250|66750|22250",
                     "2016||22.25|22250|22250|33250|55500|66750|44500|22250|55500|44500|22250",
                     "2017||22.25|22250|22250|55500|77750|44500|22250|22250|77750|22250|22250",
                     "2018||22.25|22250|22250|77750|100000|22250|0|22250|100000|0|22250",
                     "2019||22.25|22250|0|100000|0|0|0|22250|100000|0|1833.33"}));
    EXPECT_FALSE(shift.Posunodpisu(1));
    EXPECT_EQ(messages.texts(), QStringList{kShifted});
}

// A yearly plan has no extra row to take its last year: shifted in mode 1 it
// gets the new row as in mode 0 and still reaches a residual value of 0.
TEST_F(ShiftTest, YearlyPlanShiftedInProratedModeKeepsItsLastYear) {
    const qint64 id = plannedCard(0);
    EXPECT_TRUE(shift.Posunodpisu(1));
    EXPECT_EQ(planRows(connection, id), kYearlyPlanShifted);
}

// Mode 1 drops the new row only after the extra row of a prorated plan, which
// is recognised by what the proration wrote into it, not by its amounts.
struct ExtraRowCase {
    const char* name;
    int planMode;
    QDate inUse;
    QString group;
    QStringList shifted;
};

class ExtraRowTest : public ShiftTest, public ::testing::WithParamInterface<ExtraRowCase> {};

TEST_P(ExtraRowTest, ProratedModeDropsTheNewRowOnlyAfterAnExtraRow) {
    const ExtraRowCase& c = GetParam();
    // A table whose first year takes the whole price: the later years have no
    // depreciation, like an extra row that moved nothing.
    connection.execute(
        "insert into def_skupiny (sk_odpisu, skupina, rokyodpisu) values (\"C\", 9, 3)");
    connection.execute(
        "insert into def_odpisr (skupina, prvnirok, dalsi, zvyseny_vstup) values (9, 100, 0, 0)");
    const qint64 id =
        insertCard(connection, 100000, c.inUse, c.group, QStringLiteral("rovnoměrně"));
    window.open(id);
    ASSERT_TRUE(PlanGenerator(window.sets(), messages, dateFormat).GeneratePlan(c.planMode));
    EXPECT_TRUE(shift.Posunodpisu(1));
    EXPECT_EQ(planRows(connection, id), c.shifted);
}

const ExtraRowCase kExtraRowCases[] = {
    // In use from January: the extra row moved nothing and has no amount.
    {"ProratedFromJanuary",
     1,
     QDate(2014, 1, 15),
     "2",
     {"2014||11|0|11000|0|11000|100000|89000|11000|11000|89000|11000",
      "2015||22.25|11000|22250|11000|33250|89000|66750|22250|33250|66750|22250",
      "2016||22.25|22250|22250|33250|55500|66750|44500|22250|55500|44500|22250",
      "2017||22.25|22250|22250|55500|77750|44500|22250|22250|77750|22250|22250",
      "2018||22.25|22250|22250|77750|100000|22250|0|22250|100000|0|22250",
      "2019||22.25|22250|0|100000|0|0|0|22250|100000|0|0"}},
    // Yearly rows without depreciation at the end are no extra row: they
    // carry the accumulated tax depreciation.
    {"YearlyPlanEndingWithoutDepreciation",
     0,
     QDate(2014, 3, 15),
     "C",
     {"2014||100|0|100000|0|100000|100000|0|100000|100000|0|0",
      "2015||0|100000|0|100000|100000|0|0|0|100000|0|0",
      "2016||0|0|0|100000|100000|0|0|0|100000|0|0", "2017||0|0|0|100000|0|0|0|0|100000|0|0"}},
};

INSTANTIATE_TEST_SUITE_P(Shift, ExtraRowTest, ::testing::ValuesIn(kExtraRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows the plan generation never wrote have no saved copies: those of an older
// database get 0 in them when the start-up adds the columns, and a row typed
// into the grid gets the defaults. Mode 1 shifts them as they stand instead of
// putting zeros back into them.
TEST(ShiftWithoutSavedCopies, ProratedModeShiftsTheRowsAsTheyStand) {
    TestDatabase db{QStringLiteral("shift_older"), false};
    Connection connection{db.params()};
    const qint64 id =
        insertCard(connection, 100000, QDate(2014, 3, 15), "2", QStringLiteral("rovnoměrně"));
    // The first four years of the yearly plan, written before the columns existed.
    connection.execute(
        QStringLiteral(
            "insert into odpisy (id_karta, rok, procento_o, korun_o, korun_do, opravka_u, "
            "opravka_d, zh) values (%1, 2014, 11, 11000, 11000, 11000, 11000, 89000), "
            "(%1, 2015, 22.25, 22250, 22250, 33250, 33250, 66750), "
            "(%1, 2016, 22.25, 22250, 22250, 55500, 55500, 44500), "
            "(%1, 2017, 22.25, 22250, 22250, 77750, 77750, 22250)")
            .arg(id));
    addMissingDepreciationColumns(connection);
    CardWindowSets window{connection};
    window.open(id);
    // The last year typed into the grid.
    window.rows.append();
    window.rows.setInteger("id_karta", id);
    window.rows.setString("rok", "2018");
    window.rows.setFloat("procento_o", 22.25);
    for (const char* column : {"korun_o", "korun_do"})
        window.rows.setFloat(column, 22250);
    for (const char* column : {"opravka_u", "opravka_d"})
        window.rows.setFloat(column, 100000);
    window.rows.setFloat("zh", 0);
    window.rows.post();
    window.rows.first();

    ScriptedMessages messages;
    EXPECT_TRUE(DepreciationShift(window.sets(), messages).Posunodpisu(1));
    EXPECT_EQ(planRows(connection, id),
              QStringList({"2014||11|0|11000|0|11000|100000|0|0|0|0|0",
                           "2015||22.25|11000|22250|11000|33250|89000|0|0|0|0|0",
                           "2016||22.25|22250|22250|33250|55500|66750|0|0|0|0|0",
                           "2017||22.25|22250|22250|55500|77750|44500|0|0|0|0|0",
                           "2018||22.25|22250|22250|77750|100000|22250|0|0|0|0|0",
                           "2019||22.25|22250|0|100000|0|0|0|0|0|0|0"}));
    EXPECT_TRUE(messages.shown.empty());
}

// One mode 1 shift of a prorated plan sends exactly these statements, in this
// order: only rows with saved copies are restored, and the new row goes again.
TEST_F(ShiftTest, ProratedModeShiftSendsTheStatementsInOrder) {
    ASSERT_EQ(plannedCard(1), 1);
    StatementLog log(connection);
    EXPECT_TRUE(shift.Posunodpisu(1));
    const QString filled = " and (korun_or <> 0 or opravka_up <> 0 or zh_p <> 0)";
    QStringList expected{
        "select * from odpisy where id_karta = 1 order by rok",
        "update odpisy set korun_o = korun_or where id_karta = 1" + filled,
        "update odpisy set opravka_u = opravka_up where id_karta = 1" + filled,
        "update odpisy set zh = zh_p where id_karta = 1" + filled,
        "select * from odpisy where id_karta = 1 order by rok",
        // The data set writes each shifted row back by its key.
        "update odpisy set korun_o=0,zh=1e+05,opravka_u=0 where id=1",
        "update odpisy set korun_o=11000,zh=89000,opravka_u=11000 where id=2",
        "update odpisy set korun_o=22250,zh=66750,opravka_u=33250 where id=3",
        "update odpisy set korun_o=22250,zh=44500,opravka_u=55500 where id=4",
        "update odpisy set korun_o=22250,zh=22250,opravka_u=77750 where id=5",
        "update odpisy set korun_o=22250,zh=0,opravka_u=1e+05 where id=6",
        "create temporary table _pr select * from odpisy where id_karta = 1 order by rok desc "
        "limit 0,1",
        "select * from _pr",
        "update _pr set id = 0, rok = 2020, korun_o=22250, korun_do = 0, opravka_u=100000, "
        "opravka_d = 0, zh = 0",
        "insert into odpisy select * from _pr",
        "drop temporary table if exists _pr",
        "select max(id) as id from odpisy where id_karta = 1",
        "delete from odpisy where id = 7",
        "select * from odpisy where id_karta = 1\norder by rok",
    };
    EXPECT_EQ(log.statements, expected);
}

TEST_F(ShiftTest, PostedLastRowIsCopiedWithItsMark) {
    const qint64 id = plannedCard(0);
    connection.execute(
        "update odpisy set odepsano=\"A\", datum_odpisu=\"2019-01-10 00:00:00\" where rok=2018");
    EXPECT_TRUE(shift.Posunodpisu(0));
    EXPECT_EQ(
        db.scalar(QStringLiteral(
                      "select concat(odepsano, ' ', datum_odpisu) from odpisy where id_karta=%1 "
                      "and rok=2019")
                      .arg(id)),
        "A 2019-01-10 00:00:00");
}

TEST_F(ShiftTest, PriceTypedButNotSavedIsTheFirstResidualValue) {
    const qint64 id = plannedCard(0);
    window.card.setFloat("cena", 120000);
    EXPECT_TRUE(shift.Posunodpisu(0));
    EXPECT_EQ(
        db.scalar(QStringLiteral("select zh from odpisy where id_karta=%1 and rok=2014").arg(id)),
        "120000");
}

TEST_F(ShiftTest, EmptyGridAndFirstYearWithoutDepreciationCountAsShifted) {
    const qint64 id =
        insertCard(connection, 100000, QDate(2014, 3, 15), "2", QStringLiteral("rovnoměrně"));
    window.open(id);
    EXPECT_FALSE(shift.Posunodpisu(0));
    connection.execute(
        QStringLiteral("insert into odpisy set id_karta=%1, rok=2014, korun_o=0, korun_do=500")
            .arg(id));
    connection.execute(
        QStringLiteral("insert into odpisy set id_karta=%1, rok=2015, korun_o=500").arg(id));
    window.rows.refresh();
    EXPECT_FALSE(shift.Posunodpisu(1));
    EXPECT_EQ(messages.texts(), QStringList({kShifted, kShifted}));
    EXPECT_EQ(db.scalar("select count(*) from odpisy"), "2");
}

TEST_F(ShiftTest, OtherAccountingModesDoNothing) {
    plannedCard(0);
    StatementLog log(connection);
    EXPECT_FALSE(shift.Posunodpisu(2));
    EXPECT_FALSE(shift.Posunodpisu(-1));
    EXPECT_TRUE(log.statements.isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
