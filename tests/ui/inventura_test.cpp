#include "ui/tfinventura.h"

#include "reportui/reportpreview.h"
#include "support/scriptedmessages.h"
#include "support/windowdriver.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kelvo;
using kelvo::test::ScriptedMessages;
using kelvo::test::StatementLog;

TEST(Tfinventura, TypedDateIsReadTwiceAndKeptBetweenUses) {
    ScriptedMessages messages;
    Tfinventura dialog(messages);
    EXPECT_EQ(dialog.windowTitle(), "Inventura");
    EXPECT_EQ(dialog.size(), QSize(245, 146));

    // First use: nothing typed yet, so no date; the text is the empty mask.
    InventoryDate empty = dialog.inventoryDate();
    EXPECT_FALSE(empty.date.isValid());
    EXPECT_EQ(empty.text, "  .  .    ");

    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.DateEdit1->setFocus();
        dialog.DateEdit1->home(false);
        QTest::keyClicks(dialog.DateEdit1, "01102014");
        dialog.suiButton1->click();
    });
    EXPECT_EQ(dialog.exec(), 1);
    InventoryDate typed = dialog.inventoryDate();
    EXPECT_EQ(typed.text, "01.10.2014");
    EXPECT_EQ(typed.date, QDate(2014, 10, 1));

    // The next use shows the same date; "Storno" ends with 2.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.suiButton2->click(); });
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_EQ(dialog.inventoryDate().text, "01.10.2014");

    // A date that does not exist reads as no date.
    dialog.DateEdit1->setText("31.02.2014");
    EXPECT_FALSE(dialog.inventoryDate().date.isValid());
    EXPECT_TRUE(messages.shown.empty());
}

namespace {

// "Inventurní soupis" from the main window's menu, with the real date dialog,
// over the test's own database.
class InventoryCommandTest : public ::testing::Test, public test::WindowDriver {
  protected:
    InventoryCommandTest() : WindowDriver("inventura") {
        inventura = new Tfinventura(messages, form.get());
        TForm1::Windows windows = form->windows();
        windows.finventura = inventura;
        form->setWindows(windows);
        QDir::setCurrent(dir.path()); // templates are read by their bare names
        QFile::copy(test::sourceDir() + "/src/reports/templates/invent.fr3",
                    dir.filePath("invent.fr3"));
        db.admin().execute("insert into karta (pora_cislo, cislokarty, nazev, cena, datum_za) "
                           "values ('1', 'I1', 'Vrtačka', 12000, '2014-03-01')");
    }
    ~InventoryCommandTest() override { QDir::setCurrent(previousDirectory); }

    // Types into the date edit key by key, from its start, as the user does.
    void typeDate(const QString& keys) {
        inventura->DateEdit1->setFocus();
        inventura->DateEdit1->clear();
        inventura->DateEdit1->home(false);
        QTest::keyClicks(inventura->DateEdit1, keys);
    }

    QString previousDirectory = QDir::currentPath();
    Tfinventura* inventura = nullptr; // owned by the main window
};

} // namespace

// Each text that is no date: "OK" shows the card window's date warning and
// the dialog stays open with the text; nothing is printed until a real date.
TEST_F(InventoryCommandTest, AnUnreadableDateIsRefusedAndTheDialogStaysOpenWithIt) {
    const struct {
        const char* keys;
        const char* shown;
    } refused[] = {
        {"31022014", "31.02.2014"}, // no such day
        {"011020", "01.10.20  "},   // an incomplete year
        {"", "  .  .    "},         // nothing typed
    };
    StatementLog log(*connection);
    QString preview;
    QTimer::singleShot(0, inventura, [&] {
        for (const auto& c : refused) {
            typeDate(QString::fromLatin1(c.keys));
            messages.shown.clear();
            QTest::mouseClick(inventura->suiButton1, Qt::LeftButton);
            EXPECT_EQ(messages.shown.size(), 1u) << c.shown;
            if (!messages.shown.empty()) {
                EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
                EXPECT_EQ(messages.shown[0].text,
                          QStringLiteral("„%1“ není platné datum.").arg(QLatin1String(c.shown)));
            }
            EXPECT_TRUE(inventura->isVisible()) << c.shown;
            EXPECT_EQ(inventura->DateEdit1->displayText(), QLatin1String(c.shown));
        }
        EXPECT_TRUE(log.statements.isEmpty());

        // A real date goes through to the preview of the list.
        typeDate("01102014");
        messages.shown.clear();
        auto* closer = new QTimer(inventura);
        QObject::connect(closer, &QTimer::timeout, [&preview, closer] {
            if (auto* shown = qobject_cast<ReportPreview*>(QApplication::activeModalWidget())) {
                preview = shown->pageText();
                shown->close();
                closer->stop();
            }
        });
        closer->start(10);
        QTest::mouseClick(inventura->suiButton1, Qt::LeftButton);
        if (inventura->isVisible()) // refused after all: end the command
            inventura->close();
    });
    form->findChild<QAction*>(QStringLiteral("Inventurnsoupis1"))->trigger();
    EXPECT_FALSE(inventura->isVisible());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(preview, "Strana 1 / 1");
    ASSERT_FALSE(log.statements.isEmpty());
    EXPECT_TRUE(log.statements.first().startsWith("select karta.* , '2014' as rok,"))
        << log.statements.first().toStdString();
}
