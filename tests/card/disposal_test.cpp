// "Vyřazení majetku" and the recomputation of a plan whose card changed, through
// the card window's data sets over the real server. Expected rows are worked
// out by hand from the law.

#include "card/lifeevents.h"
#include "depreciation/plan.h"
#include "postedcard.h"
#include "support/cardwindowsets.h"
#include "support/qtprinters.h"
#include "support/scriptedmessages.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {

// Accelerated 500000 of group 2 from 15.3.2024: 500000 / 5 = 100000,
// 2 x 400000 / 5 = 160000, 2 x 240000 / 4 = 120000, 2 x 120000 / 3 = 80000,
// 2 x 40000 / 2 = 40000.
const QString kAc2024 = "2024|5|20|100000|100000|400000|100000|100000|400000";
const QString kAc2025 = "2025|5|20|160000|260000|240000|160000|260000|240000";
const QString kAc2026 = "2026|4|25|120000|380000|120000|120000|380000|120000";
// Straight-line 500000 of group 2: 11 %, then 22.25 %.
const QString kSl2024 = "2024||11|55000|55000|445000|55000|55000|445000";
const QString kSl2025 = "2025||22.25|111250|166250|333750|111250|166250|333750";

class DisposalTest : public ::testing::Test {
  protected:
    DisposalTest() { db.admin().execute("drop table if exists zhodnoceni, preruseni, vyrazeni"); }
    qint64 plannedCard(const char* method) {
        const qint64 card =
            insertCard(connection, 500000, QDate(2024, 3, 15), "2", QString::fromUtf8(method));
        sets.open(card);
        EXPECT_TRUE(PlanGenerator(sets.sets(), messages, dateFormat).GeneratePlan(0));
        life.rememberPlanBasis();
        return card;
    }
    void postUpTo(int year) {
        db.admin().execute(QStringLiteral("update odpisy set odepsano = 'A', datum_odpisu = "
                                          "'2026-01-20 10:00:00' where rok <= %1")
                               .arg(year));
        sets.rows.refresh();
    }
    QString postedRows() {
        return db
            .column("select concat_ws('|', id, rok, koef_o, procento_o, korun_o, korun_do, "
                    "opravka_u, opravka_d, zh, zh_d, korun_or, opravka_up, zh_p, korun_op, "
                    "odepsano, datum_odpisu) from odpisy where odepsano = 'A' order by rok")
            .join('\n');
    }
    QString cardDisposal() {
        return sets.card.asDate("datum_vy").toString("d.M.yyyy") + "|" +
               sets.card.asString("dokl_vy") + "|" + sets.card.asString("vyrazen");
    }

    TestDatabase db{"disposal"};
    Connection connection{db.params()};
    CardWindowSets sets{connection};
    ScriptedMessages messages;
    DateFormat dateFormat;
    LifeEventCommands life{sets.sets(), messages};
};

