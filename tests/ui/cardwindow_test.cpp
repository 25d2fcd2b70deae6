// The card window in the card editing cycles, driven as a user drives it: the
// cycle starts from the main window's menu, the card window is shown modally,
// and the script below types, chooses and presses while it is up.

#include "support/qtprinters.h"
#include "support/windowdriver.h"

#include <QColor>

using namespace kelvo;

namespace {

class CardWindowTest : public ::testing::Test, public test::WindowDriver {
  protected:
    CardWindowTest() : WindowDriver("cardwin") {}

    // Types into an input that has the focus, as a user does before leaving it.
    void typeFocused(QLineEdit* edit, const QString& text) {
        QApplication::setActiveWindow(card);
        edit->setFocus();
        type(edit, text);
    }
};

TEST_F(CardWindowTest, NewCardTypedAndPlannedIsSavedWithItsRows) {
    whileCardShown("Novkarta1", [&] {
        EXPECT_EQ(card->windowTitle(), "Karta položky");
        EXPECT_TRUE(card->suiButton6->isEnabled());
        type(card->suiDBEdit1, "7");
        type(card->suiDBEdit3, "INV7");
        type(card->suiDBEdit2, "Lis hydraulický");
        type(card->suiDBEdit8, "100000");
        type(card->suiDBEdit11, "15.3.2014");
        choose(card->suiDBComboBox2, "rovnoměrně");
        choose(card->suiDBLookupComboBox1, "2");
        EXPECT_EQ(card->ZQuery4.asString("sk_odpisu"), "2"); // the plan reads this row

        press(card->suiButton6);
        EXPECT_EQ(messages.texts(), QStringList());
        ASSERT_EQ(card->rowsModel()->rowCount(), 5);
        const QStringList amounts{"11 000,00", "22 250,00", "22 250,00", "22 250,00", "22 250,00"};
        const QStringList residues{"89 000,00", "66 750,00", "44 500,00", "22 250,00", "0,00"};
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(gridCell(row, "rok"), QString::number(2014 + row));
            EXPECT_EQ(gridCell(row, "korun_o"), amounts[row]);
            EXPECT_EQ(gridCell(row, "korun_do"), amounts[row]);
            EXPECT_EQ(gridCell(row, "zh"), residues[row]);
        }
        EXPECT_EQ(gridCell(1, "procento_o"), "22,25");
        EXPECT_EQ(card->suiDBEdit8->text(), "100 000,00");
        press(card->suiButton1);
    });

    EXPECT_EQ(messages.texts(), QStringList({"Záznam uložen!"}));
    const QString id = db.scalar("select id from karta where cislokarty='INV7'");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(db.scalar("select concat_ws('|', pora_cislo, nazev, cena, do_pouziti, sk_odpisu, "
                        "zp_odpisu, skupina, rokyodpisu) from karta where id=" + id),
              "7|Lis hydraulický|100000.00|2014-03-15|2|rovnoměrně|2|5");
    EXPECT_EQ(db.column("select concat_ws('|', rok, korun_o, zh, nazev) from odpisy where id_karta=" +
                        id + " order by rok"),
              QStringList({"2014|11000.00|89000.00|Lis hydraulický",
                           "2015|22250.00|66750.00|Lis hydraulický",
                           "2016|22250.00|44500.00|Lis hydraulický",
                           "2017|22250.00|22250.00|Lis hydraulický",
                           "2018|22250.00|0.00|Lis hydraulický"}));
    EXPECT_EQ(form->list().query().asString("id"), id);
}

TEST_F(CardWindowTest, StornoAsksAndOnlyZahoditEndsTheCycleWithNothingWritten) {
    insertCard("pora_cislo, cislokarty, nazev", "'1', 'I1', 'Vrtačka'");
    whileCardShown("Opravakarty1", [&] {
        EXPECT_EQ(card->suiDBEdit2->text(), "Vrtačka");
        type(card->suiDBEdit2, "Soustruh");
        messages.answer(2); // "zpět"
        press(card->suiButton2);
        EXPECT_TRUE(card->isVisible());
        messages.answer(1); // "zahodit"
        press(card->suiButton2);
        EXPECT_FALSE(card->isVisible());
    });
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Opravdu zahodit všechny změny?");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, QStringList({"zahodit", "zpět"}));
    EXPECT_EQ(db.scalar("select nazev from karta"), "Vrtačka");
}

