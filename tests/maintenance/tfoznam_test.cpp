/*
 * Checks the borderless progress notice window on its own and inside the update command. A fixture
 * shows a main window with fixed geometry before each test, so the notice has a visible parent to
 * centre on. A helper collects every notice found among the application's top-level widgets. The
 * second test runs a real check against a loopback port that never answers and samples the visible
 * notices from a timer while the check is still waiting. It then confirms that no notice remains
 * once the call returns.
 */
#include "core/formats.h"
#include "db/settingsfile.h"
#include "ftptestserver.h"
#include "maintenance/updatecommand.h"
#include "support/scriptedmessages.h"
#include "ui/tfoznam.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kelvo;

namespace {

class TfoznamTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A known parent geometry makes the centring check meaningful: the parent's centre is at
        // (100 + 800/2, 120 + 600/2) = (500, 420).
        mainWindow.setGeometry(100, 120, 800, 600);
        mainWindow.show();
    }
    // Top-level widgets include hidden ones that still exist, so an empty result means the notice
    // objects were destroyed, not merely closed.
    static QList<Tfoznam*> notices()
    {
        QList<Tfoznam*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* notice = qobject_cast<Tfoznam*>(widget))
                found << notice;
        }
        return found;
    }

    QWidget mainWindow;
};

TEST_F(TfoznamTest, BorderlessNoticeCentredOnItsParent)
{
    Tfoznam notice(&mainWindow);
    notice.showNotice(QStringLiteral("... kontroluji verzi ..."));

    EXPECT_TRUE(notice.isVisible());
    EXPECT_TRUE(notice.isWindow());
    EXPECT_TRUE(notice.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(notice.size(), QSize(262, 67));
    const QPoint offset = notice.geometry().center() - mainWindow.geometry().center();
    // Allows up to 2 pixels in total between the two centres, since a size difference such as 600
    // − 67 = 533 cannot be split evenly.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();

    EXPECT_EQ(notice.Label1()->text(), QStringLiteral("... kontroluji verzi ..."));
    EXPECT_EQ(notice.Label1()->font().pixelSize(), 16);
    EXPECT_TRUE(notice.Label1()->alignment().testFlag(Qt::AlignHCenter));
    const auto* caption = notice.findChild<QLabel*>(QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Zerut"));
    EXPECT_TRUE(caption->font().bold());
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The caption strip is painted, not left to the background.
    const QImage image = notice.grab().toImage();
    // Pixel (4, 4) lies inside the caption strip, so it must carry the caption's Window colour.
    EXPECT_EQ(image.pixelColor(4, 4), caption->palette().color(QPalette::Window));

    notice.closeNotice();
    EXPECT_FALSE(notice.isVisible());
}

// The real notice through the command: visible while the check waits for a
// server that never answers, gone when the check is over.
TEST_F(TfoznamTest, ShownWhileTheCheckWaitsAndFreedAfter)
{
    QTemporaryDir program;
    // Silent mode keeps the check waiting for the whole timeout, which keeps the notice up long
    // enough for the timer below to see it.
    const test::LoopbackPort silent(test::LoopbackPort::Mode::Silent);
    const SettingsFile settings(program.filePath(QStringLiteral("kelvo.ini")));
    ASSERT_TRUE(settings.writeString(QStringLiteral("LogON"), QStringLiteral("FTP"),
                                     QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(settings.writeString(QStringLiteral("LogON"), QStringLiteral("FTPport"),
                                     QString::number(silent.port())));
    test::ScriptedMessages messages;
    DateFormat dateFormat;
    ProcessInstallerStarter installer;
    int ends = 0;
    UpdateCommand command(
        settings, messages, dateFormat, [this] { return std::make_unique<Tfoznam>(&mainWindow); },
        installer, [&] { ++ends; },
        {program.path(), program.filePath(QStringLiteral("kelvo")), program.path()},
        {std::chrono::milliseconds(400), {}});
    QStringList seenDuringCheck;
    // 150 ms falls well inside the 400 ms wait, so this fires only if the check keeps handling
    // events while it waits; a blocking check would leave the list empty.
    QTimer::singleShot(150, [&] {
        for (Tfoznam* notice : notices()) {
            if (notice->isVisible())
                seenDuringCheck << notice->Label1()->text();
        }
    });

    command.Kontrolanovverze1Click();

    EXPECT_EQ(seenDuringCheck, QStringList({QStringLiteral("... kontroluji verzi ...")}));
    // Empty means the notice made by the factory lambda has been destroyed by the time the click
    // handler returns.
    EXPECT_TRUE(notices().isEmpty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown.front().text.startsWith(
        QStringLiteral("Kontrola nové verze se nezdařila. Nepodařilo se spojit se serverem "
                       "aktualizací 127.0.0.1:%1 a přihlásit se: server neodpověděl do 0,4 s.")
            .arg(silent.port())))
        << messages.shown.front().text.toStdString();
    // A failed check must not end the program, so the end callback must not have run.
    EXPECT_EQ(ends, 0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
