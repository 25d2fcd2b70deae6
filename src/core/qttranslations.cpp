#include "core/qttranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace kelvo {

bool installQtTranslations(QCoreApplication& app, const QString& directory) {
    // Owned by the application, so it lives exactly as long as the texts it serves.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_cs"), directory)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace kelvo