TEST_F(CardWindowTest, PlanButtonFollowsTheGroupNumberAndTitleBarCloseAsksNothing) {
    insertCard("pora_cislo, cislokarty, skupina", "'1', 'I1', 2");
    whileCardShown("Opravakarty1", [&] {
        EXPECT_FALSE(card->suiButton6->isEnabled());
        press(card->suiButton4); // "Nová karta"
        EXPECT_TRUE(card->suiButton6->isEnabled());
        EXPECT_EQ(card->suiDBEdit3->text(), "");
        press(card->suiButton3); // "Tisk karty" runs the main window's command
        EXPECT_EQ(printed, 1);
        card->close();
    });
    EXPECT_EQ(messages.texts(), QStringList());
    // The cancelled cycle removes the empty card "Nová karta" left behind.
    EXPECT_EQ(db.scalar("select count(*) from karta"), "1");

    insertCard("pora_cislo, cislokarty, skupina", "'2', 'I2', 0");
    whileCardShown("Opravakarty1", [&] { EXPECT_TRUE(card->suiButton6->isEnabled()); });
}

TEST_F(CardWindowTest, AFailingCommandShowsTheErrorAndTheWindowStaysOpen) {
    insertCard("pora_cislo, cislokarty, nazev", "'1', 'I1', 'Vrtačka'");
    // The clone's work table cannot be dropped when a view has its name.
    db.admin().execute("create view _pkarta as select 1 as x");
    whileCardShown("Opravakarty1", [&] {
        press(card->suiButton5);
        EXPECT_EQ(messages.errors.size(), 1);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->suiDBEdit2->text(), "Vrtačka");
        press(card->suiButton1);
    });
    db.admin().execute("drop view _pkarta");
    EXPECT_EQ(messages.texts(), QStringList({"Záznam uložen!"}));
    EXPECT_EQ(db.scalar("select count(*) from karta"), "1");
}

TEST_F(CardWindowTest, DoubleClickCycleCopiesTheTypedInUseDateIntoTheRows) {
    const qint64 id = insertCard("pora_cislo, cislokarty, do_pouziti", "'1', 'I1', '2014-03-15'");
    db.admin().execute(QStringLiteral("insert into odpisy (id_karta, rok) values (%1, '2014')").arg(id));
    auto doubleClick = [&] {
        emit form->suiDBGrid1->doubleClicked(form->listModel()->index(0, 1));
    };
    whileCardShown(doubleClick, [&] {
        type(card->suiDBEdit11, "1.2.2015");
        press(card->suiButton1);
    });
    EXPECT_EQ(db.scalar("select do_pouziti from odpisy"), "2015-02-01");
    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit11, "2.2.2016");
        press(card->suiButton1);
    });
    EXPECT_EQ(db.scalar("select do_pouziti from karta"), "2016-02-02");
    EXPECT_EQ(db.scalar("select do_pouziti from odpisy"), "2015-02-01"); // the menu form keeps it
}

TEST_F(CardWindowTest, EnterMovesTheFocusLikeTabAndWritesTheInput) {
    insertCard("pora_cislo, cislokarty, nazev", "'1', 'I1', 'Vrtačka'");
    whileCardShown("Opravakarty1", [&] {
        QApplication::setActiveWindow(card);
        card->suiDBEdit2->setFocus();
        type(card->suiDBEdit2, "Bagr");
        QTest::keyClick(card->suiDBEdit2, Qt::Key_Return);
        EXPECT_EQ(card->focusWidget(), card->suiDBEdit4);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->ZQuery1.asString("nazev"), "Bagr");
        card->suiDBEdit13->setFocus();
        QTest::keyClick(card->suiDBEdit13, Qt::Key_Enter);
        EXPECT_EQ(card->focusWidget(), card->suiDBComboBox2);
        press(card->suiButton1);
    });
    EXPECT_EQ(db.scalar("select nazev from karta"), "Bagr");
}

