/*
 * Drives the main window, with its menus, grid, exports, printing and posting, against a test
 * database seeded by insertFourCards. Messages go through ScriptedMessages and file choices
 * through a replaced chooser, so no real dialog or message box waits for a user. Each test's modal
 * windows are answered from a QTimer. A zero-delay shot or a 10 ms polling timer fires inside the
 * nested event loop that the triggered action runs, and closes the window so trigger() returns.
 * Tests that print switch the current directory to the temporary directory holding the copied
 * templates, then switch back.
 */
#include "register/cards.h"
#include "reportdesign/templatedocument.h"
#include "reportui/reportdesigner.h"
#include "reportui/reportpreview.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"
#include "support/xlsxcells.h"
#include "ui/tfdouctovani.h"
#include "ui/tform1.h"
#include "ui/tfoznam.h"
#include "ui/tfskupina.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QHeaderView>
#include <QInputDialog>
#include <QListWidget>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kelvo;
using kelvo::test::ScriptedMessages;
using kelvo::test::StatementLog;
using kelvo::test::TestDatabase;

namespace {


// Separators come out as "-", so an expected list shows where the menu is split as well as its
// texts.
QStringList itemsOf(const QMenu* menu) {
    QStringList items;
    for (const QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

// Members are built in declaration order, so db and dir exist before the constructor body uses
// them. The form is declared last, so it is destroyed first, before the connection, clock and
// messages it was given.
class MainWindowTest : public ::testing::Test {
  protected:
    // A port of -1 is the default. StartWithServerDown passes 1, and with that the listing at
    // start fails. The connection starts with only the database name set.
    explicit MainWindowTest(int port = -1) : db("mainwin") {
        // Four cards are seeded, and one of them is already discarded, so the default current-only
        // list shows three.
        test::insertFourCards(db);
        SettingsFile settings = test::settingsForProgram(dir.path(), db.params(), port);
        ConnectionParams initial;
        initial.database = db.params().database;
        connection = std::make_unique<Connection>(initial);
        form = std::make_unique<TForm1>(
            MainWindowServices{*connection, settings, settings, clock, dateFormat, messages, {"kelvo"}});
        // Shown so that isVisible checks and the pixel grabs in darkestIn see the real window.
        form->show();
    }

    // Actions are found by object name, not by menu text, so the texts checked in
    // MenusHoldTheItemsInOrder can differ from these names.
    QAction* action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    QTableView* grid() { return form->suiDBGrid1; }
    // Maps a field name to its logical column in the list model, which stays the same when header
    // sections are moved or hidden.
    int column(const char* field) { return form->listModel()->columnOf(QLatin1String(field)); }
    // Reads the display text, so values come back already formatted, e.g. "5 000,00".
    QString cell(int row, const char* field) {
        return grid()->model()->index(row, column(field)).data().toString();
    }
    // The darkest pixel of a row's text, as the grid draws it.
    int darkestIn(int row) {
        const QImage image = grid()->viewport()->grab().toImage();
        const int y0 = grid()->rowViewportPosition(row);
        const int x0 = grid()->columnViewportPosition(column("nazev"));
        int darkest = 255;
        for (int y = y0; y < y0 + grid()->rowHeight(row); ++y) {
            for (int x = x0; x < x0 + grid()->columnWidth(column("nazev")); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
        return darkest;
    }
    // Clicks 10 pixels into the section at half the header height, as a user would, so the
    // header's own click handling does the sorting.
    void clickTitle(const char* field) {
        QHeaderView* header = grid()->horizontalHeader();
        const int section = column(field);
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    }

    TestDatabase db;
    QTemporaryDir dir;
    std::unique_ptr<Connection> connection;
    FixedClock clock{QDate(2024, 1, 15)};
    DateFormat dateFormat;
    ScriptedMessages messages;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowTest, MenusHoldTheItemsInOrder) {
    EXPECT_EQ(form->windowTitle(), "ZERUT-seznam položek");
    QStringList groups;
    std::vector<QStringList> items;
    for (QAction* group : form->menuBar()->actions()) {
        groups << group->text();
        items.push_back(itemsOf(group->menu()));
    }
    EXPECT_EQ(groups, QStringList({"Hlavní nabídka", "Tisk", "Servis", "Konec"}));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0],
              QStringList({"Nová karta", "Oprava karty", "Vyřadit kartu", "-", "Provést odpisy",
                           "Doúčtování odpisů…"}));
    EXPECT_EQ(items[1], QStringList({"Tisk karty", "Tisk seznamu", "Tisk odpisů", "-",
                                     "Inventurní soupis", "Tisk štítků", "-",
                                     "Export seznamu do Excelu…", "Export seznamu do CSV…", "-",
                                     "Návrh tiskových sestav"}));
    EXPECT_EQ(items[2],
              QStringList({"Odpisové skupiny", "Rovnoměrný odpis", "Zrychlený odpis",
                           "Odpis-zvýšen o 10%", "Odpis-zvýšen o 15%", "Odpis-zvýšen o 20%", "-",
                           "Nastavení programu", "Kontrola nové verze", "-", "Údaje o firmě"}));
    EXPECT_EQ(items[3], QStringList({"Opravdu"}));
    EXPECT_EQ(itemsOf(form->suiPopupMenu1),
              QStringList({"Hledat v seznamu", "Vymazat záznam", "Vyřadit kartu", "-",
                           "Zobrazit jen aktuální", "Zařadit kartu", "-", "Obnovit seznam"}));
    // The list starts filtered to current cards, so restoring a card has nothing to act on and its
    // item starts hidden.
    EXPECT_TRUE(form->Zobrazitjenaktuln1->isChecked());
    EXPECT_FALSE(form->Zaaditkartu2->isVisible());
}

TEST_F(MainWindowTest, GridShowsTheVisibleColumnsWithFormattedValues) {
    QStringList titles;
    QHeaderView* header = grid()->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            titles << grid()->model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles,
              QStringList({"Invent. číslo", "Název majetku", "Dodavatel", "Vstupní cena",
                           "Datum pořízení", "Doklad pořízení", "Umístění", "Odpisová skupina",
                           "Způsob odpisování", "Uvedeno do používání", "Datum vyřazení",
                           "Doklad vyřazení", "Datum tech.zhod.", "Doklad", "Kč", "Poznámka"}));
    // Checked with the window shown, as the grid lays its columns out.
    EXPECT_EQ(grid()->columnWidth(column("nazev")), 295);
    EXPECT_EQ(grid()->model()->rowCount(), 3);
    // Amounts use a space between thousands and a decimal comma; dates have no leading zeros.
    EXPECT_EQ(cell(1, "cena"), "5 000,00");
    EXPECT_EQ(cell(1, "datum_za"), "5.1.2020");
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(MainWindowTest, ADiscardedCardIsDrawnGreyOnlyWhileAllCardsAreListed) {
    // The discard acts on the current record, so the cursor is first moved to card 10.
    form->list().query().locate("pora_cislo", "10");
    action("Vyaditkartu2")->trigger();
    EXPECT_EQ(messages.texts(), QStringList({"Záznam vyřazen!"}));
    // With the current-only filter on, the discarded card leaves the list at once: three rows
    // become two.
    EXPECT_EQ(grid()->model()->rowCount(), 2);

    // Unchecking the filter lists discarded cards too and makes the restore item visible.
    form->Zobrazitjenaktuln1->trigger();
    EXPECT_FALSE(form->Zobrazitjenaktuln1->isChecked());
    EXPECT_TRUE(form->Zaaditkartu2->isVisible());
    ASSERT_EQ(grid()->model()->rowCount(), 4); // 1, 10, 2, 9
    EXPECT_EQ(cell(1, "pora_cislo"), "10");
    EXPECT_EQ(darkestIn(1), 128); // grey text
    EXPECT_EQ(darkestIn(2), 128); // the seed's discarded card
    EXPECT_LT(darkestIn(0), 64);  // black text

    // Row 1 holds card 10, as the checks above show; the restore acts on it.
    form->list().query().moveTo(1);
    action("Zaaditkartu2")->trigger();
    EXPECT_EQ(messages.texts().last(), "Záznam obnoven!");
    EXPECT_LT(darkestIn(1), 64);

    form->Zobrazitjenaktuln1->trigger();
    EXPECT_FALSE(form->Zaaditkartu2->isVisible());
    // Back to three rows: card 10 is current again and only the seed's discarded card is filtered
    // out.
    EXPECT_EQ(grid()->model()->rowCount(), 3);
}

// Two clicks on the price title put the dearest card first (card 9, 120 000). The filter switch
// keeps that order and only adds card 2. A third click drops the sort and returns to the list's
// own order.
TEST_F(MainWindowTest, TitleClicksSortAndTheSortSurvivesTheFilterSwitch) {
    clickTitle("cena");
    clickTitle("cena");
    EXPECT_EQ(cell(0, "pora_cislo"), "9");
    form->Zobrazitjenaktuln1->trigger();
    EXPECT_EQ(cell(0, "pora_cislo"), "2"); // the dearest, discarded card
    clickTitle("cena");
    EXPECT_EQ(cell(0, "pora_cislo"), "1"); // back to the list's own order
}

// The list leaves as the grid shows it: sorted by price downwards, the price
// column dragged to the front, "Dodavatel" hidden, the discarded card filtered
// out. In the workbook prices are numbers in the amount format, dates are date
// cells, inventory numbers texts; the CSV has the same table.
TEST_F(MainWindowTest, TheListIsExportedAsShown) {
    clickTitle("cena");
    clickTitle("cena");
    QHeaderView* header = grid()->horizontalHeader();
    // The price section is moved to visual position 0, and the export follows the visual order, so
    // prices land in column A.
    header->moveSection(header->visualIndex(column("cena")), 0);
    // Sixteen visible titles minus "Dodavatel" leave fifteen columns, A to O.
    grid()->setColumnHidden(column("dodavatel"), true);

    QStringList asked;
    QString answer = dir.filePath("seznam.xlsx");
    // The chooser replaces the file dialog. The caption and suggested name are recorded, and the
    // returned path is used; an empty path counts as cancelled.
    form->setFileChooser([&](const QString& caption, const QString& suggested, const QString&) {
        asked << caption + "|" + suggested;
        return answer;
    });
    action("Exportseznamuxlsx1")->trigger();
    // Each expected cell gives the address, the cell type ("s" for a shared string, empty for a
    // number), the number format and the stored value.
    const auto cells = test::sheetCells(answer);
    test::expectCells(cells, {
             {"A1", "s", "General", "Vstupní cena"},
             {"B1", "s", "General", "Invent. číslo"},
             {"C1", "s", "General", "Název majetku"},
             {"D1", "s", "General", "Datum pořízení"},
             {"O1", "s", "General", "Poznámka"},
             {"A2", "", "#,##0.00", "120000"},
             {"B2", "s", "General", "I9"},
             {"C2", "s", "General", "Soustruh VRT"},
             {"D2", "", "dd.mm.yyyy", "43525"}, // 1 March 2019
             {"A3", "", "#,##0.00", "5000"},
             {"D3", "", "dd.mm.yyyy", "43835"}, // 5 January 2020
             {"A4", "", "#,##0.00", "900"},
             {"C4", "s", "General", "vrtule"},
                           });
    EXPECT_EQ(cells.count("P1"), 0u) << "fifteen columns shown";
    EXPECT_EQ(cells.count("D4"), 0u) << "no date, no cell";
    EXPECT_EQ(cells.count("A5"), 0u) << "the discarded card is not listed";

    answer = dir.filePath("seznam.csv");
    action("Exportseznamucsv1")->trigger();
    QFile csv(answer);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark first";
    const QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    // The file ends with CRLF, so splitting yields an empty fifth element after the title line and
    // three card lines.
    ASSERT_EQ(lines.size(), 5); // titles, three cards, the last line end
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(
        "Vstupní cena;Invent. číslo;Název majetku;Datum pořízení;Doklad pořízení;Umístění;")))
        << lines[0].toStdString();
    // The CSV writes amounts with a decimal comma and no thousands separator, and dates as
    // dd.mm.yyyy with leading zeros.
    EXPECT_TRUE(lines[1].startsWith("120000,00;I9;Soustruh VRT;01.03.2019;"))
        << lines[1].toStdString();
    // A card with no purchase date leaves an empty field between the semicolons.
    EXPECT_TRUE(lines[3].startsWith("900,00;I1;vrtule;;")) << lines[3].toStdString();
    EXPECT_EQ(asked, QStringList({"Export seznamu do Excelu|seznam.xlsx",
                                  "Export seznamu do CSV|seznam.csv"}));

    // Cancelling the dialog writes nothing; a file that cannot be written is named.
    answer.clear();
    action("Exportseznamuxlsx1")->trigger();
    EXPECT_TRUE(messages.errors.isEmpty());
    // Writing into a directory that does not exist fails, and the message names the path.
    answer = "/nonexistent/dir/seznam.csv";
    action("Exportseznamucsv1")->trigger();
    EXPECT_EQ(messages.errors, QStringList{"Soubor „/nonexistent/dir/seznam.csv“ nelze zapsat."});
}

TEST_F(MainWindowTest, UpdateCheckWithoutAReachableServerSaysTheCheckFailed) {
    // kelvo.ini names no update server: the default host never resolves.
    action("Kontrolanovverze1")->trigger();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(
        "Kontrola nové verze se nezdařila. Nepodařilo se spojit se serverem aktualizací "
        "aktualizace.zerut.invalid:21 a přihlásit se: název serveru nelze přeložit na adresu."));
    // A failed check opens no Tfoznam window and leaves the main window open.
    EXPECT_TRUE(form->findChildren<Tfoznam*>().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, ATableCommandReadsItsTableAndShowsTheWindow) {
    // The table windows come from the program's entry; here just one of them.
    auto* groups = new Tfskupina(*connection, dateFormat, messages, form.get());
    TForm1::Windows windows;
    windows.fskupina = groups;
    form->setWindows(windows);
    bool shown = false;
    // Queued before the trigger, this shot fires inside the window's modal run; closing the window
    // lets trigger() return.
    QTimer::singleShot(0, [&] {
        shown = groups->isVisible();
        groups->close();
    });
    action("Definiceodpisovchskupin1")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(groups->ZQuery1.isOpen());
    // Seven rows: the six groups plus the empty row for a new entry.
    EXPECT_EQ(groups->model()->rowCount(), 7); // six groups and the blank row
}

TEST_F(MainWindowTest, OpravduClosesTheMainWindowWithoutAsking) {
    // The log records every SQL statement sent on the connection, so an empty log shows closing
    // sent none.
    StatementLog log(*connection);
    action("Opravdu1")->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(log.statements.isEmpty());
}

class StartWithServerDown : public MainWindowTest {
  protected:
    // Port 1 goes into the settings; with it the start-up listing fails.
    StartWithServerDown() : MainWindowTest(1) {}
};

TEST_F(StartWithServerDown, TwoErrorBoxesAnEmptyListAndTheNextCommandWorksOnceTheServerIsBack) {
    // The failed start gives exactly two errors and an empty grid, and the window stays open.
    EXPECT_EQ(messages.errors.size(), 2);
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_TRUE(form->isVisible());

    // With no card listed, the commands that need one do nothing and say nothing.
    StatementLog log(*connection);
    for (const char* name :
         {"Opravakarty1", "Vyaditkartu1", "Vyaditkartu2", "Vymazatzznam1", "Zaaditkartu2"})
        action(name)->trigger();
    // A double-click on no row is emitted directly; with an empty list it must not open a card.
    emit grid()->doubleClicked(QModelIndex());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(log.statements.isEmpty());

    // Once the full parameters are set, the next command that reloads the list reaches the
    // database. The filter toggle turns current-only off, so all four cards show and no further
    // error is added.
    connection->setParams(db.params());
    form->Zobrazitjenaktuln1->trigger();
    EXPECT_EQ(messages.errors.size(), 2);
    EXPECT_EQ(grid()->model()->rowCount(), 4);
}

} // namespace

