#include "maintenance/accountingmodestore.h"
#include "support/qtprinters.h"
#include "support/scriptedmessages.h"
#include "ui/tfservis.h"

#include <gtest/gtest.h>
#include <optional>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

using namespace kelvo;

namespace {

// The accounting-mode list is a choice of its two entries: typed text adds no
// entry, keys move between the two only, and what closing stores is one of
// them. A hand-edited value outside the list still opens with no entry chosen
// and is stored back as -1.
TEST(SettingsDialog, ChoosesOneOfItsTwoEntriesOnly) {
    const struct {
        const char* what;
        const char* stored; // the value in the file before the dialog opens; null: none
        QString typed;      // typed into the list, then Enter
        std::vector<Qt::Key> keys;
        int shown;       // the entry the dialog opens with
        int storedAfter; // what closing writes
    } cases[] = {
        {"first start", nullptr, {}, {}, 0, 0},
        {"a number typed", nullptr, QStringLiteral("7"), {}, 0, 0},
        {"text typed", "0", QStringLiteral("dle data"), {}, 0, 1},
        {"past the last entry", "1", {}, {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown}, 1, 1},
        {"before the first entry", "1", {}, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Home}, 1, 0},
        {"hand-edited value outside the list", "5", {}, {}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const SettingsFile file =
            SettingsFile::inDirectory(dir.path(), QStringLiteral("kelvo.ini"));
        if (c.stored) {
            ASSERT_TRUE(file.writeString(QStringLiteral("Tfservis"),
                                         QStringLiteral("suiComboBox1_ItemIndex"),
                                         QLatin1String(c.stored)));
        }
        test::ScriptedMessages messages;
        Tfservis dialog(AccountingModeStore::forExecutable(dir.filePath(QStringLiteral("kelvo"))),
                        messages);
        QComboBox* list = dialog.suiComboBox1;

        dialog.show();
        EXPECT_FALSE(list->isEditable());
        EXPECT_EQ(list->currentIndex(), c.shown);
        list->setFocus();
        if (!c.typed.isEmpty()) {
            QTest::keyClicks(list, c.typed);
            QTest::keyClick(list, Qt::Key_Return);
        }
        for (const Qt::Key key : c.keys)
            QTest::keyClick(list, key);
        dialog.suiButton1->click();

        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), QStringLiteral("základní (roční)"));
        EXPECT_EQ(list->itemText(1), QStringLiteral("dle data  do provozu"));
        EXPECT_EQ(
            file.readInt(QStringLiteral("Tfservis"), QStringLiteral("suiComboBox1_ItemIndex"), -9),
            c.storedAfter);
        EXPECT_TRUE(messages.errors.isEmpty());
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