TEST_F(CardWindowTest, UnreadableDatesAndNumbersAreReportedAndNotWritten) {
    insertCard("pora_cislo, cislokarty, cena, datum_za", "'1', 'I1', 500, '2020-01-05'");
    struct Case {
        QLineEdit* Tfkarta::*edit;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {&Tfkarta::suiDBEdit9, "31.2.2014", "„31.2.2014“ není platné datum."},
        {&Tfkarta::suiDBEdit12, "zítra", "„zítra“ není platné datum."},
        {&Tfkarta::suiDBEdit8, "12a", "„12a“ není platné číslo."},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        db.admin().execute("update karta set cena=500, datum_za='2020-01-05'");
        whileCardShown("Opravakarty1", [&] {
            type(card->*c.edit, QString::fromUtf8(c.text));
            press(card->suiButton1); // refused: the window stays open
            EXPECT_TRUE(card->isVisible());
            EXPECT_EQ(card->ZQuery1.asString("datum_za"), "2020-01-05");
            EXPECT_EQ(card->ZQuery1.asFloat("cena"), 500);
            type(card->*c.edit, "");
            card->suiDBEdit8->setText("");
            type(card->suiDBEdit8, "1 234,5");
            type(card->suiDBEdit9, "05.01.2020");
            press(card->suiButton1);
        });
        EXPECT_EQ(messages.texts(),
                  QStringList({QString::fromUtf8(c.message), "Záznam uložen!"}))
            << c.text;
        EXPECT_EQ(db.scalar("select concat_ws('|', cena, datum_za) from karta"),
                  "1234.50|2020-01-05");
    }

    // The plan generation keeps its own check of the in-use date, one message.
    messages.shown.clear();
    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit11, "31.2.2014");
        press(card->suiButton6);
        EXPECT_EQ(messages.texts(), QStringList({"Chyba údaje pro výpočet odpisů - datum!"}));
    });
}

TEST_F(CardWindowTest, GridEditOfAnExistingRowIsWrittenAtSave) {
    const qint64 id = insertCard("pora_cislo, cislokarty", "'1', 'I1'");
    db.admin().execute(QStringLiteral("insert into odpisy (id_karta, rok, korun_o) values "
                                      "(%1, '2014', 1000), (%1, '2015', 2000)")
                           .arg(id));
    whileCardShown("Opravakarty1", [&] {
        ASSERT_EQ(card->rowsModel()->rowCount(), 2); // no blank append row
        typeIntoGrid(1, "korun_o", "2500");
        press(card->suiButton1);
    });
    EXPECT_EQ(db.column("select korun_o from odpisy order by rok"),
              QStringList({"1000", "2500"}));
}

// A sequence number of blanks is refused as an empty one: the server takes it
// for empty, and the next cancelled edit would delete such a card with its rows.
TEST_F(CardWindowTest, SequenceNumberOfBlanksIsRefusedLikeAnEmptyOne) {
    const qint64 id = insertCard("pora_cislo, cislokarty, nazev", "'1', 'I1', 'Vrtačka'");
    db.admin().execute(
        QStringLiteral("insert into odpisy (id_karta, rok, odepsano) values (%1, '2014', 'A')")
            .arg(id));
    for (const char* number : {"", "   "}) {
        messages = test::ScriptedMessages();
        whileCardShown("Opravakarty1", [&] {
            type(card->suiDBEdit1, QString::fromLatin1(number));
            type(card->suiDBEdit2, "Soustruh");
            press(card->suiButton1);
            EXPECT_TRUE(card->isVisible());
            EXPECT_EQ(card->suiDBEdit2->text(), "Soustruh");
            messages.answer(1); // "zahodit"
            press(card->suiButton2);
        });
        EXPECT_EQ(messages.texts(), QStringList({"Nelze ukládat bez vyplněného pořadového čísla!",
                                                 "Opravdu zahodit všechny změny?"}))
            << '"' << number << '"';
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        // The cancelled cycle removes cards without a sequence number; this one stays.
        EXPECT_EQ(db.scalar(QStringLiteral(
                                "select concat_ws('|', pora_cislo, nazev) from karta where id=%1")
                                .arg(id)),
                  "1|Vrtačka");
        EXPECT_EQ(
            db.scalar(QStringLiteral("select count(*) from odpisy where id_karta=%1").arg(id)),
            "1");
    }
}

