// "Vyřazení majetku…" and the recomputation offered at "Uložit" in the real
// card window, offscreen, inside the card editing cycle. Expected rows are
// worked out by hand from the law.

#include "support/qtprinters.h"
#include "support/windowdriver.h"
#include "ui/tfvyrazeni.h"

using namespace kelvo;

namespace {

class DisposalWindowTest : public ::testing::Test, public test::WindowDriver {
  protected:
    DisposalWindowTest() : WindowDriver("disposalwin") {
        db.admin().execute("drop table if exists zhodnoceni, preruseni, vyrazeni");
    }
    qint64 insertPlannedCard(const QString& price, const char* method) {
        return insertCard("pora_cislo, cislokarty, cena, do_pouziti, sk_odpisu, zp_odpisu",
                          QStringLiteral("'1', 'I1', %1, '2024-03-15', '2', '%2'")
                              .arg(price, QString::fromUtf8(method)));
    }
    // A card planned and saved through the window, its years up to
    // `postedUpTo` posted.
    void planAndSave(int postedUpTo = 0) {
        whileCardShown("Opravakarty1", [&] {
            press(card->suiButton6);
            press(card->suiButton1);
        });
        if (postedUpTo > 0)
            db.admin().execute(QStringLiteral("update odpisy set odepsano = 'A', datum_odpisu = "
                                              "'2026-01-20 10:00:00' where rok <= %1")
                                   .arg(postedUpTo));
        messages.shown.clear();
    }
    // Every column of the posted rows, through the window's connection.
    QStringList postedRows() {
        const ResultSet result = connection->select(
            "select concat_ws('|', id, rok, koef_o, procento_o, korun_o, korun_do, opravka_u, "
            "opravka_d, zh, zh_d, korun_or, opravka_up, zh_p, korun_op, odepsano, datum_odpisu) "
            "from odpisy where odepsano = 'A' order by rok");
        QStringList rows;
        for (const QVariant& cell : result.cells)
            rows << cell.toString();
        return rows;
    }
    // Presses "Vyřazení majetku…" and, while its dialog is up, checks the date
    // it offers, types the date (when given) and the document, chooses the
    // reason and confirms with Enter.
    void dispose(const QString& offered, const QString& date, const QString& document,
                 const QString& reason) {
        whileDialogShown([&](Tfvyrazeni* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Vyřazení majetku");
            EXPECT_EQ(dialog->datum->text(), offered);
            if (!date.isEmpty())
                type(dialog->datum, date);
            type(dialog->doklad, document);
            choose(dialog->duvod, reason);
            QTest::keyClick(dialog->datum, Qt::Key_Return);
        });
    }
    // Presses "Vyřazení majetku…" and runs `script` while its dialog is up; a
    // dialog the script leaves open is cancelled. The timer belongs to this
    // scope, so that a dialog never shown leaves no shot for a later test.
    void whileDialogShown(const std::function<void(Tfvyrazeni*)>& script) {
        bool shown = false;
        QTimer whileShown;
        whileShown.setSingleShot(true);
        QObject::connect(&whileShown, &QTimer::timeout, card, [&] {
            Tfvyrazeni* dialog = card->vyrazeni;
            if (!dialog)
                return;
            shown = true;
            script(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        whileShown.start(0);
        press(card->Vyrazeni);
        EXPECT_TRUE(shown);
    }
};

struct DisposalCase {
    const char* name;
    const char* price;
    const char* method;
    const char* typedOnCard; // "Dat. vyřazení" typed before the command, or ""
    const char* offered;     // the date the dialog offers
    const char* typedInDialog;
    const char* reason;
    QStringList rows;
    const char* residual;
};

class DisposalYearTest : public DisposalWindowTest,
                         public ::testing::WithParamInterface<DisposalCase> {};

// The card's date of disposal, or today (the fixed clock: 15.1.2024), is
// offered; the rows, the card's date, document and flag and the recorded
// disposal are saved with the card.
TEST_P(DisposalYearTest, ClaimsHalfOfTheYearAndShowsTheResidual) {
    const DisposalCase& c = GetParam();
    const qint64 id = insertPlannedCard(c.price, c.method);
    const QString disposedOn = *c.typedInDialog ? c.typedInDialog : c.typedOnCard;
    whileCardShown("Opravakarty1", [&] {
        press(card->suiButton6);
        if (*c.typedOnCard)
            type(card->suiDBEdit12, c.typedOnCard);
        dispose(c.offered, c.typedInDialog, "V-1", c.reason);
        EXPECT_EQ(messages.texts(),
                  QStringList({QStringLiteral("Daňová zůstatková cena při vyřazení: %1 Kč")
                                   .arg(QLatin1String(c.residual))}));
        EXPECT_EQ(card->suiDBEdit12->text(), disposedOn);
        EXPECT_EQ(card->suiDBEdit13->text(), "V-1");
        EXPECT_EQ(lawRows(), c.rows);
        press(card->suiButton1);
    });
    EXPECT_EQ(messages.texts().last(), "Záznam uložen!");
    const QDate date = dateFormat.parse(disposedOn);
    EXPECT_EQ(db.scalar(QStringLiteral("select concat_ws('|', datum_vy, dokl_vy, vyrazen) from "
                                       "karta where id = %1")
                            .arg(id)),
              date.toString("yyyy-MM-dd") + "|V-1|A");
    EXPECT_EQ(db.column("select concat_ws('|', id_karta, datum, doklad, duvod) from vyrazeni"),
              QStringList({QString::number(id) + "|" + date.toString("yyyy-MM-dd") + "|V-1|" +
                           QString::fromUtf8(c.reason)}));
    EXPECT_EQ(lawRows(), c.rows);
}

const DisposalCase kYears[] = {
    // Half of 500001 x 11 % = 55000.11, rounded up 55001, is 27500.5, rounded
    // up 27501; 472500 remains.
    {"StraightLineInTheFirstYear",
     "500001",
     "rovnoměrně",
     "30.9.2024",
     "30.9.2024",
     "",
     "prodej",
     {"2024||11|27501|27501|472500|27501|27501|472500"},
     "472 500,00"},
    // Half of the last year's 2 x 40000 / 2 = 40000 is 20000; 20000 remains.
    {"AcceleratedInTheLastYear",
     "500000",
     "zrychleně",
     "",
     "15.1.2024",
     "1.2.2028",
     "likvidace",
     {"2024|5|20|100000|100000|400000|100000|100000|400000",
      "2025|5|20|160000|260000|240000|160000|260000|240000",
      "2026|4|25|120000|380000|120000|120000|380000|120000",
      "2027|3|33.33|80000|460000|40000|80000|460000|40000",
      "2028|2|50|20000|480000|20000|20000|480000|20000"},
     "20 000,00"},
};

INSTANTIATE_TEST_SUITE_P(Law, DisposalYearTest, ::testing::ValuesIn(kYears),
                         [](const auto& info) { return std::string(info.param.name); });

// 2024 and 2025 posted. The dialog's "Storno" does nothing; a disposal before
// the posted years is refused; on 30.6.2026 half of 2 x 240000 / 4 = 120000
// is claimed, 60000, and 180000 remains, the posted rows unchanged byte for
// byte. "Storno" of the card window undoes it all.
TEST_F(DisposalWindowTest, PostedYearsStayAndStornoUndoesTheDisposal) {
    const qint64 id = insertPlannedCard("500000", "zrychleně");
    planAndSave(2025);
    const QString planned = allRows();
    const QString cardBefore = db.scalar(QStringLiteral("select concat_ws('|', datum_vy, dokl_vy, "
                                                        "vyrazen) from karta where id = %1")
                                             .arg(id));
    whileCardShown("Opravakarty1", [&] {
        const QStringList posted = postedRows();
        ASSERT_EQ(posted.size(), 2);
        whileDialogShown([](Tfvyrazeni* dialog) {
            EXPECT_FALSE(dialog->undoButton->isVisible()); // nothing recorded yet
            dialog->cancelButton->click();
        });
        EXPECT_EQ(messages.texts(), QStringList());

        dispose("15.1.2024", "1.6.2024", "V-0", "prodej");
        EXPECT_EQ(messages.texts(),
                  QStringList({"Majetek nelze vyřadit v roce 2024, po něm následují zaúčtované "
                               "roky."}));
        EXPECT_EQ(card->suiDBEdit12->text(), "");

        dispose("15.1.2024", "30.6.2026", "V-1", "jiný");
        EXPECT_EQ(messages.texts().last(), "Daňová zůstatková cena při vyřazení: 180 000,00 Kč");
        EXPECT_EQ(lawRows(), QStringList({"2024|5|20|100000|100000|400000|100000|100000|400000",
                                          "2025|5|20|160000|260000|240000|160000|260000|240000",
                                          "2026|4|25|60000|320000|180000|60000|320000|180000"}));
        EXPECT_EQ(postedRows(), posted);
        ASSERT_EQ(card->rowsModel()->rowCount(), 3);
        EXPECT_EQ(gridCell(2, "zh_d"), "180 000,00");

        messages.answer(1); // "zahodit"
        press(card->suiButton2);
    });
    EXPECT_EQ(allRows(), planned);
    EXPECT_EQ(db.scalar("select count(*) from vyrazeni"), "0");
    EXPECT_EQ(db.scalar(QStringLiteral("select concat_ws('|', datum_vy, dokl_vy, vyrazen) from "
                                       "karta where id = %1")
                            .arg(id)),
              cardBefore);
}

// A disposal recorded by mistake and saved is taken back in a later cycle:
// the dialog offers the recorded date, document and reason and "Zrušit
// vyřazení", after which the whole plan is back and the card is held again.
TEST_F(DisposalWindowTest, RecordedDisposalCanBeTakenBack) {
    const qint64 id = insertPlannedCard("500000", "zrychleně");
    planAndSave();
    const QStringList planned = lawRows(); // rewritten rows get new ids
    whileCardShown("Opravakarty1", [&] {
        dispose("15.1.2024", "30.6.2026", "V-1", "prodej");
        press(card->suiButton1);
    });
    EXPECT_EQ(db.scalar("select count(*) from odpisy"), "3");
    messages.shown.clear();
    // A discarded card is listed once the list shows every card.
    form->findChild<QAction*>("Zobrazitjenaktuln1")->trigger();
    form->list().query().locate("id", id);

    whileCardShown("Opravakarty1", [&] {
        whileDialogShown([](Tfvyrazeni* dialog) {
            EXPECT_EQ(dialog->datum->text(), "30.6.2026");
            EXPECT_EQ(dialog->doklad->text(), "V-1");
            EXPECT_EQ(dialog->duvod->currentText(), "prodej");
            ASSERT_TRUE(dialog->undoButton->isVisible());
            dialog->undoButton->click();
        });
        EXPECT_EQ(card->suiDBEdit12->text(), "");
        EXPECT_EQ(card->suiDBEdit13->text(), "");
        ASSERT_EQ(card->rowsModel()->rowCount(), 5);
        press(card->suiButton1);
    });
    EXPECT_EQ(messages.texts(), QStringList({"Záznam uložen!"}));
    EXPECT_EQ(lawRows(), planned);
    EXPECT_EQ(db.scalar("select count(*) from vyrazeni"), "0");
    EXPECT_EQ(db.scalar(QStringLiteral("select concat_ws('|', ifnull(datum_vy, '-'), dokl_vy, "
                                       "vyrazen) from karta where id = %1")
                            .arg(id)),
              "-||N");
}

// Straight-line 500000 of group 2, 2024 and 2025 posted (55000 and 111250),
// the price corrected to 600000. Its plan claims 66000 and 600000 x 22.25 % =
// 133500 in those years, 199500 against the 166250 posted, so 2026 takes up
// 33250: 166750, 333000 depreciated, 267000 left; then 133500 a year.
// "Ponechat" at the next correction saves the card and leaves the rows.
TEST_F(DisposalWindowTest, CorrectedPriceIsRecomputedOrKeptAtSave) {
    const qint64 id = insertPlannedCard("500000", "rovnoměrně");
    planAndSave(2025);
    const QStringList recomputed{"2024||11|55000|55000|445000|55000|55000|445000",
                                 "2025||22.25|111250|166250|333750|111250|166250|333750",
                                 "2026||22.25|166750|333000|267000|166750|333000|267000",
                                 "2027||22.25|133500|466500|133500|133500|466500|133500",
                                 "2028||22.25|133500|600000|0|133500|600000|0"};
    const QString question =
        "Odpisový plán karty neodpovídá změně: vstupní cena.\nPřepočítat roky, které ještě "
        "nejsou zaúčtovány? Zaúčtované roky zůstanou beze změny.";

    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit8, "600000");
        messages.answer(1); // "Přepočítat"
        press(card->suiButton1);
    });
    EXPECT_EQ(messages.texts(), QStringList({question, "Záznam uložen!"}));
    EXPECT_EQ(messages.shown[0].buttons, QStringList({"Přepočítat", "Ponechat"}));
    EXPECT_EQ(lawRows(), recomputed);
    EXPECT_EQ(db.scalar(QStringLiteral("select concat(cena) from karta where id = %1").arg(id)),
              "600000.00");

