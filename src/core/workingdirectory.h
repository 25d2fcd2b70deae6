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

} // namespace kelvo
