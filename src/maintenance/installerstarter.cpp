#include "maintenance/installerstarter.h"

#include <QFile>
#include <QProcess>

namespace kelvo {

bool ProcessInstallerStarter::start(const QString& installerPath, const QString& workingDirectory,
                                    QString* error)
{
    QFile::setPermissions(installerPath, QFile::permissions(installerPath) | QFile::ExeOwner |
                                             QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther);
    QProcess process;
    process.setProgram(installerPath);
    process.setWorkingDirectory(workingDirectory);
    // A file that is not a program here (a format the system cannot run) or
    // that cannot be run is reported by the start itself.
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

} // namespace kelvo