// The new-card cycle would drop a card without an inventory number, and the plan
// with it: "Uložit" refuses it and the window keeps everything.
TEST_F(CardWindowTest, NewCardWithoutInventoryNumberIsRefusedAndKeepsWhatWasTypedAndPlanned) {
    const char* numbers[] = {"", "   "};
    for (int i = 0; i < 2; ++i) {
        messages = test::ScriptedMessages();
        const QString number = QStringLiteral("INV%1").arg(i);
        whileCardShown("Novkarta1", [&] {
            type(card->suiDBEdit1, "7");
            type(card->suiDBEdit3, QString::fromLatin1(numbers[i]));
            type(card->suiDBEdit2, "Lis hydraulický");
            type(card->suiDBEdit8, "100000");
            type(card->suiDBEdit11, "15.3.2014");
            choose(card->suiDBComboBox2, "rovnoměrně");
            choose(card->suiDBLookupComboBox1, "2");
            press(card->suiButton6);
            ASSERT_EQ(card->rowsModel()->rowCount(), 5);

            press(card->suiButton1);
            EXPECT_TRUE(card->isVisible());
            EXPECT_EQ(card->suiDBEdit1->text(), "7");
            EXPECT_EQ(card->suiDBEdit2->text(), "Lis hydraulický");
            EXPECT_EQ(card->rowsModel()->rowCount(), 5);
            EXPECT_EQ(gridCell(4, "zh"), "0,00");

            type(card->suiDBEdit3, number);
            press(card->suiButton1);
        });
        ASSERT_EQ(messages.texts(), QStringList({kSaveNeedsInventoryNumber, "Záznam uložen!"}))
            << '"' << numbers[i] << '"';
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(messages.shown[0].caption, "Zerut");
        EXPECT_EQ(
            db.column("select concat_ws('|', k.pora_cislo, k.nazev, count(o.id)) from karta k "
                      "join odpisy o on o.id_karta=k.id where k.cislokarty='" +
                      number + "' group by k.id"),
            QStringList{"7|Lis hydraulický|5"});
    }
}

// After "Nová karta" or "Klonovat záznam" the window shows another card, and the
// cycle saves (or, in a new-card cycle without an inventory number, drops) the
// card shown. So the new-card cycle asks for the number of whatever card it
// shows; an edit cycle saves the card shown as it is.
TEST_F(CardWindowTest, InventoryNumberIsNeededForWhateverCardANewCardCycleEndsOn) {
    insertCard("pora_cislo, cislokarty, nazev", "'1', 'I1', 'Vrtačka'");
    struct Case {
        const char* menuItem;
        QPushButton* Tfkarta::*button;
        const char* number; // of the card saved
        bool refused;
    };
    const Case cases[] = {
        {"Novkarta1", &Tfkarta::suiButton4, "I2", true},
        {"Novkarta1", &Tfkarta::suiButton5, "I3", true},
        {"Opravakarty1", &Tfkarta::suiButton4, "", false},
    };
    for (const Case& c : cases) {
        messages = test::ScriptedMessages();
        whileCardShown(c.menuItem, [&] {
            press(card->*c.button);
            EXPECT_EQ(card->suiDBEdit3->text(), "");
            type(card->suiDBEdit1, "9");
            press(card->suiButton1);
            EXPECT_EQ(card->isVisible(), c.refused);
            if (card->isVisible()) {
                type(card->suiDBEdit3, QString::fromLatin1(c.number));
                press(card->suiButton1);
            }
        });
        QStringList expected{"Záznam uložen!"};
        if (c.refused)
            expected.prepend(kSaveNeedsInventoryNumber);
        EXPECT_EQ(messages.texts(), expected) << c.menuItem << ' ' << c.number;
        EXPECT_EQ(
            db.scalar(QStringLiteral(
                          "select count(*) from karta where pora_cislo='9' and cislokarty='%1'")
                          .arg(QLatin1String(c.number))),
            "1");
        db.admin().execute("delete from karta where pora_cislo='9'");
    }
}

