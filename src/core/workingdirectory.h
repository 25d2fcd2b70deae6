#pragma once

#include <QString>

namespace kelvo {

// The directory the program works in: the prints read their templates from it
// by bare name, and the update check downloads into it.
//
// Started from its build, or from a folder that holds its templates, the
// program works where it was started (`current`). An installed program is
// usually started from the desktop, in the home folder, while its templates lie
// read-only in `installedTemplates`: it then works in the user's own folder
// (`userDirectory`, made when missing), which first gets a copy of every
// installed file it lacks. The copies are the user's to change in the designer,
// and a newer package never overwrites them. When the user's folder cannot be
// made, the program stays in `current`.
QString chooseWorkingDirectory(const QString& current, const QString& installedTemplates,
                               const QString& userDirectory);

// Applies chooseWorkingDirectory() to the process: the installed templates lie
// at `relativeTemplates` from the executable's directory, the user's folder is
// "kelvo" in the user's data location. Returns the directory now current.
QString enterWorkingDirectory(const QString& executableDirectory, const QString& relativeTemplates);

// The directory of the settings files (kelvo.ini, the connection keys and the
// remembered list columns). Run from its build or from a folder of its own the
// program keeps them beside the executable, where they always were. Installed
// (its templates found in `installedTemplates`), the executable lies in a
// folder the user cannot write, so the settings live in the user's own
// `userDirectory` (made when missing), which first gets a copy of a kelvo.ini
// an administrator put beside the executable. When the user's folder cannot be
// made, the settings stay beside the executable.
QString chooseSettingsDirectory(const QString& executableDirectory,
                                const QString& installedTemplates, const QString& userDirectory);

// chooseSettingsDirectory() for this process: the user's folder is "kelvo" in
// the user's configuration location.
QString settingsDirectory(const QString& executableDirectory, const QString& relativeTemplates);

} // namespace kelvo