// 2024 and 2025 posted. A disposal before a posted year and one before the
// date of putting into use are refused and write nothing. Disposed of on
// 30.6.2026: half of 2 x 240000 / 4 = 120000 is 60000, 180000 remains; the
// later years are gone and the posted rows stay byte for byte. Taking the
// disposal back gives the whole plan again.
TEST_F(DisposalTest, DisposalKeepsThePostedYearsAndClaimsHalfOfItsYear) {
    const qint64 id = plannedCard("zrychleně");
    const QStringList planned = lawRows(connection, id);
    EXPECT_FALSE(life.dispose({QDate(2024, 3, 1), "V-0", "prodej"}, 0));
    postUpTo(2025);
    const QString posted = postedRows();
    EXPECT_FALSE(life.dispose({QDate(2024, 6, 1), "V-0", "prodej"}, 0));
    EXPECT_EQ(
        messages.texts(),
        QStringList({"Datum vyřazení je dříve než datum uvedení do používání.",
                     "Majetek nelze vyřadit v roce 2024, po něm následují zaúčtované roky."}));
    EXPECT_EQ(lawRows(connection, id), planned);
    EXPECT_EQ(db.scalar("select count(*) from vyrazeni"), "0");
    EXPECT_EQ(cardDisposal(), "||N");

    const std::optional<double> residual =
        life.dispose({QDate(2026, 6, 30), "V-1", "likvidace"}, 0);
    ASSERT_TRUE(residual) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(*residual, 180000);
    EXPECT_EQ(lawRows(connection, id),
              QStringList({kAc2024, kAc2025, "2026|4|25|60000|320000|180000|60000|320000|180000"}));
    EXPECT_EQ(postedRows(), posted);
    EXPECT_EQ(db.column("select concat_ws('|', id_karta, datum, doklad, duvod) from vyrazeni"),
              QStringList({QString::number(id) + "|2026-06-30|V-1|likvidace"}));
    EXPECT_EQ(cardDisposal(), "30.6.2026|V-1|A");
    ASSERT_TRUE(life.disposal());
    EXPECT_EQ(life.disposal()->reason, "likvidace");

    // Disposed of again, a year later: the one disposal is replaced.
    ASSERT_TRUE(life.dispose({QDate(2027, 2, 1), "V-2", "jiný"}, 0));
    EXPECT_EQ(lawRows(connection, id),
              QStringList({kAc2024, kAc2025, kAc2026,
                           "2027|3|33.33|40000|420000|80000|40000|420000|80000"}));
    EXPECT_EQ(db.column("select concat_ws('|', datum, doklad, duvod) from vyrazeni"),
              QStringList({"2027-02-01|V-2|jiný"}));

    ASSERT_TRUE(life.undoDisposal(0));
    EXPECT_EQ(lawRows(connection, id), planned);
    EXPECT_EQ(postedRows(), posted);
    EXPECT_EQ(db.scalar("select count(*) from vyrazeni"), "0");
    EXPECT_EQ(cardDisposal(), "||N");
}

// A card without rows has nothing to dispose of; nothing is created.
TEST_F(DisposalTest, CardWithoutPlanIsRefused) {
    const qint64 id = insertCard(connection, 500000, QDate(2024, 3, 15), "2", "zrychleně");
    sets.open(id);
    EXPECT_FALSE(life.dispose({QDate(2026, 6, 30), "", "prodej"}, 0));
    EXPECT_EQ(messages.texts(),
              QStringList({"Karta nemá odpisový plán. Nejdříve použijte „Generace vět odpisů“."}));
    EXPECT_FALSE(db.hasTable("vyrazeni"));
}

// The statements of "Vyřazení majetku" once the tables exist: the events and
// the rows are read, the disposal recorded, the years after the last posted
// one replaced, and the rows read again for the residual value. Straight-line
// 100000 of group 1 from 2024 (20 %, then 40 %), 2024 posted, disposed of in
// 2025: half of 40000 = 20000, 60000 remains.
TEST(DisposalStatements, RecordReplaceTheOpenYearsAndReadTheResidual) {
    PostedStraightLineCard posted("disposal_statements");
    ASSERT_FALSE(::testing::Test::HasFailure());
    CardWindowSets& sets = posted.sets;
    ScriptedMessages& messages = posted.messages;

    LifeEventCommands life(sets.sets(), messages);
    StatementLog log(posted.connection);
    const std::optional<double> residual = life.dispose({QDate(2025, 9, 30), "P-7", "prodej"}, 0);
    ASSERT_TRUE(residual) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(*residual, 60000);
    const QString card = QString::number(posted.id);
    EXPECT_EQ(log.statements,
              posted.readingStatements() + QStringList({
                  "delete from vyrazeni where id_karta = " + card,
                  "insert into vyrazeni (id_karta, datum, doklad, duvod) values\n(" + card +
                      ", \"2025-09-30\", \"P-7\", \"prodej\")\n",
                  "delete from odpisy where id_karta = " + card + " and rok > 2024\n",
                  "insert into odpisy set\nid_karta=" + card +
                      ",\nrok=2025,\nkoef_o=\"\",\nprocento_o=40,\nkorun_o=20000,\n"
                      "opravka_u=40000,\nzh=60000,\nkorun_do=20000,\nopravka_d=40000,\n"
                      "zh_d=60000,\nkorun_or=20000,\nopravka_up=40000,\nzh_p=60000,\n"
                      "korun_op=0\n",
                  "select * from odpisy where id_karta = " + card + "\norder by rok",
                  "select * from odpisy where id_karta=" + card + " order by rok\n",
              }));
    EXPECT_EQ(messages.texts(), QStringList());
}