// Two cards with one inventory number mix their rows in every print that joins
// on it: "Uložit" refuses a number another card has and names that card. Cards
// that already share one are left as they are until one of them is saved.
TEST_F(CardWindowTest, InventoryNumberAnotherCardHasIsRefusedAndThatCardNamed) {
    insertCard("pora_cislo, cislokarty, nazev", "'1', 'INV-1', 'Vrtačka'");
    const qint64 shared = insertCard("pora_cislo, cislokarty, nazev", "'3', 'SPOL', 'Pila'");
    insertCard("pora_cislo, cislokarty, nazev", "'4', 'SPOL', 'Hoblík'");
    const qint64 id = insertCard("pora_cislo, cislokarty, nazev", "'2', 'INV-2', 'Lis'");
    auto taken = [](const char* number, const char* by) {
        return QStringLiteral("Inventární číslo „%1“ už má karta s pořadovým číslem %2. "
                              "Zadejte jiné inventární číslo.")
            .arg(QString::fromUtf8(number).trimmed(), QString::fromUtf8(by));
    };
    struct Case {
        const char* menuItem;
        qint64 card;        // 0: a new card
        const char* taken;  // typed first, refused
        const char* by;     // the card named
        const char* number; // typed then, saved
    };
    const Case cases[] = {
        {"Opravakarty1", id, "inv-1 ", "„1“ (Vrtačka)", "INV-5"},
        {"Novkarta1", 0, "INV-5", "„2“ (Lis)", "INV-6"},
        // Saved unchanged, a number shared before is refused too.
        {"Opravakarty1", shared, "SPOL", "„4“ (Hoblík)", "SPOL-3"},
    };
    for (const Case& c : cases) {
        messages = test::ScriptedMessages();
        if (c.card)
            form->list().query().locate("id", c.card);
        whileCardShown(c.menuItem, [&] {
            if (!c.card)
                type(card->suiDBEdit1, "8");
            type(card->suiDBEdit3, QString::fromUtf8(c.taken));
            press(card->suiButton1);
            EXPECT_TRUE(card->isVisible());
            type(card->suiDBEdit3, QString::fromUtf8(c.number));
            press(card->suiButton1);
        });
        EXPECT_EQ(messages.texts(), QStringList({taken(c.taken, c.by), "Záznam uložen!"}))
            << c.taken;
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from karta where cislokarty='%1'")
                                .arg(QLatin1String(c.number))),
                  "1");
    }
    EXPECT_EQ(
        db.column("select concat_ws('|', pora_cislo, cislokarty) from karta order by pora_cislo"),
        QStringList({"1|INV-1", "2|INV-5", "3|SPOL-3", "4|SPOL", "8|INV-6"}));
}