// Closes the next modal window that opens and notes what it was.
static void closeNextModal(QString* shown) {
    QTimer::singleShot(0, [shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* preview = qobject_cast<ReportPreview*>(modal))
            *shown = "preview " + preview->pageText();
        else if (qobject_cast<ReportDesigner*>(modal))
            *shown = "designer";
        if (modal)
            modal->close();
    });
}

TEST_F(MainWindowTest, PrintsAndTheYearlyPostingShowTheReportPreview) {
    const QString previous = QDir::currentPath();
    // Restored at the end of the test, so later tests start in the original directory.
    QDir::setCurrent(dir.path());  // templates are read by their bare names
    for (const char* name : {"seznam.fr3", "odpisy.fr3", "karta.fr3", "stitky.fr3"})
        QFile::copy(test::sourceDir() + "/src/reports/templates/" + name, dir.filePath(name));
    // Two unposted rows for 2023 and one for 2024. With the clock at 15.1.2024, posting takes the
    // ended year 2023, so the expected states are A, A, N.
    db.admin().execute("insert into odpisy (id_karta, cislokarty, nazev, rok, korun_o, odepsano) values "
                       "(1, \"I10\", \"Vrtačka\", \"2023\", 1000, \"N\"), (2, \"I9\", \"Soustruh\", \"2023\", 2000, \"N\"), "
                       "(1, \"I10\", \"Vrtačka\", \"2024\", 1000, \"N\")");

    QString shown;
    closeNextModal(&shown);
    action("Seznamkaret1")->trigger();
    EXPECT_EQ(shown, "preview Strana 1 / 1");

    shown.clear();
    closeNextModal(&shown);
    action("Vybrankarta1")->trigger();
    EXPECT_EQ(shown, "preview Strana 1 / 1");

    shown.clear();
    closeNextModal(&shown);
    action("Tiskstitku1")->trigger();
    EXPECT_EQ(shown, "preview Strana 1 / 1");
    EXPECT_TRUE(messages.shown.empty());

    // Posting the year before the clock's: the list of rows, the question, the posting.
    shown.clear();
    messages.shown.clear();
    closeNextModal(&shown);
    action("Provstodpis1")->trigger();
    EXPECT_EQ(shown, "preview Strana 1 / 1");
    EXPECT_EQ(messages.texts(),
              QStringList({"Pokračovat v odpisech pro rok 2023?", "Byl proveden odpis pro rok 2023!"}));
    EXPECT_EQ(db.column("select odepsano from odpisy order by id"), QStringList({"A", "A", "N"}));
    // The posting date is the fixed clock's date, not the real one.
    EXPECT_EQ(db.scalar("select datum_odpisu from odpisy where id=1"), "2024-01-15T00:00:00.000");
    QDir::setCurrent(previous);
}

