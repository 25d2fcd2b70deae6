// Saves the first page of each default print as the program prints it: demo
// cards made by the demo-data tool, the firm data saved with a logo drawn here,
// and the four print commands and the label sheet run through the report engine over a throw-away
// database. Not a test: run by scripts/screenshots.sh prints. Usage: prints_screenshot OUTDIR
#include "demo/demodata.h"
#include "register/assetlist.h"
#include "reports/firmdata.h"
#include "reports/printcommands.h"
#include "reports/reportengine.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"

#include <cstdio>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

using namespace kelvo;

namespace {

// The print sequence's front end with the engine, saving the first page of
// each prepared report as a picture instead of showing the preview.
class PictureFrontEnd final : public ReportFrontEnd {
  public:
    PictureFrontEnd(ReportEngine& engine, QString outDir)
        : engine_(engine), outDir_(std::move(outDir)) {}

    void bind(ReportDataSource& rows) override { engine_.bindDataSet(&rows); }
    bool load(const QString& fileName) override {
        name_ = QFileInfo(fileName).completeBaseName();
        return engine_.loadFromFile(fileName);
    }
    void setVariable(const QString& name, const QString& expression) override {
        engine_.setVariable(name, expression);
    }
    void design(const QString&) override {}
    bool prepare() override { return engine_.prepare(); }
    void showPrepared() override {
        const double dpi = 110;
        const QPageLayout layout = engine_.pageLayout();
        const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
        QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            engine_.paintPage(painter, 0, dpi, dpi);
        }
        const QString file = QDir(outDir_).filePath(QStringLiteral("print-%1.png").arg(name_));
        if (image.save(file))
            std::printf("saved %s\n", qPrintable(file));
        else
            failed = true;
    }

    bool failed = false;

  private:
    ReportEngine& engine_;
    QString outDir_;
    QString name_;
};

// The demo firm's logo: a blue shield with a white cog and the firm's short
// name beside it, drawn here so that the screenshots need no picture file.
QImage demoLogo() {
    QImage logo(480, 160, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(20, 70, 140);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawRoundedRect(QRectF(4, 4, 152, 152), 28, 28);
    // A cog: a ring of teeth around a disc with a hole.
    painter.setBrush(Qt::white);
    painter.translate(80, 80);
    for (int tooth = 0; tooth < 8; ++tooth) {
        painter.drawRect(QRectF(-11, -62, 22, 24));
        painter.rotate(45);
    }
    painter.drawEllipse(QPointF(0, 0), 44, 44);
    painter.setBrush(blue);
    painter.drawEllipse(QPointF(0, 0), 18, 18);
    painter.resetTransform();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(84);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(blue);
    painter.drawText(QRectF(172, 0, 308, 160), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("KOVO"));
    return logo;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: prints_screenshot OUTDIR\n");
        return 2;
    }
    const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    test::TestDatabase db(QStringLiteral("shotprints"));
    DemoOptions demo;
    demo.cards = 24;
    demo.seed = 7;
    demo.today = QDate(2024, 6, 1);
    fillDemoData(db.admin(), demo);
    QTemporaryDir logoDir;
    const QString logo = logoDir.filePath(QStringLiteral("logo.png"));
    if (!logoDir.isValid() || !demoLogo().save(logo)) {
        std::fprintf(stderr, "cannot write the demo logo\n");
        return 1;
    }
    FirmStore(db.admin())
        .save({QStringLiteral("Strojírny Kovo 'Na Výsluní' s.r.o."), QStringLiteral("25596641"),
               QStringLiteral("CZ25596641"), QStringLiteral("Průmyslová 1548/12\n602 00 Brno"),
               logo});

    // Templates are read by their bare names from the current directory.
    QDir::setCurrent(test::sourceDir() + QStringLiteral("/src/reports/templates"));
    Connection connection(db.params());
    AssetList list(connection);
    list.open();
    Query reportQuery(connection);
    FixedClock clock{demo.today};
    test::ScriptedMessages messages;
    ReportEngine engine(clock, &messages);
    PictureFrontEnd pictures(engine, outDir);
    PrintCommands prints(list.query(), reportQuery, pictures, {QStringLiteral("kelvo")}, messages);

    // A card with posted years and years still planned.
    list.query().moveTo(2);
    prints.printCard();
    prints.printList(list.onlyCurrent());
    prints.printPostedDepreciation();
    prints.printInventory({QStringLiteral("31.12.2023"), QDate(2023, 12, 31)});
    prints.printLabels();
    for (const QString& error : messages.errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return pictures.failed || !messages.errors.isEmpty() ? 1 : 0;
}