// "Nová karta" and "Klonovat záznam" replace the card shown: what of it is not
// stored yet is dropped only after the question "Storno" asks, and "zpět"
// leaves everything as it was without a statement. Being in edit mode, or a
// value set to what it was, is no change.
TEST_F(CardWindowTest, NewCardAndCloneAskBeforeDroppingWhatIsNotStored) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool asks;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"the name typed as it was", [this] { type(card->suiDBEdit2, "Vrtačka"); }, false},
        {"the group chosen as it was", [this] { choose(card->suiDBLookupComboBox1, "2"); }, false},
        {"a name typed, the input not left", [this] { type(card->suiDBEdit2, "Soustruh"); }, true},
        {"a name written into the card",
         [this] {
             typeFocused(card->suiDBEdit2, "Soustruh");
             QTest::keyClick(card->suiDBEdit2, Qt::Key_Return);
         },
         true},
        {"another method chosen", [this] { choose(card->suiDBComboBox2, "zrychleně"); }, true},
        {"a price typed that cannot be read", [this] { type(card->suiDBEdit8, "12a"); }, true},
        {"a cell of the rows grid typed into", [this] { typeIntoGrid(0, "korun_o", "2500"); },
         true},
    };
    const qint64 id = insertCard("pora_cislo, cislokarty, nazev, sk_odpisu, zp_odpisu",
                                 "'1', 'I1', 'Vrtačka', '2', 'rovnoměrně'");
    db.admin().execute(
        QStringLiteral("insert into odpisy (id_karta, rok, korun_o) values (%1, '2014', 1000)")
            .arg(id));
    for (const Case& c : cases) {
        for (QPushButton* Tfkarta::*button : {&Tfkarta::suiButton4, &Tfkarta::suiButton5}) {
            SCOPED_TRACE(std::string(c.what) +
                         (button == &Tfkarta::suiButton4 ? ", Nová karta" : ", Klonovat záznam"));
            messages.shown.clear();
            whileCardShown("Opravakarty1", [&] {
                c.change();
                const QString name = card->suiDBEdit2->text();
                const QString price = card->suiDBEdit8->text();
                if (c.asks) {
                    test::StatementLog log(*connection);
                    messages.answer(2); // "zpět"
                    press(card->*button);
                    EXPECT_EQ(log.statements, QStringList());
                    EXPECT_EQ(card->ZQuery1.asInteger("id"), id);
                    EXPECT_EQ(card->suiDBEdit2->text(), name);
                    EXPECT_EQ(card->suiDBEdit8->text(), price);
                    EXPECT_EQ(card->rowsModel()->rowCount(), 1);
                    ASSERT_EQ(messages.shown.size(), 1u);
                    EXPECT_EQ(messages.shown[0].text, "Opravdu zahodit všechny změny?");
                    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
                    EXPECT_EQ(messages.shown[0].buttons, QStringList({"zahodit", "zpět"}));
                    messages.answer(1); // "zahodit"
                }
                press(card->*button);
                EXPECT_NE(card->ZQuery1.asInteger("id"), id);
                EXPECT_EQ(card->rowsModel()->rowCount(), 0);
                EXPECT_EQ(messages.shown.size(), c.asks ? 2u : 0u);
            });
            // The cancelled cycle removes the cards left without a sequence
            // number; this only makes sure that no case sees another's card.
            db.admin().execute(QStringLiteral("delete from karta where id<>%1").arg(id));
        }
    }
    EXPECT_EQ(db.scalar("select concat_ws('|', nazev, zp_odpisu) from karta"),
              "Vrtačka|rovnoměrně");
    EXPECT_EQ(db.scalar("select korun_o from odpisy"), "1000");
}

// The clone shows the values it copied as soon as it is shown, not only after
// something is typed; a new card shows its defaults.
TEST_F(CardWindowTest, CloneShowsTheCopiedValuesAtOnce) {
    insertCard("pora_cislo, cislokarty, nazev, dodavatel, cena, koruny, datum_za, do_pouziti, "
               "misto, poznamka, sk_odpisu, zp_odpisu, skupina",
               "'1', 'I1', 'Vrtačka', 'Stroje s.r.o.', 12500.5, 300, '2020-01-05', "
               "'2020-02-01', 'Dílna', 'Na stole', '2', 'rovnoměrně', 2");
    whileCardShown("Opravakarty1", [&] {
        press(card->suiButton5);
        EXPECT_EQ(messages.errors, QStringList());
        const struct {
            QLineEdit* edit;
            const char* shown;
        } inputs[] = {
            {card->suiDBEdit1, ""},          {card->suiDBEdit3, ""},
            {card->suiDBEdit2, "Vrtačka"},   {card->suiDBEdit4, "Stroje s.r.o."},
            {card->suiDBEdit8, "12 500,50"}, {card->suiDBEdit7, "300"},
            {card->suiDBEdit9, "5.1.2020"},  {card->suiDBEdit11, "1.2.2020"},
            {card->suiDBEdit15, "Dílna"},    {card->suiDBEdit14, "Na stole"},
            {card->suiDBEdit12, ""},
        };
        for (const auto& input : inputs)
            EXPECT_EQ(input.edit->text(), QString::fromUtf8(input.shown))
                << qPrintable(input.edit->objectName());
        EXPECT_EQ(card->suiDBComboBox2->currentIndex(), -1);
        EXPECT_EQ(card->suiDBLookupComboBox1->currentIndex(), -1);
        EXPECT_TRUE(card->suiButton6->isEnabled());

        press(card->suiButton4);
        EXPECT_EQ(card->suiDBEdit2->text(), "");
        EXPECT_EQ(card->suiDBEdit8->text(), "0,00");
    });
}