// A card entered after 2022 was posted: "Provést odpisy" would never reach its
// row. The year dialog offers 2023, steps to 2022 by the keyboard, refuses a
// year not yet ended and stays open; then the list, the question, the posting.
TEST_F(MainWindowTest, LatePostingAsksTheYearListsAndPostsTheLateRows) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile::copy(test::sourceDir() + "/src/reports/templates/odpisy.fr3", dir.filePath("odpisy.fr3"));
    db.admin().execute(
        "insert into odpisy (id_karta, cislokarty, nazev, rok, korun_o, odepsano, datum_odpisu) "
        "values (1, \"I10\", \"Vrtačka\", \"2022\", 1000, \"A\", \"2023-01-09\"), "
        "(2, \"I9\", \"Soustruh\", \"2022\", 2000, \"N\", null), "
        "(1, \"I10\", \"Vrtačka\", \"2023\", 1000, \"N\", null)");

    QStringList seen;
    // A repeating timer rather than one shot, because the year dialog and then the preview open
    // one after another in separate modal runs.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* preview = qobject_cast<ReportPreview*>(modal)) {
            seen << "preview " + preview->pageText();
            preview->close();
        }
        auto* dialog = qobject_cast<Tfdouctovani*>(modal);
        if (!dialog)
            return;
        seen << dialog->windowTitle() + " " + dialog->Edit1->text();
        EXPECT_TRUE(dialog->Edit1->hasFocus());
        // The dialog opens on 2023, and the down arrow steps one year back to 2022.
        QTest::keyClick(dialog->Edit1, Qt::Key_Down);
        seen << dialog->Edit1->text();
        dialog->Edit1->selectAll();
        QTest::keyClicks(dialog->Edit1, "2024");
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
        // A year not yet ended (2024 when the clock is in 2024) is refused with a message, and the
        // dialog stays open.
        seen << (dialog->isVisible() ? "still open" : "closed");
        dialog->Edit1->clear();
        QTest::keyClicks(dialog->Edit1, "2022");
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
        // If 2022 was not accepted, the dialog is rejected so the action and the test can end.
        if (dialog->isVisible())
            dialog->reject();
    });
    driver.start();
    action("Douctovaniodpisu1")->trigger();
    driver.stop();

    EXPECT_EQ(seen, QStringList(
                        {"Doúčtování odpisů 2023", "2022", "still open", "preview Strana 1 / 1"}));
    EXPECT_EQ(messages.texts(),
              QStringList({"Rok 2024 ještě neskončil. Doúčtovat lze jen odpisy uplynulého roku.",
                           "Pokračovat v odpisech pro rok 2022?",
                           "Byly doúčtovány odpisy pro rok 2022 (počet řádků: 1)."}));
    // Only the 2022 row that was still N is posted, with the clock's date. The 2022 row posted
    // earlier keeps its date, and the 2023 row stays unposted.
    EXPECT_EQ(db.column("select concat(odepsano, ' ', ifnull(datum_odpisu, '-')) from odpisy "
                        "order by id"),
              QStringList({"A 2023-01-09 00:00:00", "A 2024-01-15 00:00:00", "N -"}));
    QDir::setCurrent(previous);
}

