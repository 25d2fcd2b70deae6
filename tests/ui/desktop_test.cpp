// Everyday use from the keyboard and what the windows show without a print:
// the main window's keys, status bar, sort mark and remembered columns; the
// card window's keys, its growth, its totals line and the offered numbers.

#include "depreciation/statements.h"
#include "register/cards.h"
#include "support/qtprinters.h"
#include "support/windowdriver.h"
#include "ui/searchdialog.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>

using namespace kelvo;

namespace {

class DesktopTest : public ::testing::Test, public test::WindowDriver {
  protected:
    DesktopTest() : WindowDriver("desktop") {
        test::insertFourCards(db);
        form->list().query().refresh();
    }

    QAction* action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    QTableView* grid() { return form->suiDBGrid1; }
    int column(const char* field) { return form->listModel()->columnOf(QLatin1String(field)); }
    QStringList status() {
        return {form->statusCards->text(), form->statusPrice->text(), form->statusFilter->text()};
    }
    void clickTitle(const char* field) {
        QHeaderView* header = grid()->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column(field)) + 10, header->height() / 2));
    }
    // A key as the user presses it in the list.
    void pressInList(QKeyCombination key) {
        QApplication::setActiveWindow(form.get());
        grid()->setFocus();
        QTest::keyClick(grid(), key.key(), key.keyboardModifiers());
    }
    // A key as the user presses it in the card window, to the input with the focus.
    void pressInCard(QKeyCombination key) {
        QApplication::setActiveWindow(card);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : card;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
};

// Every key runs its menu item: the very action, so the same handler and the
// same statements. The key is shown in the menu beside the item.
TEST_F(DesktopTest, EachListKeyTriggersItsMenuItemShownWithTheKey) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // "Tisk seznamu" reads its template by its bare name
    QFile::copy(test::sourceDir() + "/src/reports/templates/seznam.fr3",
                dir.filePath("seznam.fr3"));
    // Whatever modal window a command shows (card, search, preview) is closed.
    QStringList modals;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals << modal->metaObject()->className();
            modal->close();
        }
    });
    closer.start();
    const struct {
        QKeyCombination key;
        const char* item;
        const char* modal; // the window the command shows, if any
    } keys[] = {
        {Qt::Key_Return, "Opravakarty1", "kelvo::Tfkarta"},
        {Qt::Key_Enter, "Opravakarty1", "kelvo::Tfkarta"},
        {Qt::Key_Insert, "Novkarta1", "kelvo::Tfkarta"},
        {Qt::Key_Delete, "Vymazatzznam1", ""},
        {Qt::CTRL | Qt::Key_F, "Hledatvseznamu1", "kelvo::SearchDialog"},
        {Qt::Key_F5, "Obnovitseznam1", ""},
        {Qt::CTRL | Qt::Key_P, "Seznamkaret1", "kelvo::ReportPreview"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.item);
        QAction* item = action(k.item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->shortcuts().contains(QKeySequence(k.key)));
        bool inMenu = false;
        for (QObject* shownIn : item->associatedObjects())
            inMenu = inMenu || qobject_cast<QMenu*>(shownIn);
        EXPECT_TRUE(inMenu);
        modals.clear();
        messages.answer(2); // "Zpět" where the command asks
        QSignalSpy triggered(item, &QAction::triggered);
        pressInList(k.key);
        EXPECT_EQ(triggered.count(), 1);
        EXPECT_EQ(modals, *k.modal ? QStringList{k.modal} : QStringList());
        messages.answers.clear();
    }
    closer.stop();
    QDir::setCurrent(previous);
    // Delete asked its question and, answered "Zpět", deleted nothing.
    EXPECT_EQ(messages.texts(), QStringList{"Opravdu vymazat záznam!"});
    EXPECT_EQ(messages.errors, QStringList());
    EXPECT_EQ(db.scalar("select count(*) from karta"), "4");
}

