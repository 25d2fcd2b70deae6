// The program's entry: creates the services once, then the ten windows in their
// start-up order, and runs the application until the main window closes.

#include "core/clock.h"
#include "core/formats.h"
#include "core/qttranslations.h"
#include "core/workingdirectory.h"
#include "db/connection.h"
#include "db/settingsfile.h"
#include "ui/programwindows.h"
#include "ui/qtmessageservice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char* argv[]) {
    using namespace kelvo;
    QApplication app(argc, argv);
    installQtTranslations(app);
    // The desktop entry and the icon carry the application's id, so that the
    // desktop can match the window to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELVO_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(KELVO_APP_ID)));
    enterWorkingDirectory(QCoreApplication::applicationDirPath(),
                          QStringLiteral(KELVO_TEMPLATES_FROM_BINDIR));

    const QString executable = QCoreApplication::applicationFilePath();
    // The connection keys and the settings dialog use the file named after the
    // executable; the card window and the update check read kelvo.ini. Both lie
    // beside the executable, or, for an installed program, in the user's folder.
    const QString settings = settingsDirectory(QCoreApplication::applicationDirPath(),
                                               QStringLiteral(KELVO_TEMPLATES_FROM_BINDIR));
    SettingsFile executableSettings =
        SettingsFile::forExecutable(QDir(settings).filePath(QFileInfo(executable).fileName()));
    SettingsFile programSettings =
        SettingsFile::inDirectory(settings, QStringLiteral("kelvo.ini"));
    Connection connection;
    SystemClock clock;
    DateFormat dateFormat;
    QtMessageService messages;

    const auto form1 = createProgramWindows(
        MainWindowServices{connection, executableSettings, programSettings, clock, dateFormat, messages,
                           QCoreApplication::arguments()},
        executable);
    form1->show();
    return app.exec();
}