// "Návrh tiskových sestav" asks which template and opens the designer on it
// with its print's data: the list template over the list's cards.
TEST_F(MainWindowTest, TemplateDesignAsksWhichPrintAndOpensTheDesignerOnItsData) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile::copy(test::sourceDir() + "/src/reports/templates/seznam.fr3", dir.filePath("seznam.fr3"));

    QStringList seen;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The template is chosen by its item text; the designer then opens on that template with
        // the list's cards as its data.
        if (auto* ask = qobject_cast<QInputDialog*>(modal)) {
            seen << ask->windowTitle() + ": " + ask->comboBoxItems().join(", ");
            ask->setTextValue("Seznam majetku (seznam.fr3)");
            ask->accept();
        } else if (auto* designer = qobject_cast<ReportDesigner*>(modal)) {
            seen << designer->windowTitle();
            seen << designer->statusText();
            EXPECT_FALSE(designer->palette()
                             ->findItems("frxDBDataset1.CISLOKARTY", Qt::MatchExactly)
                             .isEmpty());
            // masterData is optional; a value shows the template's master-data band was read.
            EXPECT_NE(designer->document().report().masterData, std::nullopt);
            designer->close();
        }
    });
    driver.start();
    action("Navrhsestav1")->trigger();
    driver.stop();
    EXPECT_EQ(seen, QStringList({"Návrh tiskových sestav: Karta majetku (karta.fr3), Seznam majetku "
                                 "(seznam.fr3), Odpisy (odpisy.fr3), Inventurní soupis (invent.fr3), Štítky (stitky.fr3)",
                                 "Návrh sestavy – seznam.fr3", "Šablona je v pořádku, stran: 1"}));
    EXPECT_TRUE(messages.shown.empty());
    QDir::setCurrent(previous);
}
