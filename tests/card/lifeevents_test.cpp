// The life events of a card applied to its rows through the card window's data
// sets, over the real server. Expected rows are worked out by hand from the law
// (the same cases as the engine's own tests).

#include "card/lifeevents.h"
#include "depreciation/plan.h"
#include "postedcard.h"
#include "support/cardwindowsets.h"
#include "support/scriptedmessages.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {

class LifeEventsTest : public ::testing::Test {
  protected:
    LifeEventsTest() {
        db.admin().execute("drop table if exists zhodnoceni, preruseni, vyrazeni");
        id = insertCard(connection, 500000, QDate(2024, 3, 15), "2", "zrychleně");
        sets.open(id);
        EXPECT_TRUE(PlanGenerator(sets.sets(), messages, dateFormat).GeneratePlan(0));
    }
    void typeImprovement(const QDate& date, double amount, const QString& document) {
        sets.card.setValue("dat_zhod", date.isValid() ? QVariant(date) : QVariant());
        sets.card.setFloat("koruny", amount);
        sets.card.setString("dokl_zhod", document);
    }
    QString posted() {
        return db
            .column("select concat_ws('|', id, rok, koef_o, procento_o, korun_o, korun_do, "
                    "opravka_u, opravka_d, zh, zh_d, korun_or, opravka_up, zh_p, korun_op, "
                    "odepsano, datum_odpisu) from odpisy where odepsano = 'A' order by rok")
            .join('\n');
    }

    TestDatabase db{"lifeevents"};
    Connection connection{db.params()};
    CardWindowSets sets{connection};
    ScriptedMessages messages;
    DateFormat dateFormat;
    LifeEventCommands life{sets.sets(), messages};
    qint64 id = 0;
};

// The first command creates the tables before it writes anything and opens the
// transaction again, so that what it writes stays undoable.
TEST_F(LifeEventsTest, FirstUseCreatesTheTablesAndKeepsTheTransaction) {
    const QStringList before = lawRows(connection, id);
    connection.execute("start transaction");
    typeImprovement(QDate(2026, 5, 1), 100000, "ZH-1");
    QStringList statements;
    {
        StatementLog log(connection);
        ASSERT_TRUE(life.improve(0)) << messages.texts().join(' ').toStdString();
        statements = log.statements;
    }
    ASSERT_GE(statements.size(), 6);
    EXPECT_TRUE(statements[0].startsWith("select count(*) as n from information_schema.tables"));
    EXPECT_EQ(statements[1], "select @@in_transaction as t");
    EXPECT_TRUE(statements[2].startsWith("create table if not exists zhodnoceni ("));
    EXPECT_TRUE(statements[3].startsWith("create table if not exists preruseni ("));
    EXPECT_TRUE(statements[4].startsWith("create table if not exists vyrazeni ("));
    EXPECT_EQ(statements[5], "start transaction");
    EXPECT_EQ(db.scalar("select count(*) from zhodnoceni"), "0"); // not committed
    connection.execute("rollback");
    EXPECT_EQ(lawRows(connection, id), before);
    EXPECT_EQ(db.scalar("select count(*) from zhodnoceni"), "0");
}

// 2024 and 2025 posted. The improvement of 100000 on 1.5.2026 and then the
// interruption of 2026: 2 x (240000 + 100000) / 5 = 136000 moves to 2027, and
// so on one year later. Undoing the interruption gives the improved plan
// alone; an interruption of a posted year is refused. The posted rows never
// change, not even in a column the plan does not compute.
TEST_F(LifeEventsTest, ImprovementAndInterruptionKeepThePostedRows) {
    db.admin().execute(QStringLiteral("update odpisy set odepsano = 'A', datum_odpisu = "
                                      "'2026-01-20 10:00:00' where rok <= 2025 and id_karta = %1")
                           .arg(id));
    sets.rows.refresh();
    const QString postedBefore = posted();
    const QString kAc2024 = "2024|5|20|100000|100000|400000|100000|100000|400000";
    const QString kAc2025 = "2025|5|20|160000|260000|240000|160000|260000|240000";

    typeImprovement(QDate(2026, 5, 1), 100000, "ZH-1");
    ASSERT_TRUE(life.improve(0)) << messages.texts().join(' ').toStdString();
    const QStringList improved{kAc2024,
                               kAc2025,
                               "2026|5|20|136000|396000|204000|136000|396000|204000",
                               "2027|4|25|102000|498000|102000|102000|498000|102000",
                               "2028|3|33.33|68000|566000|34000|68000|566000|34000",
                               "2029|2|50|34000|600000|0|34000|600000|0"};
    EXPECT_EQ(lawRows(connection, id), improved);

    ASSERT_TRUE(sets.rows.locate("rok", "2026"));
    EXPECT_FALSE(life.currentYearInterrupted());
    ASSERT_TRUE(life.toggleInterruption(0)) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(lawRows(connection, id),
              QStringList({kAc2024, kAc2025, "2026||0|0|260000|340000|136000|396000|204000",
                           "2027|5|20|136000|396000|204000|102000|498000|102000",
                           "2028|4|25|102000|498000|102000|68000|566000|34000",
                           "2029|3|33.33|68000|566000|34000|34000|600000|0",
                           "2030|2|50|34000|600000|0|0|600000|0"}));
    EXPECT_EQ(posted(), postedBefore);
    EXPECT_EQ(db.column("select concat_ws('|', id_karta, rok) from preruseni"),
              QStringList({QString::number(id) + "|2026"}));

    ASSERT_TRUE(sets.rows.locate("rok", "2025"));
    EXPECT_FALSE(life.toggleInterruption(0));
    EXPECT_EQ(messages.texts(),
              QStringList({"Daňový odpis roku 2025 nelze přerušit, rok je už zaúčtován."}));
    EXPECT_EQ(db.scalar("select count(*) from preruseni"), "1");

    ASSERT_TRUE(sets.rows.locate("rok", "2026"));
    EXPECT_TRUE(life.currentYearInterrupted());
    ASSERT_TRUE(life.toggleInterruption(0));
    EXPECT_EQ(lawRows(connection, id), improved);
    EXPECT_EQ(posted(), postedBefore);
    EXPECT_EQ(db.scalar("select count(*) from preruseni"), "0");
    EXPECT_EQ(db.column("select concat_ws('|', id_karta, datum, doklad, koruny) from zhodnoceni"),
              QStringList({QString::number(id) + "|2026-05-01|ZH-1|100000.00"}));
}

