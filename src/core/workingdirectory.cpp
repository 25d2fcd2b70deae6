/*
 * Decides where the program works and where its settings live, both turning on whether the
 * installed template folder holds any files. Both choosers follow one pattern: no installed files
 * keeps the program where it is, a user folder that cannot be made falls back the same way, and
 * otherwise files the user folder lacks are copied in and made owner-writable. The two process
 * wrappers only supply the platform locations, and enterWorkingDirectory also changes the
 * process's current directory.
 */
#include "core/workingdirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvo {

QString chooseWorkingDirectory(const QString& current, const QString& installedTemplates,
                               const QString& userDirectory) {
    const QDir installed(installedTemplates);
    // A missing folder yields an empty list, so one early return covers both cases; QDir::Files
    // leaves subfolders out.
    const QStringList files = installed.exists() ? installed.entryList(QDir::Files) : QStringList();
    if (files.isEmpty())
        return current;
    // Templates, not whatever else is installed beside them (an image, say),
    // tell a folder the user works in.
    const QDir here(current);
    // One matching template is enough: a current folder holding a single installed .fr3 keeps the
    // program there.
    for (const QString& name : files)
        if (name.endsWith(QLatin1String(".fr3")) && QFileInfo::exists(here.filePath(name)))
            return current;
    QDir user(userDirectory);
    // mkpath(".") also makes missing parents and succeeds when the folder already exists.
    if (!user.mkpath(QStringLiteral(".")))
        return current;
    for (const QString& name : files) {
        const QString target = user.filePath(name);
        // Skipping existing copies keeps the user's edits; a failed copy is skipped too, and the
        // loop goes on.
        if (QFileInfo::exists(target))
            continue;
        // Installed files are read-only; the user's copy must be editable.
        if (QFile::copy(installed.filePath(name), target))
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner |
                                              QFile::ReadOwner);
    }
    return user.absolutePath();
}

QString enterWorkingDirectory(const QString& executableDirectory,
                              const QString& relativeTemplates) {
    const QString userDirectory =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/kelvo");
    const QString chosen = chooseWorkingDirectory(
        QDir::currentPath(), QDir(executableDirectory).filePath(relativeTemplates), userDirectory);
    // The path is read back, so a failed setCurrent returns the directory that is really current,
    // not the chosen one.
    QDir::setCurrent(chosen);
    return QDir::currentPath();
}

QString chooseSettingsDirectory(const QString& executableDirectory,
                                const QString& installedTemplates, const QString& userDirectory) {
    const QDir installed(installedTemplates);
    if (!installed.exists() || installed.entryList(QDir::Files).isEmpty())
        return executableDirectory;
    QDir user(userDirectory);
    if (!user.mkpath(QStringLiteral(".")))
        return executableDirectory;
    const QString name = QStringLiteral("kelvo.ini");
    const QString target = user.filePath(name);
    const QString prepared = QDir(executableDirectory).filePath(name);
    // A failed copy still picks the user folder, which then starts without a kelvo.ini.
    if (!QFileInfo::exists(target) && QFileInfo::exists(prepared) &&
        QFile::copy(prepared, target))
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner |
                                          QFile::ReadOwner);
    return user.absolutePath();
}

QString settingsDirectory(const QString& executableDirectory, const QString& relativeTemplates) {
    return chooseSettingsDirectory(
        executableDirectory, QDir(executableDirectory).filePath(relativeTemplates),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/kelvo"));
}

} // namespace kelvo
