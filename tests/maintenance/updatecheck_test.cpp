/*
 * Runs the update check against a local FTP test server and loopback ports to pin down its three
 * outcomes. Code A means the server holds a newer version and the installer was downloaded, N
 * means it does not, and E carries the failed step and a Czech reason. Each test fills the
 * fixture's server tree, starts a server on it and calls UpdateCheck::run. It then inspects the
 * outcome, the download folder, the version log beside the program and the commands the server
 * received. Timing tests confirm that the wait for a silent server keeps handling application
 * events and can be cut short.
 */
#include "db/settingsfile.h"
#include "maintenance/updatecommand.h"
#include "updatefixture.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace kelvo;
using namespace kelvo::test;

namespace {

class UpdateCheckTest : public UpdateFixture {
protected:
    // Builds a fresh UpdateCheck for each call, with empty UpdateFiles and the fixture's places;
    // leaving waiting at its default uses the default FtpWaiting.
    UpdateOutcome check(const FtpServerSettings& server, FtpWaiting waiting = {})
    {
        return UpdateCheck(server, UpdateFiles{}, places(), std::move(waiting)).run();
    }
    // Gives a path inside the fixture's download folder, where the check writes both files it
    // fetches.
    QString downloaded(const char* name) const { return downloads() + u'/' + QLatin1String(name); }
};

TEST_F(UpdateCheckTest, NewerVersionDownloadsInstallerByteForByte)
{
    serve(QStringLiteral("trenix/zerut/setupkelvo.ver"), versionFile(kNewerStamp));
    serve(QStringLiteral("trenix/zerut/setupkelvo.exe"), installerBytes());
    // A second installer sits in the login directory; the byte comparison below proves the copy in
    // the folder was taken instead.
    serve(QStringLiteral("setupkelvo.exe"), "not the one in the folder");
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));

    const UpdateOutcome outcome = check(serverAt(server.port()));

    EXPECT_EQ(outcome.code, u"A");
    EXPECT_TRUE(outcome.versionFileRead);
    EXPECT_EQ(outcome.installerPath, downloaded("setupkelvo.exe"));
    EXPECT_TRUE(readFile(downloaded("setupkelvo.exe")) == installerBytes());
    EXPECT_EQ(readFile(downloaded("setupkelvo.ver")), versionFile(kNewerStamp));
    // The log records the local stamp and the server stamp on two CRLF-terminated lines.
    EXPECT_EQ(readFile(programDir() + QStringLiteral("/verze.log")),
              QByteArray("Verze programu: 2014-10-01 09:05:06\r\n"
                         "Verze internet: 2014-11-15 10:00:00\r\n"));
    // The connection is cut, not closed politely.
    ASSERT_TRUE(server.waitForDisconnect());
    // There are exactly two RETR commands, one for the version file and one for the installer;
    // waiting for the disconnect first makes the command list complete.
    EXPECT_EQ(server.commands().count(QStringLiteral("RETR")), 2);
    EXPECT_FALSE(server.commands().contains(QStringLiteral("QUIT")));
}

TEST_F(UpdateCheckTest, EqualStampsGiveNAndNoInstaller)
{
    // Equal stamps are not newer, so the installer stays on the server and nothing is written in
    // its place.
    serve(QStringLiteral("trenix/zerut/setupkelvo.ver"), versionFile(kLocalStamp));
    serve(QStringLiteral("trenix/zerut/setupkelvo.exe"), installerBytes());
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));

    const UpdateOutcome outcome = check(serverAt(server.port()));

    EXPECT_EQ(outcome.code, u"N");
    EXPECT_TRUE(outcome.versionFileRead);
    EXPECT_FALSE(QFile::exists(downloaded("setupkelvo.exe")));
}

TEST_F(UpdateCheckTest, MissingFolderFallsBackToLoginDirectory)
{
    // Only the login directory has files here, and the check still returns A, so a missing folder
    // falls back instead of failing.
    serve(QStringLiteral("setupkelvo.ver"), versionFile(kNewerStamp));
    serve(QStringLiteral("setupkelvo.exe"), installerBytes());
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));

    EXPECT_EQ(check(serverAt(server.port())).code, u"A");
    EXPECT_TRUE(readFile(downloaded("setupkelvo.exe")) == installerBytes());
}

