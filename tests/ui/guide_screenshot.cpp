// Saves the pictures of the user guide that no other screenshot tool draws:
// the main window over demo cards with its status bar, "Nastavení programu",
// the yearly posting's list, the list print's preview, the label print's
// preview, "Údaje o firmě" and a demo card opened for editing. Every window is
// the program's own, opened through its menu item and drawn offscreen with
// QWidget::grab. Not a test: run by scripts/screenshots.sh guide.
// Usage: guide_screenshot OUTDIR
#include "demo/demodata.h"
#include "reports/firmdata.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"
#include "ui/programwindows.h"

#include <cstdio>
#include <functional>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace kelvo;

namespace {

bool save(QWidget* widget, const QString& file) {
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("saved %s\n", qPrintable(file));
    return true;
}

// Triggers a menu item of the main window and saves the first modal window it
// opens, once `settle` milliseconds have let it lay itself out; then closes it
// (rejects it). `prepare` may size or fill the window before it is drawn.
bool shootModal(QAction* action, const QString& file, const std::function<void(QWidget*)>& prepare,
                int settle = 400) {
    bool saved = false;
    bool taken = false;
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || taken)
            return;
        taken = true;
        if (prepare)
            prepare(modal);
        QTimer::singleShot(settle, modal, [&, modal] {
            saved = save(modal, file);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
    });
    driver.start();
    action->trigger();
    driver.stop();
    if (!taken)
        std::fprintf(stderr, "%s opened no window\n", qPrintable(action->text()));
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: guide_screenshot OUTDIR\n");
        return 2;
    }
    const QDir out(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    test::TestDatabase db(QStringLiteral("shotguide"));
    // The demo cards' years up to 2023 are posted; the program's clock stands in
    // January 2025, so that "Provést odpisy" posts 2024.
    DemoOptions demo;
    demo.cards = 80;
    demo.seed = 11;
    demo.today = QDate(2024, 6, 1);
    fillDemoData(db.admin(), demo);
    FirmStore(db.admin())
        .save({QStringLiteral("Strojírny Kovo 'Na Výsluní' s.r.o."), QStringLiteral("25596641"),
               QStringLiteral("CZ25596641"), QStringLiteral("Průmyslová 1548/12\n602 00 Brno"),
               QString()});

    QTemporaryDir dir;
    QDir::setCurrent(dir.path()); // templates are read by their bare names
    const QDir templates(test::sourceDir() + QStringLiteral("/src/reports/templates"));
    for (const QString& name : templates.entryList({QStringLiteral("*.fr3")}))
        QFile::copy(templates.filePath(name), dir.filePath(name));
    SettingsFile settings = test::settingsForProgram(dir.path(), db.params());
    ConnectionParams initial;
    initial.database = db.params().database;
    Connection connection(initial);
    FixedClock clock{QDate(2025, 1, 20)};
    DateFormat dateFormat;
    test::ScriptedMessages messages;
    SettingsFile programSettings(dir.filePath(QStringLiteral("kelvo.ini")));
    const auto form = createProgramWindows(
        MainWindowServices{
            connection, settings, programSettings, clock, dateFormat, messages, {"kelvo"}},
        dir.filePath(QStringLiteral("kelvo")));
    form->show();
    auto action = [&](const char* name) { return form->findChild<QAction*>(QLatin1String(name)); };
    auto sized = [](int width, int height) {
        return [width, height](QWidget* window) { window->resize(width, height); };
    };

    bool ok = true;
    QTimer::singleShot(300, form.get(), [&] {
        auto* grid = form->findChild<QTableView*>(QStringLiteral("suiDBGrid1"));
        // A card of 2022: its first two years posted, the rest still planned.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QApplication::processEvents();
        ok &= save(form.get(), out.filePath(QStringLiteral("hlavni-okno.png")));
        ok &= shootModal(action("Nastavenprogramu1"), out.filePath(QStringLiteral("nastaveni.png")),
                         {});
        ok &= shootModal(action("Opravakarty1"), out.filePath(QStringLiteral("karta-oprava.png")),
                         sized(1100, 720));
        ok &= shootModal(action("Seznamkaret1"), out.filePath(QStringLiteral("nahled.png")),
                         sized(1100, 760), 1200);
        ok &= shootModal(action("Tiskstitku1"), out.filePath(QStringLiteral("stitky.png")),
                         sized(1000, 760), 1200);
        ok &= shootModal(action("Udajeofirme1"), out.filePath(QStringLiteral("firma.png")), {});
        // The posting shows its list first; the question after it is answered "Zpět".
        messages.answer(2);
        ok &= shootModal(action("Provstodpis1"), out.filePath(QStringLiteral("odpisy-rok.png")),
                         sized(1100, 760), 1200);
        form->close();
    });
    app.exec();
    for (const QString& error : messages.errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return ok && messages.errors.isEmpty() ? 0 : 1;
}
