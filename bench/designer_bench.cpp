// The designer's preview after an edit on a long list: what it lays out now
// (the page shown and the one past it, holding a few pages) next to laying out
// every page as it did before. The rows are in memory, so no server is read.
#include "core/clock.h"
#include "harness.h"
#include "reports/datasource.h"
#include "reports/reportengine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <vector>

using namespace kelvo;

namespace {

const char* kTemplate = R"(<report>
  <page width="210" height="297" left="10" right="10" top="10" bottom="10"/>
  <pageHeader height="7"><text x="0" y="0" width="100" height="7">Seznam</text></pageHeader>
  <masterData height="7">
    <text x="0" y="0" width="60" height="7">[frxDBDataset1."NAZEV"]</text>
    <text x="70" y="0" width="30" height="7" format="## ### ##0.00">[frxDBDataset1."CENA"]</text>
  </masterData>
  <pageFooter height="7"><text x="0" y="0" width="100" height="7">Strana [PAGE] z [PAGES]</text></pageFooter>
</report>
)";

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(app.arguments(), 5);
    const qint64 count = 100000;
    MemoryDataSource rows{{QStringLiteral("NAZEV"), QStringLiteral("CENA")}};
    for (qint64 i = 1; i <= count; ++i)
        rows.addRow({QStringLiteral("Položka %1").arg(i), double(i)});
    SystemClock clock;
    ReportEngine engine(clock);
    engine.bindDataSet(&rows);
    engine.loadFromText(QString::fromUtf8(kTemplate));

    // What the designer does after an edit, with the preview on its first page.
    bench::Row lazy = bench::measureInProcess(QStringLiteral("designer relayout after an edit"),
                                              count, options.runs, [&] {
                                                  engine.setPageWindow(2);
                                                  engine.loadFromText(QString::fromUtf8(kTemplate));
                                                  engine.startPreparing();
                                                  engine.holdPage(1);
                                                  engine.holdPage(0);
                                              });
    // Then the jump to the last page, holding a few pages on the way.
    bench::Row last = bench::measureInProcess(QStringLiteral("designer: to the last page"), count,
                                              1, [&] { engine.holdPage(INT_MAX - 1); });
    // Back to a page let go: laid out again from the restart point before it.
    const int middle = engine.pageCount() / 2;
    bench::Row back = bench::measureInProcess(QStringLiteral("designer: back to the middle page"),
                                              count, 1, [&] { engine.holdPage(middle); });
    engine.releasePages();
    engine.setPageWindow(0);
    // The whole layout, as every pause in typing used to cost.
    bench::Row full =
        bench::measureInProcess(QStringLiteral("full layout (before)"), count, options.runs, [&] {
            engine.loadFromText(QString::fromUtf8(kTemplate));
            engine.prepare();
        });
    lazy.baselineMs = full.ours.bestMs;
    bench::printHeader();
    bench::printRow(lazy);
    bench::printRow(last);
    bench::printRow(back);
    bench::printRow(full);
    return 0;
}
