// Saves a picture of the template designer as "Návrh tiskových sestav" opens it
// on the list template, over demo cards and the demo firm, with an item of the data band
// selected; drawn offscreen with QWidget::grab. Not a test: run by
// scripts/screenshots.sh designer. Usage: designer_screenshot OUT.png
#include "demo/demodata.h"
#include "reportdesign/templatedocument.h"
#include "reports/firmdata.h"
#include "reportui/designcanvas.h"
#include "reportui/reportdesigner.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"
#include "ui/tform1.h"

#include <cstdio>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

using namespace kelvo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: designer_screenshot OUT.png\n");
        return 2;
    }
    // The path is made absolute before the current directory is switched to the temporary one, so
    // a relative OUT.png still lands where the caller ran the program.
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    test::TestDatabase db(QStringLiteral("shotdesigner"));
    QTemporaryDir dir;
    SettingsFile settings = test::settingsForProgram(dir.path(), db.params());
    ConnectionParams initial;
    initial.database = db.params().database;
    Connection connection(initial);
    // The fixed day also dates the demo data through demo.today, so the picture shows the same
    // dates on every run.
    FixedClock clock{QDate(2025, 3, 14)};
    DemoOptions demo;
    demo.cards = 60;
    demo.today = clock.today();
    Connection filler(db.params());
    // Demo cards and the firm are written before the main window is built, so its first query
    // already lists them.
    fillDemoData(filler, demo);
    FirmStore(filler).save({QStringLiteral("Strojírny Kovo 'Na Výsluní' s.r.o."),
                            QStringLiteral("25596641"), QStringLiteral("CZ25596641"),
                            QStringLiteral("Průmyslová 1548/12\n602 00 Brno"), QString()});

    QDir::setCurrent(dir.path()); // templates are read by their bare names
    QFile::copy(test::sourceDir() + QStringLiteral("/src/reports/templates/seznam.fr3"),
                dir.filePath(QStringLiteral("seznam.fr3")));
    DateFormat dateFormat;
    test::ScriptedMessages messages;
    SettingsFile programSettings(dir.filePath(QStringLiteral("kelvo.ini")));
    TForm1 form(MainWindowServices{
        connection, settings, programSettings, clock, dateFormat, messages, {"kelvo"}});
    form.show();

    // Stays 1 unless the delayed grab saves the file, so a designer that never opens or a failed
    // save gives a non-zero exit.
    int result = 1;
    // trigger() below only returns once its modal windows close, so this timer polls every 50 ms
    // and drives whichever modal window is active.
    QTimer driver;
    driver.setInterval(50);
    bool shot = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* ask = qobject_cast<QInputDialog*>(modal)) {
            ask->setTextValue(QStringLiteral("Seznam majetku (seznam.fr3)"));
            ask->accept();
            return;
        }
        auto* designer = qobject_cast<ReportDesigner*>(modal);
        // The timer keeps firing while the designer is open; shot lets the grab be scheduled once
        // only.
        if (!designer || shot)
            return;
        shot = true;
        designer->resize(1600, 900);
        TemplateDocument& doc = designer->document();
        doc.selectItems({BandKind::MasterData}, {1, 3});
        // The grab waits for the designer's relayout delay plus a 300 ms margin, so the resized
        // canvas and the selection are drawn.
        QTimer::singleShot(ReportDesigner::kRelayoutDelayMs + 300, designer, [&, designer] {
            result = designer->grab().save(out) ? 0 : 1;
            // The document is marked saved before the close.
            designer->document().markSaved();
            designer->close();
        });
    });
    driver.start();
    form.findChild<QAction*>(QStringLiteral("Navrhsestav1"))->trigger();
    // A shown message is only reported on stderr; the exit code still depends on the saved picture
    // alone.
    if (!messages.errors.isEmpty() || !messages.shown.empty())
        std::fprintf(stderr, "unexpected message: %s\n",
                     qPrintable(messages.errors.value(0, messages.texts().value(0))));
    return result;
}