// Straight-line 500000 of group 2 with 2024 and 2025 posted, the price
// corrected to 600000. The law's plan of 600000 claims 66000 and
// 600000 x 22.25 % = 133500 in the posted years, 199500 against the 166250
// they claimed, so 2026 takes up 33250: 133500 + 33250 = 166750, 333000
// depreciated, 267000 left; then 133500 a year to 600000.
TEST_F(DisposalTest, CorrectedPriceRecomputesTheOpenYearsWhenAsked) {
    const qint64 id = plannedCard("rovnoměrně");
    postUpTo(2025);
    const QString posted = postedRows();
    const QStringList planned = lawRows(connection, id);

    // Unchanged: nothing is asked, nothing is sent.
    {
        StatementLog log(connection);
        EXPECT_TRUE(life.offerRecomputation(0));
        EXPECT_EQ(log.statements, QStringList());
    }
    sets.card.setFloat("cena", 600000);
    EXPECT_EQ(life.planBasisChanges(), QStringList({"vstupní cena"}));

    // "Ponechat" keeps the rows and sends nothing.
    messages.answer(2);
    {
        StatementLog log(connection);
        EXPECT_TRUE(life.offerRecomputation(0));
        EXPECT_EQ(log.statements, QStringList());
    }
    EXPECT_EQ(lawRows(connection, id), planned);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, QStringList({"Přepočítat", "Ponechat"}));
    EXPECT_EQ(messages.shown[0].text,
              "Odpisový plán karty neodpovídá změně: vstupní cena.\n"
              "Přepočítat roky, které ještě nejsou zaúčtovány? Zaúčtované roky zůstanou beze "
              "změny.");

    messages.answer(1);
    EXPECT_TRUE(life.offerRecomputation(0));
    EXPECT_EQ(
        lawRows(connection, id),
        QStringList({kSl2024, kSl2025, "2026||22.25|166750|333000|267000|166750|333000|267000",
                     "2027||22.25|133500|466500|133500|133500|466500|133500",
                     "2028||22.25|133500|600000|0|133500|600000|0"}));
    EXPECT_EQ(postedRows(), posted);
    // The rows now follow the card; the group's columns were not touched.
    EXPECT_EQ(life.planBasisChanges(), QStringList());
    EXPECT_EQ(sets.card.asString("prvnirok").toDouble(), 11);
    EXPECT_EQ(messages.shown.size(), 2u);
}

// The method changed from straight-line to accelerated with 2024 posted: 2024
// claimed 55000 where the accelerated plan has 100000, so 2025 takes 160000 +
// 45000 = 205000, and the law's accelerated plan follows. The card gets the
// accelerated rate row of group 2 as the plan generation would write it: 5, 6
// and 5.
TEST_F(DisposalTest, ChangedMethodRecomputesAndPutsTheRatesIntoTheCard) {
    const qint64 id = plannedCard("rovnoměrně");
    postUpTo(2024);
    EXPECT_EQ(sets.card.asString("prvnirok").toDouble(), 11);
    sets.card.setString("zp_odpisu", "zrychleně");
    EXPECT_EQ(life.planBasisChanges(), QStringList({"způsob odpisování"}));
    ASSERT_TRUE(life.recomputeOpenYears(0)) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(lawRows(connection, id),
              QStringList({kSl2024, "2025|5|20|205000|260000|240000|205000|260000|240000", kAc2026,
                           "2027|3|33.33|80000|460000|40000|80000|460000|40000",
                           "2028|2|50|40000|500000|0|40000|500000|0"}));
    EXPECT_EQ(sets.card.asInteger("skupina"), 2);
    EXPECT_EQ(sets.card.asInteger("rokyodpisu"), 5);
    EXPECT_EQ(sets.card.asString("prvnirok").toDouble(), 5);
    EXPECT_EQ(sets.card.asString("dalsi").toDouble(), 6);
    EXPECT_EQ(sets.card.asString("zvyseny_vstup").toDouble(), 5);
}

} // namespace