// Enter is "Oprava karty" (the menu form of the copy of card columns, not the
// double-click's), F5 the list's refresh, Delete the delete with its question.
TEST_F(DesktopTest, ListKeysDoTheirCommands) {
    form->list().query().locate("pora_cislo", "9");
    test::StatementLog log(*connection);
    whileCardShown([&] { pressInList(Qt::Key_Return); },
                   [&] {
                       EXPECT_EQ(card->suiDBEdit2->text(), "Soustruh VRT");
                       press(card->suiButton1);
                   });
    EXPECT_EQ(messages.texts(), QStringList{"Záznam uložen!"});
    EXPECT_EQ(log.statements.last(), copyCardColumnsStatement(CopyCardColumnsForm::Menu));

    db.admin().execute("insert into karta (pora_cislo, cislokarty, cena) values ('3', 'I3', 99.5)");
    log.statements.clear();
    pressInList(Qt::Key_F5);
    EXPECT_EQ(log.statements,
              QStringList{"select * from karta where vyrazen=\"N\"\norder by pora_cislo"});
    EXPECT_EQ(form->list().query().asString("pora_cislo"), "9"); // the current card kept
    EXPECT_EQ(status().first(), "Karet: 4");

    messages.shown.clear();
    messages.answer(1); // "Vymazat"
    pressInList(Qt::Key_Delete);
    EXPECT_EQ(messages.texts(), QStringList({"Opravdu vymazat záznam!", "Záznam byl vymazán!"}));
    EXPECT_EQ(db.scalar("select count(*) from karta where pora_cislo='9'"), "0");
    EXPECT_EQ(status(),
              QStringList({"Karet: 3", "Vstupní cena celkem: 5 999,50 Kč", "bez vyřazených"}));
}

// Current cards 10, 9 and 1 cost 5 000 + 120 000 + 900; the discarded one 300 000,50 more.
TEST_F(DesktopTest, StatusBarCountsAndSumsTheCardsListedAfterEveryFilterSwitch) {
    EXPECT_EQ(status(),
              QStringList({"Karet: 3", "Vstupní cena celkem: 125 900,00 Kč", "bez vyřazených"}));
    form->Zobrazitjenaktuln1->trigger();
    EXPECT_EQ(status(),
              QStringList({"Karet: 4", "Vstupní cena celkem: 425 900,50 Kč", "včetně vyřazených"}));
    form->Zobrazitjenaktuln1->trigger();
    EXPECT_EQ(status(),
              QStringList({"Karet: 3", "Vstupní cena celkem: 125 900,00 Kč", "bez vyřazených"}));

    // A card saved in the card window counts at once.
    form->list().query().locate("pora_cislo", "1");
    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit8, "1000");
        press(card->suiButton1);
    });
    EXPECT_EQ(status()[1], "Vstupní cena celkem: 126 000,00 Kč");
}

