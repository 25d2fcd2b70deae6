#pragma once

#include <QString>

namespace kelvo {

// Starts a downloaded installer without waiting for it.
class InstallerStarter {
public:
    virtual ~InstallerStarter() = default;
    // False, with the system's reason in `error`, when it could not be started.
    virtual bool start(const QString& installerPath, const QString& workingDirectory,
                       QString* error) = 0;
};

// Starts the installer as a process of its own that outlives the program. A
// download arrives without the executable bit, so the file is made executable
// first.
class ProcessInstallerStarter final : public InstallerStarter {
public:
    bool start(const QString& installerPath, const QString& workingDirectory,
               QString* error) override;
};

} // namespace kelvo
