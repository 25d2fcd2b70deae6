/*
 * Runs one update check as a fixed sequence over a single FTP client: connect and log in, move to
 * the server folder, download the version file, write verze.log, compare the two stamps, and fetch
 * the installer only when the server is newer. A step that fails returns at once through failed(),
 * which sets code "E", records the step and joins the Czech description with the client's reason.
 * A log that cannot be written abandons the check with only `failure` set. The caller learns
 * everything from the returned UpdateOutcome.
 */
#include "maintenance/updatecheck.h"

#include "maintenance/versionstamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelvo {
namespace {

// A version file holds a few short lines; reading more than this would only
// let a broken server fill the memory.
constexpr qint64 kMaxVersionFileBytes = 1024 * 1024;

// Reads at most kMaxVersionFileBytes from the start of the file. A file that cannot be opened
// gives an empty array, and that empty array is passed on to serverStampFromVersionFile unchanged.
QByteArray readStart(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kMaxVersionFileBytes);
}

} // namespace

UpdatePlaces UpdatePlaces::forRunningProgram()
{
    // The order matches UpdatePlaces' fields: download directory, program file, then program
    // directory.
    return {QDir::currentPath(), QCoreApplication::applicationFilePath(),
            QCoreApplication::applicationDirPath()};
}

UpdateCheck::UpdateCheck(FtpServerSettings server, UpdateFiles files, UpdatePlaces places,
                         FtpWaiting waiting)
    : server_(std::move(server)), files_(std::move(files)), places_(std::move(places)),
      waiting_(std::move(waiting))
{
}

// `what` says what failed, up to the reason that the FTP client gives.
UpdateOutcome UpdateCheck::failed(UpdateOutcome outcome, UpdateStep step, const QString& what,
                                  const FtpClient& ftp) const
{
    outcome.code = QStringLiteral("E");
    outcome.failedStep = step;
    // Example: a `what` ending in "přihlásit se" and a client failure "server nepřijal spojení"
    // give "…přihlásit se: server nepřijal spojení."; libcurl's detail, when there is one, follows
    // after a blank line in parentheses.
    outcome.error = what + QStringLiteral(": ") + ftp.failure() + QLatin1Char('.');
    if (!ftp.failureDetail().isEmpty())
        outcome.error += QStringLiteral("\n\n(") + ftp.failureDetail() + QLatin1Char(')');
    return outcome;
}

UpdateOutcome UpdateCheck::run()
{
    UpdateOutcome outcome;
    // The server only as messages show it, e.g. a port " 21 " gives host:21; the client itself
    // gets server_ unchanged.
    const QString server = server_.host + QLatin1Char(':') + server_.port.trimmed();
    FtpClient ftp(server_, waiting_);
    if (!ftp.connect()) {
        return failed(outcome, UpdateStep::Connect,
                      QStringLiteral("Kontrola nové verze se nezdařila. Nepodařilo se spojit se "
                                     "serverem aktualizací %1 a přihlásit se")
                          .arg(server),
                      ftp);
    }
    // The result is not checked: on refusal the client stays in the login directory, and
    // remotePath() then names the place that was actually searched in later messages.
    ftp.changeDirectory(files_.serverFolder);

    const QDir downloads(places_.downloadDirectory);
    const QString versionPath = downloads.filePath(files_.versionFile);
    if (!ftp.download(files_.versionFile, versionPath)) {
        return failed(outcome, UpdateStep::VersionFile,
                      QStringLiteral("Kontrola nové verze se nezdařila. Soubor s verzí %1 se "
                                     "nepodařilo stáhnout ze serveru %2")
                          .arg(ftp.remotePath(files_.versionFile), server),
                      ftp);
    }
    // Set before the log and the comparison, so the caller switches the date format even when the
    // log then cannot be written.
    outcome.versionFileRead = true;

    const QString serverStamp = serverStampFromVersionFile(readStart(versionPath));
    const QString localStamp = localStampOfFile(places_.programFile);
    if (QString reason;
        !writeVersionLog(places_.programDirectory, localStamp, serverStamp, &reason)) {
        outcome.failure = QStringLiteral("Soubor verze.log nelze zapsat: ") + reason;
        return outcome;
    }

    // Stamps are compared with separators removed; a server stamp that is not newer gives "N"
    // without touching the installer.
    if (!serverIsNewer(withoutSeparators(serverStamp), withoutSeparators(localStamp))) {
        outcome.code = QStringLiteral("N");
        return outcome;
    }
    const QString installerPath = downloads.filePath(files_.installer);
    if (!ftp.download(files_.installer, installerPath)) {
        return failed(outcome, UpdateStep::Installer,
                      QStringLiteral("Na serveru %1 je novější verze programu, ale instalační "
                                     "soubor %2 se z něj nepodařilo stáhnout")
                          .arg(server, ftp.remotePath(files_.installer)),
                      ftp);
    }
    outcome.code = QStringLiteral("A");
    outcome.installerPath = QFileInfo(installerPath).absoluteFilePath();
    return outcome;
}

} // namespace kelvo
