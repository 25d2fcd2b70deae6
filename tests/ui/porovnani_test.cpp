// "Porovnat metody…" in the card window, driven as a user drives it: the card
// editing cycle shows the card window, the button opens the comparison of the
// card as typed, and the script reads the table and changes the tax rate.

#include "support/windowdriver.h"
#include "ui/tfporovnani.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QTableWidget>

using namespace kelvo;

namespace {

class PorovnaniTest : public ::testing::Test, public test::WindowDriver {
  protected:
    PorovnaniTest() : WindowDriver("porovnani") {}

    // Presses "Porovnat metody…" and runs `script` while the comparison is
    // shown; the window is closed afterwards. Returns whether it was shown.
    bool whileComparisonShown(const std::function<void(TfPorovnani*)>& script) {
        bool shown = false;
        // A timer of this scope: when the comparison is refused and never
        // shown, its pending shot must not fire in a later test's event loop.
        QTimer whileShown;
        whileShown.setSingleShot(true);
        QObject::connect(&whileShown, &QTimer::timeout, card, [&] {
            auto* window = card->findChild<TfPorovnani*>();
            if (!window || !window->isVisible())
                return;
            shown = true;
            script(window);
            window->zavrit->click();
        });
        whileShown.start(0);
        press(card->Porovnatmetody1);
        EXPECT_EQ(card->findChild<TfPorovnani*>(), nullptr); // gone with its run
        return shown;
    }

    static QStringList column(TfPorovnani* window, int column) {
        QStringList cells;
        for (int row = 0; row < window->tabulka->rowCount(); ++row)
            cells << window->tabulka->item(row, column)->text();
        return cells;
    }
};

// Price 100000, group 2 (5 years): straight-line 11000 and 22250 four times,
// accelerated 20000, 32000, 24000, 16000, 8000; differences 9000, 9750, 1750,
// -6250, -14250, cumulative 9000, 18750, 20500, 14250, 0. At 21 %: deferred
// 1890, 3937.50, 4305, 2992.50, 0; at 19 %: 9000 x 0.19 = 1710, 18750 x 0.19
// = 3562.50, 20500 x 0.19 = 3895, 14250 x 0.19 = 2707.50, 0, the years'
// effects 1710, 1852.50, 332.50, -1187.50, -2707.50.
TEST_F(PorovnaniTest, ComparesTheCardAsTypedAndTheRateChangesTheTaxAtOnce) {
    // Stored with another price and no method: what is typed counts, and the
    // comparison is there to choose the method.
    const qint64 id = insertCard("pora_cislo, cislokarty, cena, do_pouziti, sk_odpisu",
                                 "'1', 'I1', 50000, '2014-03-15', '2'");
    test::StatementLog log(*connection);
    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit8, "100000");
        log.statements.clear();
        const bool shown = whileComparisonShown([&](TfPorovnani* window) {
            EXPECT_EQ(window->windowTitle(), "Porovnání metod odpisování");
            EXPECT_EQ(window->hlavicka->text(),
                      "Vstupní cena 100 000,00 Kč, odpisová skupina 2 (5 let), uvedeno do "
                      "používání 15.3.2014. Daňové odpisy po letech:");
            EXPECT_FALSE(window->poznamky->isVisible());
            EXPECT_EQ(window->sazbaDane->value(), 21);
            ASSERT_EQ(window->tabulka->rowCount(), 6);
            EXPECT_EQ(column(window, TfPorovnani::Year),
                      QStringList({"2014", "2015", "2016", "2017", "2018", "Celkem"}));
            EXPECT_EQ(column(window, TfPorovnani::StraightLine),
                      QStringList({"11 000,00", "22 250,00", "22 250,00", "22 250,00", "22 250,00",
                                   "100 000,00"}));
            EXPECT_EQ(column(window, TfPorovnani::Accelerated),
                      QStringList({"20 000,00", "32 000,00", "24 000,00", "16 000,00", "8 000,00",
                                   "100 000,00"}));
            EXPECT_EQ(column(window, TfPorovnani::Difference),
                      QStringList(
                          {"9 000,00", "9 750,00", "1 750,00", "-6 250,00", "-14 250,00", "0,00"}));
            EXPECT_EQ(column(window, TfPorovnani::Cumulative),
                      QStringList({"9 000,00", "18 750,00", "20 500,00", "14 250,00", "0,00", ""}));
            EXPECT_EQ(column(window, TfPorovnani::DeferredTax),
                      QStringList({"1 890,00", "3 937,50", "4 305,00", "2 992,50", "0,00", ""}));
            EXPECT_EQ(
                column(window, TfPorovnani::YearTax),
                QStringList({"1 890,00", "2 047,50", "367,50", "-1 312,50", "-2 992,50", "0,00"}));

            // Two steps down, as the arrow key gives them.
            window->sazbaDane->setFocus();
            QTest::keyClick(window->sazbaDane, Qt::Key_Down);
            QTest::keyClick(window->sazbaDane, Qt::Key_Down);
            EXPECT_EQ(window->sazbaDane->text(), "19,00 %");
            EXPECT_EQ(column(window, TfPorovnani::DeferredTax),
                      QStringList({"1 710,00", "3 562,50", "3 895,00", "2 707,50", "0,00", ""}));
            EXPECT_EQ(
                column(window, TfPorovnani::YearTax),
                QStringList({"1 710,00", "1 852,50", "332,50", "-1 187,50", "-2 707,50", "0,00"}));
            EXPECT_EQ(column(window, TfPorovnani::Accelerated)[1], "32 000,00");
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(messages.texts(), QStringList());
        // It reads the two rate rows and writes nothing.
        EXPECT_EQ(log.statements, QStringList({"select * from def_odpisr where skupina=2\n",
                                               "select * from def_odpisz where skupina=2\n"}));
        EXPECT_EQ(card->suiDBEdit8->text(), "100 000,00");
        EXPECT_TRUE(card->suiDBComboBox2->currentText().isEmpty());
        EXPECT_EQ(card->rowsModel()->rowCount(), 0);
        messages.answer(1);
        press(card->suiButton2); // "Storno", "zahodit"
    });
    EXPECT_EQ(db.scalar(QStringLiteral("select concat_ws('|', cena, skupina, zp_odpisu) from "
                                       "karta where id=%1")
                            .arg(id)),
              "50000.00|0|");
    EXPECT_EQ(db.scalar("select count(*) from odpisy"), "0");
}