// The improvement's own fields are checked before anything is written.
TEST_F(LifeEventsTest, MissingDateOrAmountIsRefused) {
    typeImprovement(QDate(), 100000, "");
    EXPECT_FALSE(life.improve(0));
    typeImprovement(QDate(2026, 5, 1), 0, "");
    EXPECT_FALSE(life.improve(0));
    db.admin().execute(QStringLiteral("delete from odpisy where id_karta = %1").arg(id));
    sets.rows.refresh();
    typeImprovement(QDate(2026, 5, 1), 100000, "");
    EXPECT_FALSE(life.improve(0));
    EXPECT_EQ(messages.texts(),
              QStringList({"Není vyplněno datum technického zhodnocení.",
                           "Částka technického zhodnocení (Kč) musí být kladná.",
                           "Karta nemá odpisový plán. Nejdříve použijte „Generace vět odpisů“."}));
    db.admin().execute(QStringLiteral("delete from odpisy where id_karta = %1").arg(id));
    EXPECT_TRUE(lawRows(connection, id).isEmpty());
    EXPECT_FALSE(db.hasTable("zhodnoceni"));
}

// The statements of "Přerušit daňový odpis" once the tables exist: the events
// and the rows are read, the interruption recorded, and only the years after the
// last posted one replaced. Straight-line 100000 of group 1 from 2024 (20 %,
// then 40 %), 2024 posted, 2025 interrupted: tax 0 in 2025, 40000 in 2026 and
// 2027; accounting goes on, 40000 in 2025 and 2026.
TEST(LifeEventsStatements, InterruptionReplacesOnlyTheOpenYears) {
    PostedStraightLineCard posted("lifeevents_statements");
    ASSERT_FALSE(::testing::Test::HasFailure());
    CardWindowSets& sets = posted.sets;
    ScriptedMessages& messages = posted.messages;
    ASSERT_TRUE(sets.rows.locate("rok", "2025"));

    LifeEventCommands life(sets.sets(), messages);
    StatementLog log(posted.connection);
    ASSERT_TRUE(life.toggleInterruption(0)) << messages.texts().join(' ').toStdString();
    const QString card = QString::number(posted.id);
    const auto insert = [&](const QString& values) {
        QStringList lines{"insert into odpisy set", "id_karta=" + card + ","};
        lines << values.split(' ');
        return lines.join('\n') + '\n';
    };
    EXPECT_EQ(log.statements,
              posted.readingStatements() + QStringList({
                  "insert into preruseni (id_karta, rok) values (" + card + ", 2025)",
                  "delete from odpisy where id_karta = " + card + " and rok > 2024\n",
                  insert("rok=2025, koef_o=\"\", procento_o=0, korun_o=40000, opravka_u=60000, "
                         "zh=40000, korun_do=0, opravka_d=20000, zh_d=80000, korun_or=40000, "
                         "opravka_up=60000, zh_p=40000, korun_op=0"),
                  insert("rok=2026, koef_o=\"\", procento_o=40, korun_o=40000, opravka_u=100000, "
                         "zh=0, korun_do=40000, opravka_d=60000, zh_d=40000, korun_or=40000, "
                         "opravka_up=100000, zh_p=0, korun_op=0"),
                  insert("rok=2027, koef_o=\"\", procento_o=40, korun_o=0, opravka_u=100000, "
                         "zh=0, korun_do=40000, opravka_d=100000, zh_d=0, korun_or=0, "
                         "opravka_up=100000, zh_p=0, korun_op=0"),
                  "select * from odpisy where id_karta = " + card + "\norder by rok",
              }));
    EXPECT_EQ(messages.texts(), QStringList());
}

// Without events the writer writes exactly what the plan generation wrote, in
// every column it fills, saved copies and prorated amounts included.
TEST(LifeEventsWriter, WithoutEventsRewritesTheGeneratedPlanAsItWas) {
    TestDatabase db("lifeevents_writer");
    Connection connection(db.params());
    ScriptedMessages messages;
    DateFormat dateFormat;
    for (const int mode : {0, 1})
        for (const char* method : {"rovnoměrně", "zrychleně"}) {
            SCOPED_TRACE(std::string(method) + " " + std::to_string(mode));
            const qint64 id = insertCard(connection, 123457, QDate(2024, 5, 20), "2", method);
            CardWindowSets sets(connection);
            sets.open(id);
            ASSERT_TRUE(PlanGenerator(sets.sets(), messages, dateFormat).GeneratePlan(mode));
            const QStringList generated = planRows(connection, id);
            ASSERT_GE(generated.size(), 5);
            ASSERT_TRUE(LifeEventCommands(sets.sets(), messages).applyEvents({}, mode));
            EXPECT_EQ(planRows(connection, id), generated);
        }
    EXPECT_EQ(messages.texts(), QStringList());
}

} // namespace
