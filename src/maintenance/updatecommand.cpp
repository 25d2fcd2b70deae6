/*
 * Carries out the menu command that checks for a new version. It reads the FTP settings of section
 * LogON, shows a notice window, runs an UpdateCheck and turns its outcome into messages, an
 * installer start and the end of the program. A flag held for the whole handler turns a repeated
 * click into a no-op while a check waits. The outcome is acted on in a fixed order: the date
 * format first, then an abandoned check, then "A", "E" and finally the not-newer message.
 */
#include "maintenance/updatecommand.h"

#include "core/formats.h"
#include "core/messageservice.h"
#include "db/settingsfile.h"
#include "maintenance/versionstamp.h"

#include <QCoreApplication>
#include <QDir>

namespace kelvo {
namespace {

const QString kSection = QStringLiteral("LogON");

// Clears a flag when the check ends, however it ends.
struct RunningFlag {
    // Sets the flag on construction and clears it in the destructor, so every return path of the
    // handler releases it, early or not.
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    bool& flag_;
};

} // namespace

UpdateCommand::UpdateCommand(const SettingsFile& settings, MessageService& messages,
                             DateFormat& dateFormat, UpdateNoticeFactory makeNotice,
                             InstallerStarter& installer, std::function<void()> endProgram,
                             UpdatePlaces places, FtpWaiting waiting)
    : settings_(settings), messages_(messages), dateFormat_(dateFormat),
      makeNotice_(std::move(makeNotice)), installer_(installer), endProgram_(std::move(endProgram)),
      places_(std::move(places)), waiting_(std::move(waiting))
{
}

FtpServerSettings UpdateCommand::readServerSettings(const SettingsFile& settings)
{
    FtpServerSettings server;
    // A name under the reserved .invalid domain never resolves: without a
    // configured server the check fails at once instead of reaching a stranger.
    server.host = settings.readString(kSection, QStringLiteral("FTP"),
                                      QStringLiteral("aktualizace.zerut.invalid"));
    server.port = settings.readString(kSection, QStringLiteral("FTPport"), QStringLiteral("21"));
    server.user =
        settings.readString(kSection, QStringLiteral("FTPuser"), QStringLiteral("trenix"));
    server.password =
        settings.readString(kSection, QStringLiteral("FTPpassword"), QStringLiteral("804396kqt"));
    server.passive = passiveFromSetting(
        settings.readString(kSection, QStringLiteral("FTPPassive"), QStringLiteral("false")));
    return server;
}

void UpdateCommand::Kontrolanovverze1Click()
{
    if (running_)
        return;
    const RunningFlag running(running_);

    std::unique_ptr<UpdateNotice> notice = makeNotice_();
    notice->showNotice(QStringLiteral("... kontroluji verzi ..."));
    // Lets the notice paint before the blocking check starts; skipped when no application object
    // exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();

    // A fresh check and a fresh settings read on each click, so changes to the settings file take
    // effect at the next check.
    UpdateCheck check(readServerSettings(settings_), UpdateFiles{}, places_, waiting_);
    const UpdateOutcome outcome = check.run();
    notice->closeNotice();
    // The notice is closed and destroyed before any message box appears, so it never stays on
    // screen behind one.
    notice.reset();

    // Applied before any branch on the result, so it holds even when the check is abandoned or the
    // installer download fails.
    if (outcome.versionFileRead)
        dateFormat_.setPattern(QStringLiteral("dd.MM.yyyy"));
    // `failure` is tested before `code` because an abandoned check leaves `code` empty.
    if (!outcome.failure.isEmpty()) {
        messages_.showError(outcome.failure);
        return;
    }
    if (outcome.code == u"A") {
        messages_.show(infoMessage(
            QStringLiteral("Zjištěna novější verze programu. Bude spuštěna instalace!")));
        // The program ends only when the installer runs; otherwise the user
        // is told which file did not start and goes on working.
        if (QString reason;
            !installer_.start(outcome.installerPath, places_.programDirectory, &reason)) {
            messages_.show(
                Message{MessageIcon::Warning,
                        {QStringLiteral("OK")},
                        QStringLiteral("Instalační soubor %1 se nepodařilo spustit. Program "
                                       "poběží dál; instalaci spusťte ručně.\n\n(%2)")
                            .arg(outcome.installerPath, reason)});
            return;
        }
        // Reached only after the installer started; how the program ends is left to the caller's
        // endProgram_.
        endProgram_();
        return;
    }
    if (outcome.code == u"E") {
        QString text = outcome.error;
        // A fresh installation names no server of its own; say where one is set.
        if (outcome.failedStep == UpdateStep::Connect)
            text += QStringLiteral("\n\nServer aktualizací a přihlášení k němu určují klíče FTP, "
                                   "FTPport, FTPuser a FTPpassword v sekci [LogON] souboru %1.")
                        .arg(QDir::toNativeSeparators(settings_.path()));
        messages_.show(Message{MessageIcon::Warning, {QStringLiteral("OK")}, text});
        return;
    }
    messages_.show(infoMessage(QStringLiteral("Není nová verze")));
}

} // namespace kelvo
