// Qt's own texts in Czech: real widgets, offscreen, with Debian's catalogue.

#include "core/qttranslations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <string>
#include <vector>

namespace kelvo {
namespace {

class QtTranslationsTest : public ::testing::Test {
  protected:
    static std::vector<std::string> labelTexts(const QWidget& dialog) {
        std::vector<std::string> texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts.push_back(label->text().remove(QLatin1Char('&')).toStdString());
        return texts;
    }
    static std::vector<std::string> buttonTexts(const QWidget& dialog) {
        std::vector<std::string> texts;
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            texts.push_back(button->text().remove(QLatin1Char('&')).toStdString());
        return texts;
    }
    // Each test starts from Qt's English texts.
    void TearDown() override { qDeleteAll(qApp->findChildren<QTranslator*>()); }

    // The text without its mnemonic mark, which depends on the platform theme.
    static std::string buttonText(QDialogButtonBox::StandardButton which) {
        QDialogButtonBox box(which);
        return box.button(which)->text().remove(QLatin1Char('&')).toStdString();
    }
};

TEST_F(QtTranslationsTest, StandardButtonsReadCzech) {
    ASSERT_EQ(buttonText(QDialogButtonBox::Cancel), "Cancel");
    ASSERT_TRUE(installQtTranslations(*qApp))
        << "qtbase_cs.qm is missing from the Qt translations (package qt6-translations-l10n)";
    const struct {
        QDialogButtonBox::StandardButton button;
        const char* czech;
    } cases[] = {
        {QDialogButtonBox::Cancel, "Zrušit"}, {QDialogButtonBox::Save, "Uložit"},
        {QDialogButtonBox::Close, "Zavřít"},  {QDialogButtonBox::Yes, "Ano"},
        {QDialogButtonBox::No, "Ne"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buttonText(c.button), c.czech);
}

// The dialogs the program opens from Qt: saving an export, the page setup and
// the print dialog of the preview.
TEST_F(QtTranslationsTest, DialogsReadCzech) {
    ASSERT_TRUE(installQtTranslations(*qApp));
    QFileDialog files(nullptr, QStringLiteral("Export CSV"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_THAT(labelTexts(files), ::testing::IsSupersetOf({"Hledat v:", "Soubory typu:"}));
    EXPECT_THAT(buttonTexts(files), ::testing::IsSupersetOf({"Uložit", "Zrušit"}));

    QPrinter printer;
    QPageSetupDialog pageSetup(&printer);
    EXPECT_EQ(pageSetup.windowTitle().toStdString(), "Nastavení strany");
    EXPECT_THAT(labelTexts(pageSetup), ::testing::IsSupersetOf({"Šířka:", "Výška:"}));
    QPrintDialog print(&printer);
    EXPECT_EQ(print.windowTitle().toStdString(), "Tisk");
    EXPECT_THAT(buttonTexts(print), ::testing::IsSupersetOf({"Tisk", "Zrušit"}));
}

// A machine without the catalogue keeps English texts and starts as usual.
TEST_F(QtTranslationsTest, MissingCatalogueIsNoError) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_FALSE(installQtTranslations(*qApp, empty.path()));
    EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
    EXPECT_EQ(buttonText(QDialogButtonBox::Cancel), "Cancel");
}

} // namespace
} // namespace kelvo