// A value the database would refuse is refused while the window is open: when
// its input is left and by every command that writes pending input, with the
// data layer's message. The window keeps what was typed; the card keeps its
// value. A text fits as long as the column counts it in cp1250.
TEST_F(CardWindowTest, ValuesTheDatabaseRefusesAreRefusedInTheOpenWindow) {
    const qint64 id =
        insertCard("pora_cislo, cislokarty, nazev, cena, koruny", "'1', 'I1', 'Vrtačka', 500, 20");
    db.admin().execute(
        QStringLiteral("insert into odpisy (id_karta, rok, korun_o) values (%1, '2014', 100)")
            .arg(id));
    const QString noCp1250 = QStringLiteral(
        "Text obsahuje znak „→“ (U+2192), který databáze v kódování cp1250 nedokáže uložit.");
    const struct {
        QLineEdit* Tfkarta::*edit;
        const char* field;
        const char* typed;
        QString message;
    } values[] = {
        {&Tfkarta::suiDBEdit8, "cena", "12 345 678 901", kNumberOutOfRangeText},
        {&Tfkarta::suiDBEdit8, "cena", "9999999999,995", kNumberOutOfRangeText},
        {&Tfkarta::suiDBEdit7, "koruny", "-10000000000", kNumberOutOfRangeText},
        {&Tfkarta::suiDBEdit2, "nazev", "Vrtačka → vlevo", noCp1250},
    };
    const struct {
        const char* how;
        std::function<void(QLineEdit*)> leave;
    } ways[] = {
        {"Enter", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }},
        {"Uložit", [this](QLineEdit*) { press(card->suiButton1); }},
        {"Generace vět odpisů", [this](QLineEdit*) { press(card->suiButton6); }},
        {"Posunout odpis", [this](QLineEdit*) { card->Posunodpisu1->trigger(); }},
    };
    for (const auto& value : values) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(value.typed) + ", " + way.how);
            messages.shown.clear();
            test::StatementLog log(*connection);
            whileCardShown("Opravakarty1", [&] {
                log.statements.clear();
                QLineEdit* edit = card->*value.edit;
                const QVariant before = card->ZQuery1.value(value.field);
                typeFocused(edit, QString::fromUtf8(value.typed));
                way.leave(edit);
                EXPECT_TRUE(card->isVisible());
                ASSERT_EQ(messages.texts(), QStringList{value.message});
                EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
                EXPECT_EQ(edit->text(), QString::fromUtf8(value.typed));
                EXPECT_EQ(card->ZQuery1.value(value.field), before);
                EXPECT_EQ(log.statements, QStringList());
            });
        }
    }
    EXPECT_EQ(db.scalar("select concat_ws('|', nazev, cena, koruny) from karta"),
              "Vrtačka|500.00|20.00");
    EXPECT_EQ(db.scalar("select korun_o from odpisy"), "100");

    // Thirty letters of two bytes each in UTF-8 are thirty in cp1250: they fit.
    messages.shown.clear();
    const QString thirty(30, QChar(u'Ž'));
    whileCardShown("Opravakarty1", [&] {
        typeFocused(card->suiDBEdit2, thirty + QStringLiteral("Ž"));
        EXPECT_EQ(card->suiDBEdit2->text(), thirty);
        press(card->suiButton1);
    });
    EXPECT_EQ(messages.texts(), QStringList({"Záznam uložen!"}));
    EXPECT_EQ(db.scalar("select nazev from karta"), thirty);
}