    messages.shown.clear();
    const QString rows = allRows();
    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit8, "700000");
        messages.answer(2); // "Ponechat"
        press(card->suiButton1);
    });
    EXPECT_EQ(messages.texts(), QStringList({QString(question), "Záznam uložen!"}));
    EXPECT_EQ(allRows(), rows);
    EXPECT_EQ(db.scalar(QStringLiteral("select concat(cena) from karta where id = %1").arg(id)),
              "700000.00");
}

// "Uložit" of a planned card whose price, date, group and method are as they
// were asks nothing and sends the cycle's statements only.
TEST_F(DisposalWindowTest, UnchangedCardSavesWithTheCyclesStatementsOnly) {
    const QString id = QString::number(insertPlannedCard("500000", "rovnoměrně"));
    planAndSave();
    test::StatementLog log(*connection);
    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit2, "Lis");
        press(card->suiButton1);
    });
    EXPECT_EQ(messages.texts(), QStringList({"Záznam uložen!"}));
    EXPECT_EQ(log.statements,
              QStringList({
                  "start transaction",
                  "select * from karta where id=\n" + id,
                  "select * from odpisy where id_karta = " + id + "\norder by rok",
                  "select id, pora_cislo, nazev from karta where cislokarty=\"I1\" and id<>" + id +
                      " order by id limit 1",
                  "update karta set nazev=\"Lis\" where id=" + id,
                  "commit",
                  "select * from karta where vyrazen=\"N\"\norder by pora_cislo",
                  "update odpisy,karta set odpisy.pora_cislo=karta.pora_cislo,"
                  "odpisy.cislokarty=karta.cislokarty,odpisy.nazev=karta.nazev\n"
                  ",odpisy.dat_zhod=karta.dat_zhod,odpisy.dokl_zhod=karta.dokl_zhod,"
                  "odpisy.koruny=karta.koruny,odpisy.cena=karta.cena\n"
                  ",odpisy.datum_za=karta.datum_za,odpisy.dokl_za=karta.dokl_za,"
                  "odpisy.misto=karta.misto,odpisy.sk_odpisu=karta.sk_odpisu\n"
                  ",odpisy.opravky=karta.opravky,odpisy.zp_odpisu=karta.zp_odpisu where "
                  "odpisy.id_karta=karta.id",
              }));
}

} // namespace
