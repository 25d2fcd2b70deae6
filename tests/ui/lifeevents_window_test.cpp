// "Technické zhodnocení", the card's list of improvements and "Přerušit daňový
// odpis" in the real card window, offscreen, inside the card editing cycle.
// Expected rows are worked out by hand from the law.

#include "support/qtprinters.h"
#include "support/windowdriver.h"
#include "ui/tfzhodnoceni.h"

#include <QMenu>
#include <QTableWidget>

using namespace kelvo;

namespace {

class LifeEventsWindowTest : public ::testing::Test, public test::WindowDriver {
  protected:
    LifeEventsWindowTest() : WindowDriver("lifewin") {
        db.admin().execute("drop table if exists zhodnoceni, preruseni, vyrazeni");
    }
    qint64 insertPlannedCard(const char* method) {
        return insertCard("pora_cislo, cislokarty, cena, do_pouziti, sk_odpisu, zp_odpisu",
                          QStringLiteral("'1', 'I1', 500000, '2024-03-15', '2', '%1'")
                              .arg(QString::fromUtf8(method)));
    }
    // The law's columns as the window's connection sees them, in each column's
    // full scale ("11.0000", "55000.00").
    QStringList storedLawRows() {
        const ResultSet result =
            connection->select("select concat_ws('|', rok, koef_o, procento_o + 0, korun_do + 0, "
                               "opravka_d + 0, zh_d + 0, korun_o + 0, opravka_u + 0, zh + 0) "
                               "from odpisy order by rok");
        QStringList rows;
        for (const QVariant& cell : result.cells)
            rows << cell.toString();
        return rows;
    }
};

// Straight-line 500000 from 15.3.2024 and 100000 on 1.5.2026: the increased
// price 600000 x 20 % = 120000 a year from 2026, 2029 takes the 73750 left.
// Pressed twice, the rows are the same and the improvement is kept once.
TEST_F(LifeEventsWindowTest, ImprovementTypedOnTheCardGivesTheLawsRowsAndAgainTheSame) {
    insertPlannedCard("rovnoměrně");
    const QStringList improved{
        "2024||11.0000|55000.00|55000.00|445000.00|55000.00|55000.00|445000.00",
        "2025||22.2500|111250.00|166250.00|333750.00|111250.00|166250.00|333750.00",
        "2026||20.0000|120000.00|286250.00|313750.00|120000.00|286250.00|313750.00",
        "2027||20.0000|120000.00|406250.00|193750.00|120000.00|406250.00|193750.00",
        "2028||20.0000|120000.00|526250.00|73750.00|120000.00|526250.00|73750.00",
        "2029||20.0000|73750.00|600000.00|0.00|73750.00|600000.00|0.00"};
    whileCardShown("Opravakarty1", [&] {
        press(card->suiButton6);
        ASSERT_EQ(card->rowsModel()->rowCount(), 5);
        press(card->TechZhodnoceni);
        EXPECT_EQ(messages.texts(), QStringList({"Není vyplněno datum technického zhodnocení."}));
        // Enter passes from the note over the two buttons to the price.
        QApplication::setActiveWindow(card);
        card->suiDBEdit14->setFocus();
        for (QWidget* next : {(QWidget*)card->TechZhodnoceni, (QWidget*)card->SeznamZhodnoceni,
                              (QWidget*)card->suiDBEdit8}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
        type(card->suiDBEdit5, "1.5.2026");
        type(card->suiDBEdit6, "ZH-1");
        type(card->suiDBEdit7, "100000");
        press(card->TechZhodnoceni);
        ASSERT_EQ(card->rowsModel()->rowCount(), 6);
        EXPECT_EQ(gridCell(5, "korun_do"), "73 750,00");
        EXPECT_EQ(storedLawRows(), improved);
        press(card->TechZhodnoceni);
        EXPECT_EQ(storedLawRows(), improved);
        EXPECT_EQ(messages.texts().size(), 1);
        press(card->suiButton1);
    });
    EXPECT_EQ(storedLawRows(), improved);
    EXPECT_EQ(db.column("select concat_ws('|', datum, doklad, koruny) from zhodnoceni"),
              QStringList({"2026-05-01|ZH-1|100000.00"}));
}

// The tables are created inside the cycle at the first command; what the
// commands write after that is undone by "Storno": the improvement, its
// removal in the list, the interruption and all their rows.
TEST_F(LifeEventsWindowTest, StornoUndoesImprovementsInterruptionsAndTheirRows) {
    insertPlannedCard("zrychleně");
    whileCardShown("Opravakarty1", [&] {
        press(card->suiButton6);
        press(card->suiButton1);
    });
    const QString planned = allRows();
    ASSERT_EQ(card->rowsModel()->rowCount(), 5);
    messages.shown.clear();

    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit5, "1.5.2026");
        type(card->suiDBEdit7, "100000");
        press(card->TechZhodnoceni);
        type(card->suiDBEdit5, "1.3.2028");
        type(card->suiDBEdit7, "50000");
        press(card->TechZhodnoceni);
        ASSERT_EQ(card->rowsModel()->rowCount(), 8); // two improvements: up to 2031

        // The list shows both; the second is removed with Delete and the plan
        // is the one improvement's again (2029 the last year).
        QTimer::singleShot(0, card, [&] {
            Tfzhodnoceni* list = card->zhodnoceni;
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->table->rowCount(), 2);
            EXPECT_EQ(list->table->item(1, 0)->text(), "1.3.2028");
            EXPECT_EQ(list->table->item(1, 2)->text(), "50 000,00");
            list->table->setCurrentCell(1, 0);
            QTest::keyClick(list->table, Qt::Key_Delete);
            EXPECT_EQ(list->table->rowCount(), 1);
            list->closeButton->click();
        });
        press(card->SeznamZhodnoceni);
        ASSERT_EQ(card->rowsModel()->rowCount(), 6);
        EXPECT_EQ(gridCell(5, "rok"), "2029");

        // Interrupting 2027 from the rows grid's menu, and the caption that
        // then offers to undo it.
        card->suiDBGrid1->setCurrentIndex(card->rowsModel()->index(3, 0));
        emit card->suiPopupMenu1->aboutToShow();
        EXPECT_EQ(card->Preruseni1->text(), "Přerušit daňový odpis");
        card->Preruseni1->trigger();
        ASSERT_EQ(card->rowsModel()->rowCount(), 7);
        EXPECT_EQ(gridCell(3, "korun_do"), "0,00");
        EXPECT_EQ(gridCell(4, "korun_do"), "102 000,00");
        card->suiDBGrid1->setCurrentIndex(card->rowsModel()->index(3, 0));
        emit card->suiPopupMenu1->aboutToShow();
        EXPECT_EQ(card->Preruseni1->text(), "Zrušit přerušení odpisu");
        EXPECT_EQ(db.scalar("select count(*) from zhodnoceni"), "0"); // not committed

        messages.answer(1); // "zahodit"
        press(card->suiButton2);
    });
    EXPECT_EQ(messages.texts(), QStringList({"Opravdu zahodit všechny změny?"}));
    EXPECT_EQ(allRows(), planned);
    EXPECT_EQ(db.scalar("select count(*) from zhodnoceni"), "0");
    EXPECT_EQ(db.scalar("select count(*) from preruseni"), "0");
}

} // namespace