TEST_F(DesktopTest, TheSortedColumnCarriesTheSortMark) {
    QHeaderView* header = grid()->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    clickTitle("cena");
    EXPECT_EQ(header->sortIndicatorSection(), column("cena"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle("cena");
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    form->Zobrazitjenaktuln1->trigger(); // the sort, and its mark, stay
    EXPECT_EQ(header->sortIndicatorSection(), column("cena"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickTitle("nazev");
    EXPECT_EQ(header->sortIndicatorSection(), column("nazev"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle("nazev");
    clickTitle("nazev"); // back to the list's own order: no mark
    EXPECT_EQ(header->sortIndicatorSection(), -1);
}

// What the user drags is kept in kelvo.ini, in [Seznam], beside the file's other
// sections (written in cp1250, one of them in two blocks), and put back at the
// next start.
TEST_F(DesktopTest, DraggedColumnWidthsAndOrderAreRestoredAtTheNextStart) {
    QFile ini(programSettings.path());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Tfservis]\r\nsuiComboBox1_ItemIndex=0\r\n[LogON]\r\nFTPuser=\xe8\x9a\r\n[TFSERVIS]"
              "\r\nX=1\r\n");
    ini.close();

    QHeaderView* header = grid()->horizontalHeader();
    header->moveSection(header->visualIndex(column("cena")),
                        header->visualIndex(column("cislokarty")));
    header->resizeSection(column("nazev"), 180);
    form->close();
    const QString text = programSettings.readString("Seznam", "Sloupce", QString());
    EXPECT_TRUE(text.startsWith("cena:100,cislokarty:87,nazev:180,dodavatel:259,datum_za:100,"))
        << qPrintable(text);
    EXPECT_EQ(programSettings.readString("LogON", "FTPuser", QString()), "čš");
    EXPECT_EQ(programSettings.readString("TFSERVIS", "X", QString()), "1");

    SettingsFile settings = test::settingsForProgram(dir.path(), db.params());
    TForm1 next(MainWindowServices{
        *connection, settings, programSettings, clock, dateFormat, messages, {"kelvo"}});
    QHeaderView* restored = next.suiDBGrid1->horizontalHeader();
    QStringList shown;
    for (int visual = 0; visual < restored->count() && shown.size() < 4; ++visual) {
        const int logical = restored->logicalIndex(visual);
        if (!restored->isSectionHidden(logical))
            shown << next.listModel()->columns()[size_t(logical)].field;
    }
    EXPECT_EQ(shown, QStringList({"cena", "cislokarty", "nazev", "dodavatel"}));
    EXPECT_EQ(restored->sectionSize(column("nazev")), 180);
    EXPECT_TRUE(restored->isSectionHidden(column("pora_cislo")));
}

// Ctrl+S is "Uložit" and Escape is "Storno": the same checks, questions and
// statements as the buttons.
TEST_F(DesktopTest, CardKeysAreItsButtons) {
    const struct {
        const char* how;
        std::function<void()> save;
        std::function<void()> cancel;
    } ways[] = {
        {"buttons", [this] { press(card->suiButton1); }, [this] { press(card->suiButton2); }},
        {"keys", [this] { pressInCard(Qt::CTRL | Qt::Key_S); },
         [this] { pressInCard(Qt::Key_Escape); }},
    };
    // The group list is opened by the first cycle only; open it before either.
    card->ZQuery4.open();
    QStringList statementsOf[2];
    QStringList textsOf[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(ways[i].how);
        db.admin().execute("update karta set nazev='Vrtačka' where pora_cislo='10'");
        form->list().query().locate("pora_cislo", "10");
        messages = test::ScriptedMessages();
        test::StatementLog log(*connection);
        whileCardShown("Opravakarty1", [&] {
            QApplication::setActiveWindow(card);
            card->suiDBEdit1->setFocus();
            type(card->suiDBEdit1, ""); // refused: no sequence number
            ways[i].save();
            EXPECT_TRUE(card->isVisible());
            type(card->suiDBEdit1, "10");
            messages.answer(2); // "zpět"
            ways[i].cancel();
            EXPECT_TRUE(card->isVisible());
            card->suiDBEdit2->setFocus();
            type(card->suiDBEdit2, "Bruska");
            ways[i].save();
            EXPECT_FALSE(card->isVisible());
        });
        EXPECT_EQ(db.scalar("select nazev from karta where pora_cislo='10'"), "Bruska");
        statementsOf[i] = log.statements;
        textsOf[i] = messages.texts();
    }
    EXPECT_EQ(textsOf[0], QStringList({"Nelze ukládat bez vyplněného pořadového čísla!",
                                       "Opravdu zahodit všechny změny?", "Záznam uložen!"}));
    EXPECT_EQ(textsOf[1], textsOf[0]);
    EXPECT_EQ(statementsOf[1], statementsOf[0]);

    // Escape answered "zahodit" ends the cycle with nothing written.
    messages = test::ScriptedMessages();
    whileCardShown("Opravakarty1", [&] {
        type(card->suiDBEdit2, "Fréza");
        messages.answer(1);
        pressInCard(Qt::Key_Escape);
        EXPECT_FALSE(card->isVisible());
    });
    EXPECT_EQ(messages.texts(), QStringList{"Opravdu zahodit všechny změny?"});
    EXPECT_EQ(db.scalar("select nazev from karta where pora_cislo='10'"), "Bruska");
}

// Tab reaches the rows grid and leaves it again; F2 or typing edits a cell,
// Enter commits it, Escape in a cell editor drops the cell's edit only.
TEST_F(DesktopTest, RowsGridIsReachedAndEditedFromTheKeyboard) {
    const qint64 id = insertCard("pora_cislo, cislokarty", "'5', 'I5'");
    db.admin().execute(QStringLiteral("insert into odpisy (id_karta, rok, korun_o) values "
                                      "(%1, '2014', 1000), (%1, '2015', 2000)")
                           .arg(id));
    whileCardShown("Opravakarty1", [&] {
        QApplication::setActiveWindow(card);
        card->suiDBComboBox2->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), card->suiDBComboBox2);
        QTest::keyClick(card->suiDBComboBox2, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), card->suiDBGrid1)
            << qPrintable(QApplication::focusWidget()->objectName());
        QueryTableModel* model = card->rowsModel();
        card->suiDBGrid1->setCurrentIndex(model->index(1, model->columnOf("korun_o")));

        QTest::keyClick(card->suiDBGrid1, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "2500");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits once the key is through
        EXPECT_EQ(QApplication::focusWidget(), card->suiDBGrid1);
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(gridCell(1, "korun_o"), "2 500,00");

        // Typing starts an edit too; Escape drops it and asks nothing.
        QTest::keyClicks(card->suiDBGrid1, "7");
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(gridCell(1, "korun_o"), "2 500,00");

        QTest::keyClick(card->suiDBGrid1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), card->suiButton6);
        pressInCard(Qt::CTRL | Qt::Key_S);
    });
    EXPECT_EQ(messages.texts(), QStringList{"Záznam uložen!"});
    EXPECT_EQ(db.column("select korun_o from odpisy order by rok"), QStringList({"1000", "2500"}));
}