// Posted years are booked history: the grid shows them as posted and does not
// let them be changed; the other years stay editable.
TEST_F(CardWindowTest, PostedRowsAreShownAsPostedAndCannotBeChanged) {
    const qint64 id = insertCard("pora_cislo, cislokarty", "'1', 'I1'");
    db.admin().execute(
        QStringLiteral("insert into odpisy (id_karta, rok, korun_o, odepsano, datum_odpisu) values "
                       "(%1, '2014', 1000, 'A', '2015-01-10'), (%1, '2015', 2000, 'N', null)")
            .arg(id));
    whileCardShown("Opravakarty1", [&] {
        QueryTableModel* model = card->rowsModel();
        ASSERT_EQ(model->rowCount(), 2);
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex posted = model->index(0, column);
            const QModelIndex open = model->index(1, column);
            EXPECT_FALSE(model->flags(posted).testFlag(Qt::ItemIsEditable)) << column;
            EXPECT_TRUE(model->flags(open).testFlag(Qt::ItemIsEditable)) << column;
            EXPECT_EQ(posted.data(Qt::ToolTipRole).toString(),
                      "Odpis zaúčtován – řádek nelze měnit");
            EXPECT_FALSE(open.data(Qt::ToolTipRole).isValid());
            // Shaded clearly enough to tell apart from the white open rows.
            EXPECT_LT(qGray(posted.data(Qt::BackgroundRole).value<QColor>().rgb()), 215);
            EXPECT_FALSE(open.data(Qt::BackgroundRole).isValid());
        }
        // The grid opens no editor on a posted cell, and the model takes no value for it.
        const QModelIndex postedAmount = model->index(0, model->columnOf("korun_o"));
        card->suiDBGrid1->setCurrentIndex(postedAmount);
        card->suiDBGrid1->edit(postedAmount);
        EXPECT_EQ(card->suiDBGrid1->indexWidget(postedAmount), nullptr);
        EXPECT_FALSE(model->setData(postedAmount, "1"));
        EXPECT_FALSE(card->ZQuery2.isModified());

        typeIntoGrid(1, "korun_o", "2500");
        press(card->suiButton1);
    });
    EXPECT_EQ(messages.texts(), QStringList({"Záznam uložen!"}));
    EXPECT_EQ(db.column("select concat_ws('|', rok, korun_o, odepsano) from odpisy order by rok"),
              QStringList({"2014|1000.00|A", "2015|2500.00|N"}));
}

// An invalid date left by pressing a command button gives one box: the
// command's own, which reports the date when the command writes it.
TEST_F(CardWindowTest, InvalidDateLeftForACommandButtonShowsOneBox) {
    const QString invalidDate = QStringLiteral("„31.2.2014“ není platné datum.");
    const QString discard = QStringLiteral("Opravdu zahodit všechny změny?");
    const struct {
        QLineEdit* Tfkarta::*edit;
        QPushButton* Tfkarta::*button;
        QString box;
    } cases[] = {
        {&Tfkarta::suiDBEdit9, &Tfkarta::suiButton1, invalidDate},
        {&Tfkarta::suiDBEdit9, &Tfkarta::suiButton6, invalidDate},
        {&Tfkarta::suiDBEdit11, &Tfkarta::suiButton6,
         QStringLiteral("Chyba údaje pro výpočet odpisů - datum!")},
        {&Tfkarta::suiDBEdit12, &Tfkarta::suiButton4, discard},
        {&Tfkarta::suiDBEdit5, &Tfkarta::suiButton5, discard},
        {&Tfkarta::suiDBEdit9, &Tfkarta::suiButton2, discard},
        {&Tfkarta::suiDBEdit9, &Tfkarta::suiButton3, invalidDate},
        {&Tfkarta::suiDBEdit5, &Tfkarta::TechZhodnoceni, invalidDate},
    };
    insertCard("pora_cislo, cislokarty, cena, datum_za, sk_odpisu, zp_odpisu",
               "'1', 'I1', 1000, '2020-01-05', '2', 'rovnoměrně'");
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable((card->*c.button)->text() + " / " + (card->*c.edit)->objectName()));
        messages.shown.clear();
        printed = 0;
        whileCardShown("Opravakarty1", [&] {
            // The click takes the focus from the input; "zpět" where the command asks.
            typeFocused(card->*c.edit, "31.2.2014");
            ASSERT_EQ(QApplication::focusWidget(), card->*c.edit);
            messages.answer(2);
            press(card->*c.button);
            EXPECT_EQ(messages.texts(), QStringList{c.box});
            EXPECT_TRUE(card->isVisible());
            EXPECT_EQ(card->ZQuery1.asString("datum_za"), "2020-01-05");
        });
        messages.answers.clear();
        EXPECT_EQ(printed, card->*c.button == card->suiButton3 ? 1 : 0);
    }
}

} // namespace
