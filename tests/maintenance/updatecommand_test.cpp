/*
 * Drives UpdateCommand::Kontrolanovverze1Click end to end against a local FTP server. The fixture
 * wires in recording implementations of the notice, the installer starter and the program end.
 * Every recorded event carries the number of message boxes shown so far, so one string list checks
 * both the order of steps and which box came before each. The tests cover a newer version, the
 * same version, an unreachable server, an installer that cannot start, an unwritable version log
 * and a second click during a running check. ProcessInstallerStarter is also tested on its own.
 */
#include "core/formats.h"
#include "db/settingsfile.h"
#include "maintenance/updatecommand.h"
#include "support/scriptedmessages.h"
#include "updatefixture.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

using namespace kelvo;
using namespace kelvo::test;

namespace {

// The command with recording stand-ins for the notice window, the installer
// start and the end of the program. Each records what happened, in order, and
// how many boxes had been shown by then.
class UpdateCommandTest : public UpdateFixture {
protected:
    class Notice final : public UpdateNotice {
    public:
        explicit Notice(UpdateCommandTest& test) : test_(test) {}
        // Recording "freed" in the destructor lets the tests see when the command drops the notice
        // it got from the factory.
        ~Notice() override { test_.record(QStringLiteral("freed")); }
        void showNotice(const QString& text) override
        {
            test_.record(QStringLiteral("show ") + text);
        }
        void closeNotice() override { test_.record(QStringLiteral("close")); }

    private:
        UpdateCommandTest& test_;
    };

    class Installer final : public InstallerStarter {
    public:
        explicit Installer(UpdateCommandTest& test) : test_(test) {}
        // Returns true without starting anything, so the command goes on to call the end callback.
        bool start(const QString& path, const QString& workingDirectory, QString*) override
        {
            test_.record(QStringLiteral("start %1 in %2").arg(path, workingDirectory));
            return true;
        }

    private:
        UpdateCommandTest& test_;
    };

    void record(const QString& event)
    {
        // The box count at the time of the event: an installer start tagged "boxes: 1" proves the
        // newer-version box came first.
        events << QStringLiteral("%1 (boxes: %2)").arg(event).arg(messages.shown.size());
    }

    // The update server's block follows the database's block of the same
    // section, as in a user's file.
    void configure(int port)
    {
        // The FTP keys must still be found even though an earlier block with the database entries
        // comes first.
        writeFile(programDir() + QStringLiteral("/kelvo.ini"),
                  QStringLiteral("[LogOn]\r\nIP=127.0.0.1\r\nPort=3306\r\n\r\n"
                                 "[LogON]\r\nFTP=127.0.0.1\r\nFTPport=%1\r\nFTPuser=%2\r\n"
                                 "FTPpassword=%3\r\nFTPPassive=TRUE\r\n")
                      .arg(port)
                      .arg(QLatin1String(kUser), QLatin1String(kPassword))
                      .toUtf8());
    }

    // A null starter selects the fixture's recording Installer, and the end callback records
    // "end", so a test sees whether the program would have ended.
    UpdateCommand command(FtpWaiting waiting = {}, InstallerStarter* starter = nullptr)
    {
        return UpdateCommand(
            settings, messages, dateFormat, [this] { return std::make_unique<Notice>(*this); },
            starter ? *starter : installer, [this] { record(QStringLiteral("end")); }, places(),
            std::move(waiting));
    }

    void serveVersion(const QString& stamp)
    {
        // Both files sit in the folder the check looks in first.
        serve(QStringLiteral("trenix/zerut/setupkelvo.ver"), versionFile(stamp));
        serve(QStringLiteral("trenix/zerut/setupkelvo.exe"), installerBytes());
    }