// The card of the straight-line example (100 000, five years, 11 % then 22.25 %):
// by hand KČ and DO add up to 11 000 + 4 × 22 250 = 100 000, and 2018 ends with
// everything written off. A cell changed by hand changes the sum at once.
TEST_F(DesktopTest, TotalsLineOfTheStraightLineExampleFollowsTheRows) {
    whileCardShown("Novkarta1", [&] {
        EXPECT_EQ(card->totalsLine->cell("korun_o"), "");
        EXPECT_EQ(card->totalsLine->toolTip(), "Karta nemá řádky odpisů.");
        type(card->suiDBEdit8, "100000");
        type(card->suiDBEdit11, "15.3.2014");
        choose(card->suiDBComboBox2, "rovnoměrně");
        choose(card->suiDBLookupComboBox1, "2");
        press(card->suiButton6);
        const struct {
            const char* field;
            const char* shown;
        } cells[] = {{"korun_o", "100 000,00"},
                     {"opravka_u", "100 000,00"},
                     {"zh", "0,00"},
                     {"korun_do", "100 000,00"},
                     {"opravka_d", "100 000,00"},
                     {"zh_d", "0,00"},
                     {"rok", ""},
                     {"procento_o", ""}};
        for (const auto& c : cells)
            EXPECT_EQ(card->totalsLine->cell(c.field), c.shown) << c.field;
        EXPECT_EQ(card->totalsLine->toolTip(),
                  "Součet KČ: 100 000,00, DO: 100 000,00. Na konci roku 2018: Oprávka_U "
                  "100 000,00, ZH 0,00, Oprávka_D 100 000,00, ZH_D 0,00. Podbarvené řádky jsou "
                  "zaúčtované.");
        typeIntoGrid(1, "korun_o", "22000");
        card->suiDBGrid1->commitOpenEditor();
        EXPECT_EQ(card->totalsLine->cell("korun_o"), "99 750,00");
        EXPECT_EQ(card->totalsLine->cell("korun_do"), "100 000,00");
        card->close();
    });
}

// The window grows: the grid and its columns take the room, the totals line
// stays right under it, "Storno" stays at the right end; it cannot get smaller
// than it starts.
TEST_F(DesktopTest, CardWindowCanBeEnlargedAndTheGridGrowsWithIt) {
    whileCardShown("Novkarta1", [&] {
        const QSize start = card->size();
        const QSize gridStart = card->suiDBGrid1->size();
        EXPECT_EQ(card->minimumSize(), start);
        card->resize(start + QSize(300, 400));
        QApplication::processEvents();
        EXPECT_EQ(card->suiDBGrid1->size(), gridStart + QSize(300, 400));
        const QRect grid(card->suiDBGrid1->mapTo(card, QPoint()), card->suiDBGrid1->size());
        const QRect totals(card->totalsLine->mapTo(card, QPoint()), card->totalsLine->size());
        EXPECT_GT(totals.top(), grid.bottom());
        EXPECT_LT(totals.top() - grid.bottom(), 8);
        const QRect storno(card->suiButton2->mapTo(card, QPoint()), card->suiButton2->size());
        EXPECT_GT(storno.right(), card->width() - 20);
        EXPECT_EQ(card->suiDBEdit1->size(), QSize(52, 19)); // the inputs keep their size
        // The columns share the extra width: a long amount shows whole.
        const int amount = card->rowsModel()->columnOf("opravka_d");
        EXPECT_GT(card->suiDBGrid1->columnWidth(amount), 75 + 30);
        card->close();
    });
}

// A new card offers the numbers after the highest ones of all cards ("10" and
// "I10" here, "2"/"I2" discarded); kept, they are saved. Offered numbers are no
// change of the user's: "Nová karta" in the window asks nothing.
TEST_F(DesktopTest, NewCardOffersTheNextNumbers) {
    whileCardShown("Novkarta1", [&] {
        EXPECT_EQ(card->suiDBEdit1->text(), "11");
        EXPECT_EQ(card->suiDBEdit3->text(), "I11");
        type(card->suiDBEdit2, "Frézka");
        press(card->suiButton1);
    });
    EXPECT_EQ(messages.texts(), QStringList{"Záznam uložen!"});
    EXPECT_EQ(
        db.scalar("select concat_ws('|', pora_cislo, cislokarty) from karta where nazev='Frézka'"),
        "11|I11");

    messages = test::ScriptedMessages();
    whileCardShown("Novkarta1", [&] {
        EXPECT_EQ(card->suiDBEdit3->text(), "I12");
        press(card->suiButton4);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(card->suiDBEdit3->text(), "");
        card->close();
    });
}

} // namespace