TEST_F(UpdateCheckTest, VersionFileWithOneLineGivesN)
{
    // A single tab-separated line gives N, and the log's empty second entry shows that no server
    // stamp was taken from it.
    serve(QStringLiteral("trenix/zerut/setupkelvo.ver"), "a\tb\t2014-11-15 10:00:00\r\n");
    serve(QStringLiteral("trenix/zerut/setupkelvo.exe"), installerBytes());
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));

    EXPECT_EQ(check(serverAt(server.port())).code, u"N");
    EXPECT_FALSE(QFile::exists(downloaded("setupkelvo.exe")));
    EXPECT_EQ(readFile(programDir() + QStringLiteral("/verze.log")),
              QByteArray("Verze programu: 2014-10-01 09:05:06\r\nVerze internet: \r\n"));
}

// A broken server's 10 MB version file is read only as far as its start.
TEST_F(UpdateCheckTest, HugeVersionFileIsReadByItsStart)
{
    // 10 MiB of zero bytes follow a valid file; the stamp is still found, and the log holds only
    // the stamp, none of the padding.
    serve(QStringLiteral("trenix/zerut/setupkelvo.ver"),
          versionFile(kNewerStamp) + QByteArray(10 * 1024 * 1024, '\0'));
    serve(QStringLiteral("trenix/zerut/setupkelvo.exe"), installerBytes());
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));

    EXPECT_EQ(check(serverAt(server.port())).code, u"A");
    EXPECT_EQ(readFile(programDir() + QStringLiteral("/verze.log")),
              QByteArray("Verze programu: 2014-10-01 09:05:06\r\n"
                         "Verze internet: 2014-11-15 10:00:00\r\n"));
}

TEST_F(UpdateCheckTest, FailedInstallerDownloadLeavesEarlierFileAlone)
{
    serve(QStringLiteral("trenix/zerut/setupkelvo.ver"), versionFile(kNewerStamp));
    // A file left from an earlier run must survive when the new download fails.
    writeFile(downloaded("setupkelvo.exe"), "earlier installer");
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));

    const UpdateOutcome outcome = check(serverAt(server.port()));
    // The server has the version file but no installer, so the check fails at the Installer step.
    EXPECT_EQ(outcome.code, u"E");
    EXPECT_EQ(outcome.failedStep, UpdateStep::Installer);
    // After the reason comes a blank line and an opening parenthesis, where libcurl's own words
    // follow.
    EXPECT_TRUE(outcome.error.startsWith(
        QStringLiteral(
            "Na serveru 127.0.0.1:%1 je novější verze programu, ale instalační soubor "
            "trenix/zerut/setupkelvo.exe se z něj nepodařilo stáhnout: soubor na serveru "
            "není.\n\n(")
            .arg(server.port())))
        << outcome.error.toStdString();
    EXPECT_EQ(readFile(downloaded("setupkelvo.exe")), QByteArray("earlier installer"));
    // No half-written or temporary file is left behind.
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("setupkelvo.exe"), QStringLiteral("setupkelvo.ver")}));
}