// A card without a price, date or group is refused with the plan generation's
// message and no window; a missing rate row leaves the other method and a
// note.
TEST_F(PorovnaniTest, RefusesAnIncompleteCardAndNotesAMissingRateRow) {
    insertCard("pora_cislo, cislokarty, cena, do_pouziti", "'1', 'I1', 80000, '2020-06-30'");
    db.admin().execute("delete from def_odpisr where skupina=1");
    whileCardShown("Opravakarty1", [&] {
        EXPECT_FALSE(whileComparisonShown([](TfPorovnani*) {}));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Není vyplněn údaj pro výpočet odpisů - skupina odpisu!");
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Stop);
        EXPECT_EQ(messages.shown[0].buttons, QStringList({"OK"}));

        // Group 1 (3 years), accelerated only: 100 / 3 = 33.33 %, 80000 x 0.3333
        // = 26664; 2 x 53336 / 3 = 35557.33 up to 35558; the 17778 left.
        choose(card->suiDBLookupComboBox1, "1");
        EXPECT_TRUE(whileComparisonShown([](TfPorovnani* window) {
            EXPECT_TRUE(window->poznamky->isVisible());
            EXPECT_EQ(window->poznamky->text(),
                      "Tabulka rovnoměrných odpisů nemá řádek pro skupinu 1: rovnoměrný odpis "
                      "nelze spočítat.");
            EXPECT_EQ(column(window, TfPorovnani::StraightLine), QStringList({"", "", "", ""}));
            EXPECT_EQ(column(window, TfPorovnani::Accelerated),
                      QStringList({"26 664,00", "35 558,00", "17 778,00", "80 000,00"}));
            EXPECT_EQ(column(window, TfPorovnani::DeferredTax), QStringList({"", "", "", ""}));
        }));
        EXPECT_EQ(messages.shown.size(), 1u);
    });
}

} // namespace
