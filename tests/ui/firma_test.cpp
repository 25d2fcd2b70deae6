/*
 * Tests the company-details dialog opened from the main window's "Servis" menu. The fixture
 * triggers the menu item after arming a zero-delay timer, and the timer's script drives the dialog
 * while it runs modally. The test follows four openings: cancelled without saving, OK refused for
 * bad numbers, saved, then reopened with the saved values and a missing logo.
 */
#include "ui/tffirma.h"

#include "support/windowdriver.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>

using namespace kelvo;
using kelvo::test::StatementLog;

namespace {

// "Údaje o firmě" from the main window's menu "Servis", over the test's own database.
class FirmDialogTest : public ::testing::Test, public test::WindowDriver {
  protected:
    FirmDialogTest() : WindowDriver("firma") {}

    // Opens the dialog from the menu and runs `script` while it is shown; a
    // script that leaves it open gets it closed, so a failure cannot hang.
    void whileDialogShown(const std::function<void(TfFirma&)>& script) {
        bool ran = false;
        // Fires only once the dialog's own modal loop is running, because trigger() blocks until
        // the dialog closes; the dialog is found as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfFirma*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            script(*dialog);
            // Rejecting ends the modal loop so trigger() returns even when the script fails early.
            if (dialog->isVisible())
                dialog->reject();
        });
        form->findChild<QAction*>(QStringLiteral("Udajeofirme1"))->trigger();
        // Stays false when no modal dialog appeared.
        EXPECT_TRUE(ran);
    }
};

} // namespace

TEST_F(FirmDialogTest, RefusesBadNumbersKeepsWhatPassesAndStornoKeepsNothing) {
    const QString logo = dir.filePath("logo.png");
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    // The chosen logo must be a real readable file on disk for its preview to appear.
    ASSERT_TRUE(picture.save(logo));

    // Opened and left by "Storno": one select, no table.
    StatementLog log(*connection);
    whileDialogShown([&](TfFirma& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Údaje o firmě");
        EXPECT_TRUE(dialog.nameEdit->text().isEmpty());
        EXPECT_EQ(dialog.logoPreview->text(), "bez loga");
        type(dialog.nameEdit, "Nepatrná s.r.o.");
        press(dialog.cancelButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Cancelling issues only the read; the absent table shows nothing was written.
    EXPECT_EQ(log.statements,
              QStringList{"select nazev, ico, dic, adresa, logo from firma where id = 1"});
    EXPECT_FALSE(db.hasTable("firma"));

    whileDialogShown([&](TfFirma& dialog) {
        type(dialog.nameEdit, "Kovárna 'U Kovadliny' s.r.o.");
        type(dialog.icoEdit, "25596642");
        type(dialog.dicEdit, "CZ2559664");
        dialog.addressEdit->setPlainText("Hlavní 12\n110 00 Praha 1");
        press(dialog.okButton);
        // 25596642 has a wrong check digit, so OK is refused and the dialog stays open.
        EXPECT_TRUE(dialog.isVisible());
        // Spaced digits are accepted and later stored without spaces; the DIČ still has only 7
        // digits and is refused.
        type(dialog.icoEdit, "255 966 41");
        press(dialog.okButton);
        EXPECT_TRUE(dialog.isVisible());
        type(dialog.dicEdit, "cz25596641");
        // Stands in for the file picker; the current path is empty since no logo is set yet.
        dialog.chooseLogo = [&](const QString& current) {
            EXPECT_TRUE(current.isEmpty());
            return logo;
        };
        press(dialog.chooseButton);
        EXPECT_EQ(dialog.logoEdit->text(), logo);
        ASSERT_FALSE(dialog.logoPreview->pixmap().isNull());
        EXPECT_EQ(dialog.logoPreview->pixmap().width(), 152) << "kept in proportion";
        press(dialog.okButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // One warning for each refused OK, in order.
    EXPECT_EQ(messages.texts(),
              QStringList({"IČO 25596642 nemá správnou kontrolní číslici.",
                           "DIČ musí začínat „CZ“, za nímž následuje 8 až 10 číslic."}));
    // The apostrophes and the address's line break are stored unchanged, and the lowercase "cz" is
    // saved in capitals.
    EXPECT_EQ(db.column("select concat_ws('|', nazev, ico, dic, adresa, logo) from firma"),
              QStringList{"Kovárna 'U Kovadliny' s.r.o.|25596641|CZ25596641|Hlavní 12\n110 00 "
                          "Praha 1|" +
                          logo});

    // Shown again as saved; changes left by "Storno" are not kept.
    whileDialogShown([&](TfFirma& dialog) {
        EXPECT_EQ(dialog.nameEdit->text(), "Kovárna 'U Kovadliny' s.r.o.");
        EXPECT_EQ(dialog.icoEdit->text(), "25596641");
        EXPECT_EQ(dialog.dicEdit->text(), "CZ25596641");
        EXPECT_EQ(dialog.addressEdit->toPlainText(), "Hlavní 12\n110 00 Praha 1");
        EXPECT_FALSE(dialog.logoPreview->pixmap().isNull());
        type(dialog.logoEdit, dir.filePath("missing.png"));
        // The preview reacts to the typed path at once, before any OK.
        EXPECT_EQ(dialog.logoPreview->text(), "obrázek nelze přečíst");
        press(dialog.okButton);
        EXPECT_TRUE(dialog.isVisible());
        dialog.nameEdit->clear();
        press(dialog.cancelButton);
    });
    EXPECT_EQ(messages.texts().last(),
              "Soubor s logem „" + dir.filePath("missing.png") + "“ neexistuje.");
    // After the refused OK, cancelling discards the cleared name, so the earlier saved name
    // remains.
    EXPECT_EQ(db.column("select nazev from firma"), QStringList{"Kovárna 'U Kovadliny' s.r.o."});
}