    // The same path configure() writes, so the command reads exactly what configure() put there.
    SettingsFile settings{programDir() + QStringLiteral("/kelvo.ini")};
    ScriptedMessages messages;
    DateFormat dateFormat;
    Installer installer{*this};
    QStringList events;
};

// Every run begins with this event: the notice is shown before any box.
const QString kShowNotice = QStringLiteral("show ... kontroluji verzi ... (boxes: 0)");

TEST_F(UpdateCommandTest, NewerVersionTellsUserStartsInstallerAndEndsProgram)
{
    serveVersion(kNewerStamp);
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));
    configure(server.port());

    command().Kontrolanovverze1Click();

    const QString installerPath = downloads() + QStringLiteral("/setupkelvo.exe");
    // The notice is closed and freed before the box appears, and the installer starts after that
    // single box, followed by the program end.
    EXPECT_EQ(
        events,
        QStringList({kShowNotice, QStringLiteral("close (boxes: 0)"),
                     QStringLiteral("freed (boxes: 0)"),
                     QStringLiteral("start %1 in %2 (boxes: 1)").arg(installerPath, programDir()),
                     QStringLiteral("end (boxes: 1)")}));
    ASSERT_EQ(messages.shown.size(), 1u);
    const Message& box = messages.shown.front();
    EXPECT_EQ(box.text,
              QStringLiteral("Zjištěna novější verze programu. Bude spuštěna instalace!"));
    EXPECT_EQ(box.caption, QStringLiteral("Zerut"));
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_EQ(box.buttons, QStringList({QStringLiteral("OK")}));
    EXPECT_TRUE(readFile(installerPath) == installerBytes());
    // A successful check leaves the date pattern at dd.MM.yyyy, while the failing checks below
    // expect d.M.yyyy.
    EXPECT_EQ(dateFormat.pattern(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(UpdateCommandTest, SameVersionSaysNoNewVersion)
{
    serveVersion(kLocalStamp);
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));
    configure(server.port());

    command().Kontrolanovverze1Click();

    EXPECT_EQ(events, QStringList({kShowNotice, QStringLiteral("close (boxes: 0)"),
                                   QStringLiteral("freed (boxes: 0)")}));
    EXPECT_EQ(messages.texts(), QStringList({QStringLiteral("Není nová verze")}));
    EXPECT_EQ(dateFormat.pattern(), QStringLiteral("dd.MM.yyyy"));
}

// A check that could not be made says so, and why, instead of "Není nová
// verze"; where the server could not be reached, also where it is set.
TEST_F(UpdateCommandTest, CheckThatCouldNotBeMadeSaysWhyAndKeepsDateFormat)
{
    const LoopbackPort refusing(LoopbackPort::Mode::Refusing);
    const struct {
        const char* what;
        int port; // 0: no settings file, as on a fresh installation
        QString reason;
    } cases[] = {
        {"fresh installation", 0,
         QStringLiteral(
             "aktualizace.zerut.invalid:21 a přihlásit se: název serveru nelze přeložit na "
             "adresu.\n\n(")},
        {"refused connection", refusing.port(),
         QStringLiteral("127.0.0.1:%1 a přihlásit se: server nepřijal spojení.\n\n(")
             .arg(refusing.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file first makes the port-0 case a true fresh installation and keeps the
        // other case from inheriting keys left by the earlier case.
        QFile::remove(settings.path());
        if (c.port != 0)
            configure(c.port);
        // Shared fixture state is cleared for each case so that box counts start at zero.
        messages.shown.clear();
        events.clear();

        command().Kontrolanovverze1Click();

        EXPECT_EQ(events, QStringList({kShowNotice, QStringLiteral("close (boxes: 0)"),
                                       QStringLiteral("freed (boxes: 0)")}));
        ASSERT_EQ(messages.shown.size(), 1u);
        const Message& box = messages.shown.front();
        EXPECT_EQ(box.icon, MessageIcon::Warning);
        EXPECT_EQ(box.buttons, QStringList({QStringLiteral("OK")}));
        EXPECT_TRUE(
            box.text.startsWith(QStringLiteral("Kontrola nové verze se nezdařila. Nepodařilo "
                                               "se spojit se serverem aktualizací ") +
                                c.reason))
            << box.text.toStdString();
        // Where the server could not be reached, the box ends by naming the keys and the full path
        // of the settings file.
        EXPECT_TRUE(box.text.endsWith(
            QStringLiteral(")\n\nServer aktualizací a přihlášení k němu určují klíče FTP, FTPport, "
                           "FTPuser a FTPpassword v sekci [LogON] souboru %1.")
                .arg(settings.path())))
            << box.text.toStdString();
        // A check that could not be made leaves the date pattern at d.M.yyyy.
        EXPECT_EQ(dateFormat.pattern(), QStringLiteral("d.M.yyyy"));
    }
}

// An installer that the system cannot start (here: the downloaded bytes are
// no program) is named with its full path, and the program goes on.
TEST_F(UpdateCommandTest, InstallerThatCannotStartIsReportedAndProgramGoesOn)
{
    serveVersion(kNewerStamp);
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));
    configure(server.port());
    // The real starter tries to execute the downloaded bytes, which are not a program it can run.
    ProcessInstallerStarter starter;

    command({}, &starter).Kontrolanovverze1Click();

    const QString installerPath = downloads() + QStringLiteral("/setupkelvo.exe");
    EXPECT_TRUE(readFile(installerPath) == installerBytes());
    // The program does not end.
    EXPECT_EQ(events, QStringList({kShowNotice, QStringLiteral("close (boxes: 0)"),
                                   QStringLiteral("freed (boxes: 0)")}));
    // There are two boxes, the newer-version notice and then the warning with the full path and
    // the system's reason; the real starter records nothing, and no "end" event appears.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("Zjištěna novější verze programu. Bude spuštěna instalace!"));
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.shown[1].text,
              QStringLiteral("Instalační soubor %1 se nepodařilo spustit. Program poběží dál; "
                             "instalaci spusťte ručně.\n\n(execv: Exec format error)")
                  .arg(installerPath));
}