// Each failure gives "E" quickly, with a Czech sentence that names the step,
// the server and the reason, and libcurl's own words where it said anything.
TEST_F(UpdateCheckTest, FailuresGiveEQuicklyAndSayWhy)
{
    serve(QStringLiteral("trenix/zerut/setupkelvo.exe"), installerBytes());
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));
    // A port that refuses connections outright, for the refused-connection case.
    const LoopbackPort refusing(LoopbackPort::Mode::Refusing);
    FtpServerSettings wrongPassword = serverAt(server.port());
    wrongPassword.password = QStringLiteral("wrong");
    FtpServerSettings badPort = serverAt(server.port());
    // "21x" is rejected before any connection is tried, so its message carries no libcurl detail.
    badPort.port = QStringLiteral("21x");
    // A hand-edited host must not smuggle a user or a path into the address.
    FtpServerSettings badHost = serverAt(server.port());
    badHost.host = QStringLiteral("evil@127.0.0.1");
    // A fresh installation: no settings at all, so the default server, whose
    // name never resolves.
    const FtpServerSettings fresh =
        UpdateCommand::readServerSettings(SettingsFile(programDir() + QStringLiteral("/none.ini")));
    // The address as the messages print it, host:port.
    const QString at = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString connecting = QStringLiteral(
        "Kontrola nové verze se nezdařila. Nepodařilo se spojit se serverem aktualizací %1 a "
        "přihlásit se: %2.");

    const struct {
        const char* what;
        FtpServerSettings server;
        UpdatePlaces places;
        UpdateStep step;
        QString error;   // up to libcurl's words
        bool curlDetail; // libcurl's words follow in parentheses
    } cases[] = {
        {"wrong password", wrongPassword, places(), UpdateStep::Connect,
         connecting.arg(at, QStringLiteral("server odmítl přihlášení uživatele „trenix“")), true},
        {"refused connection", serverAt(refusing.port()), places(), UpdateStep::Connect,
         connecting.arg(QStringLiteral("127.0.0.1:%1").arg(refusing.port()),
                        QStringLiteral("server nepřijal spojení")),
         true},
        {"port not a number", badPort, places(), UpdateStep::Connect,
         connecting.arg(QStringLiteral("127.0.0.1:21x"),
                        QStringLiteral("port „21x“ není číslo od 1 do 65535")),
         false},
        {"host not a name", badHost, places(), UpdateStep::Connect,
         connecting.arg(QStringLiteral("evil@127.0.0.1:%1").arg(server.port()),
                        QStringLiteral("„evil@127.0.0.1“ není platný název serveru")),
         false},
        {"fresh installation", fresh, places(), UpdateStep::Connect,
         connecting.arg(QStringLiteral("aktualizace.zerut.invalid:21"),
                        QStringLiteral("název serveru nelze přeložit na adresu")),
         true},
        {"no version file", serverAt(server.port()), places(), UpdateStep::VersionFile,
         QStringLiteral("Kontrola nové verze se nezdařila. Soubor s verzí "
                        "trenix/zerut/setupkelvo.ver se nepodařilo stáhnout ze serveru %1: soubor "
                        "na serveru není.")
             .arg(at),
         true},
        {"download directory missing",
         serverAt(server.port()),
         {programDir() + QStringLiteral("/missing"), programFile(), programDir()},
         UpdateStep::VersionFile,
         QStringLiteral("Kontrola nové verze se nezdařila. Soubor s verzí "
                        "trenix/zerut/setupkelvo.ver se nepodařilo stáhnout ze serveru %1: soubor "
                        "%2/missing/setupkelvo.ver nelze vytvořit (")
             .arg(at, programDir()),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        // Each case gets its own UpdateCheck with the default wait, so the 5-second bound below
        // shows that no failure here is found by timing out.
        const UpdateOutcome outcome = UpdateCheck(c.server, UpdateFiles{}, c.places).run();
        EXPECT_EQ(outcome.code, u"E");
        EXPECT_EQ(outcome.failedStep, c.step);
        EXPECT_FALSE(outcome.versionFileRead);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(outcome.error.startsWith(c.error)) << outcome.error.toStdString();
        // What follows the expected prefix is checked by kind: libcurl's words, nothing at all, or
        // anything when the expected text already ends in "(", as it does for the file that cannot
        // be created.
        const QString rest = outcome.error.mid(c.error.size());
        if (c.curlDetail) {
            // rest.size() > 4 demands at least one character inside the parentheses, since "\n\n("
            // takes three characters and ")" one.
            EXPECT_TRUE(rest.startsWith(QStringLiteral("\n\n(")) && rest.endsWith(u')') &&
                        rest.size() > 4)
                << outcome.error.toStdString();
        } else if (!c.error.endsWith(u'(')) {
            EXPECT_TRUE(rest.isEmpty()) << outcome.error.toStdString();
        }
    }
    // No case may leave any file, hidden or not, in the download folder.
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(UpdateCheckTest, SilentServerTimesOutWhileEventsKeepFlowing)
{
    const LoopbackPort silent(LoopbackPort::Mode::Silent);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A 10 ms timer counts passes of the event loop during the wait; 400 ms would allow about 40
    // ticks, and 10 is the lowest count accepted.
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();

    // The wait is 400 ms and has no abort callback, so only the timeout ends it.
    const UpdateOutcome outcome =
        check(serverAt(silent.port()), {std::chrono::milliseconds(400), {}});
    EXPECT_EQ(outcome.code, u"E");
    EXPECT_EQ(
        outcome.error,
        QStringLiteral("Kontrola nové verze se nezdařila. Nepodařilo se spojit se serverem "
                       "aktualizací 127.0.0.1:%1 a přihlásit se: server neodpověděl do 0,4 s.")
            .arg(silent.port()));

    // At least the full 400 ms must pass, so the timeout is not reported early.
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GE(ticks, 10) << "the application's events were not handled while waiting";
}

TEST_F(UpdateCheckTest, EndingProgramStopsTheWait)
{
    const LoopbackPort silent(LoopbackPort::Mode::Silent);
    QElapsedTimer clock;
    clock.start();
    FtpWaiting waiting;  // the product's 15 seconds
    // The callback returns true after 200 ms, long before the default wait ends; finishing under 5
    // seconds shows it is consulted during the wait.
    waiting.shouldAbort = [&] { return clock.elapsed() > 200; };

    EXPECT_EQ(check(serverAt(silent.port()), waiting).code, u"E");
    EXPECT_LT(clock.elapsed(), 5000);
}

// The setting "FTPPassive" chooses the transfer mode the server sees.
class TransferModeTest : public UpdateFixture,
                         public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(TransferModeTest, FollowsThePassiveSetting)
{
    // Each parameter pairs the FTPPassive text with whether passive mode is expected.
    const auto [value, passive] = GetParam();
    serve(QStringLiteral("trenix/zerut/setupkelvo.ver"), versionFile(kNewerStamp));
    serve(QStringLiteral("trenix/zerut/setupkelvo.exe"), installerBytes());
    FtpTestServer server(serverRoot(), QLatin1String(kUser), QLatin1String(kPassword));
    // The section is spelled [LogOn] here, and the A result below requires readServerSettings to
    // find the keys under it.
    writeFile(programDir() + QStringLiteral("/kelvo.ini"),
              QStringLiteral("[LogOn]\r\nFTP=127.0.0.1\r\nFTPport=%1\r\nFTPuser=%2\r\n"
                             "FTPpassword=%3\r\nFTPPassive=%4\r\n")
                  .arg(server.port())
                  .arg(QLatin1String(kUser), QLatin1String(kPassword), QLatin1String(value))
                  .toUtf8());
    const FtpServerSettings settings = UpdateCommand::readServerSettings(
        SettingsFile(programDir() + QStringLiteral("/kelvo.ini")));

    EXPECT_EQ(UpdateCheck(settings, UpdateFiles{}, places()).run().code, u"A");
    EXPECT_TRUE(readFile(downloads() + QStringLiteral("/setupkelvo.exe")) == installerBytes());

    const QStringList commands = server.commands();
    // EPSV or PASV means passive and EPRT or PORT means active; exactly one of the two kinds must
    // appear.
    const bool sawPassive =
        commands.contains(QStringLiteral("EPSV")) || commands.contains(QStringLiteral("PASV"));
    const bool sawActive =
        commands.contains(QStringLiteral("EPRT")) || commands.contains(QStringLiteral("PORT"));
    EXPECT_EQ(sawPassive, passive) << commands.join(u' ').toStdString();
    EXPECT_EQ(sawActive, !passive) << commands.join(u' ').toStdString();
}

// "true" in three letter cases selects passive mode, while "1" is not read as true and gives
// active mode.
INSTANTIATE_TEST_SUITE_P(Settings, TransferModeTest,
                         testing::Values(std::pair{"true", true}, std::pair{"True", true},
                                         std::pair{"TRUE", true}, std::pair{"1", false}));

} // namespace
