#pragma once

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;

namespace kelvo {

// Puts Qt's own texts (standard buttons, the print, page setup and file
// dialogs) into Czech, from Qt's translation catalogue in `directory`.
// The program speaks Czech whatever the system's language, so the catalogue is
// chosen by name, not by the locale. False when it is not there (the texts
// then stay Qt's English ones): that is no error.
bool installQtTranslations(QCoreApplication& app, const QString& directory = QLibraryInfo::path(
                                                      QLibraryInfo::TranslationsPath));

} // namespace kelvo
