#include "core/workingdirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvo {

QString chooseWorkingDirectory(const QString& current, const QString& installedTemplates,
                               const QString& userDirectory) {
    const QDir installed(installedTemplates);
    const QStringList files = installed.exists() ? installed.entryList(QDir::Files) : QStringList();
    if (files.isEmpty())
        return current;
    // Templates, not whatever else is installed beside them (an image, say),
    // tell a folder the user works in.
    const QDir here(current);
    for (const QString& name : files)
        if (name.endsWith(QLatin1String(".fr3")) && QFileInfo::exists(here.filePath(name)))
            return current;
    QDir user(userDirectory);
    if (!user.mkpath(QStringLiteral(".")))
        return current;
    for (const QString& name : files) {
        const QString target = user.filePath(name);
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
    QDir::setCurrent(chosen);
    return QDir::currentPath();
}

} // namespace kelvo
