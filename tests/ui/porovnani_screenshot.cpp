// Saves a picture of "Porovnání metod odpisování" as the card window opens it
// for a card of price 500 000, group "2", put into use on 15.3.2024, drawn
// offscreen with QWidget::grab. Not a test: run by
// scripts/screenshots.sh method-comparison. Usage: porovnani_screenshot OUT.png
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"
#include "ui/tfkarta.h"
#include "ui/tform1.h"
#include "ui/tfporovnani.h"

#include <cstdio>
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace kelvo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application is built first; without an output path the program exits with code 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: porovnani_screenshot OUT.png\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    test::TestDatabase db(QStringLiteral("shotcompare"));
    // The one card here is the one the comparison window is drawn for.
    db.admin().execute(QStringLiteral(
        "insert into karta (pora_cislo, cislokarty, nazev, cena, datum_za, do_pouziti, "
        "sk_odpisu) values ('124', 'INV-0124', 'Lis hydraulický CTX', 500000, '2024-03-02', "
        "'2024-03-15', '2')"));
    QTemporaryDir dir;
    SettingsFile settings = test::settingsForProgram(dir.path(), db.params());
    ConnectionParams initial;
    initial.database = db.params().database;
    Connection connection(initial);
    FixedClock clock{QDate(2024, 6, 1)};
    DateFormat dateFormat;
    test::ScriptedMessages messages;
    // A separate settings file in the temporary directory, handed to both the main window and the
    // card window.
    SettingsFile programSettings(dir.filePath("kelvo.ini"));
    TForm1 form(MainWindowServices{
        connection, settings, programSettings, clock, dateFormat, messages, {"kelvo"}});
    auto* card = new Tfkarta(
        CardWindowServices{connection, programSettings, dateFormat, messages, {}, clock}, &form);
    TForm1::Windows windows;
    windows.fkarta = card;
    form.setWindows(windows);
    form.show();

    int result = 1;
    // The outer shot runs inside the card window's modal run started by "Opravakarty1". It queues
    // the inner shot, then opens the comparison. The inner shot runs inside the comparison's own
    // run: it grabs the window at a fixed 860×400 size and closes it. result stays 1 if no
    // comparison window is found.
    QTimer::singleShot(0, card, [&] {
        QTimer::singleShot(0, card, [&] {
            auto* window = card->findChild<TfPorovnani*>();
            if (window) {
                window->resize(860, 400);
                result = window->grab().save(out) ? 0 : 1;
                if (result != 0)
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
                window->close();
            }
        });
        card->Porovnatmetody1->click();
        // Ends the card window's modal run so that trigger() below returns.
        card->done(2);
    });
    form.findChild<QAction*>(QStringLiteral("Opravakarty1"))->trigger();
    // Any message is printed to stderr; only the picture decides the exit code.
    if (!messages.errors.isEmpty() || !messages.shown.empty())
        std::fprintf(stderr, "unexpected message: %s\n",
                     qPrintable(messages.errors.value(0, messages.texts().value(0))));
    return result;
}