TEST_F(UpdateCommandTest, UnwritableLogShowsReasonAndProgramGoesOn)
{
    serveVersion(kNewerStamp);
    // A directory named verze.log makes the log impossible to write as a file.
    ASSERT_TRUE(QDir(programDir()).mkdir(QStringLiteral("verze.log")));
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));
    configure(server.port());

    command().Kontrolanovverze1Click();

    EXPECT_EQ(events, QStringList({kShowNotice, QStringLiteral("close (boxes: 0)"),
                                   QStringLiteral("freed (boxes: 0)")}));
    // The failure goes to errors, not to the shown boxes.
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(
        messages.errors.front().startsWith(QStringLiteral("Soubor verze.log nelze zapsat: ")))
        << messages.errors.front().toStdString();
    // The prefix is 31 characters, so a longer text proves that a reason follows it.
    EXPECT_GT(messages.errors.front().size(), 31);
    EXPECT_TRUE(messages.shown.empty());
    // The installer is not downloaded once the log cannot be written.
    EXPECT_FALSE(QFile::exists(downloads() + QStringLiteral("/setupkelvo.exe")));
}

TEST_F(UpdateCommandTest, SecondClickDuringACheckIsIgnored)
{
    const LoopbackPort silent(LoopbackPort::Mode::Silent);
    configure(silent.port());
    // A 500 ms wait on a silent server keeps the first click running, so the timer's second click
    // at 100 ms arrives during it.
    UpdateCommand update = command({std::chrono::milliseconds(500), {}});
    QTimer::singleShot(100, [&] { update.Kontrolanovverze1Click(); });

    update.Kontrolanovverze1Click();

    // One notice and one failure box show that the re-entrant click returned without starting a
    // second check.
    EXPECT_EQ(events.filter(QStringLiteral("show ")).size(), 1) << events.join(u'\n').toStdString();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(
        messages.shown.front().text.contains(QStringLiteral("server neodpověděl do 0,5 s.")))
        << messages.shown.front().text.toStdString();
}

TEST(ProcessInstallerStarterTest, StartsDownloadedFileFromTheWorkingDirectory)
{
    QTemporaryDir downloads;
    QTemporaryDir program;
    const QString installer = downloads.filePath(QStringLiteral("setupkelvo.exe"));
    QFile script(installer);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its physical working directory under a temporary name and then renames it,
    // so the loop below never reads a half-written file.
    script.write("#!/bin/sh\npwd -P > started.tmp && mv started.tmp started\n");
    script.close();
    // The file gets no execute permission, yet start must still succeed and run it.
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

    QString error;
    EXPECT_TRUE(ProcessInstallerStarter().start(installer, program.path(), &error))
        << error.toStdString();

    const QString marker = program.filePath(QStringLiteral("started"));
    const QDeadlineTimer deadline(5000);
    // start returns before the script finishes, so the test polls for up to 5 seconds in 20 ms
    // steps.
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the installer did not run";
    // The comparison uses the canonical path because pwd -P resolves symbolic links.
    EXPECT_EQ(QString::fromUtf8(started.readAll()).trimmed(),
              QFileInfo(program.path()).canonicalFilePath());
}

TEST(ProcessInstallerStarterTest, FileThatCannotStartIsReported)
{
    QTemporaryDir dir;
    const QString windowsProgram = dir.filePath(QStringLiteral("setupkelvo.exe"));
    QFile file(windowsProgram);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Ten fixed bytes that this system cannot execute.
    file.write(QByteArray("MZ\x90\x00\x03\x00\x00\x00\x04\x00", 10));
    file.close();
    const struct {
        const char* what;
        QString path;
        QString error;
    } cases[] = {
        {"not a program here", windowsProgram, QStringLiteral("execv: Exec format error")},
        {"no such file", dir.filePath(QStringLiteral("missing.exe")),
         QStringLiteral("execv: No such file or directory")},
    };
    for (const auto& c : cases) {
        QString error;
        // Failure returns false, and the error holds the execv reason in the system's own wording.
        EXPECT_FALSE(ProcessInstallerStarter().start(c.path, dir.path(), &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

} // namespace
