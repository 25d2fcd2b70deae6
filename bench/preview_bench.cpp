// The preview of the posted-depreciation print over a large firm's rows,
// holding only the pages near the one shown: the first page, the way to the
// last page while the count is not known, and the jumps back to pages let go,
// laid out again from the nearest restart point or, for rows that cannot
// seek, from the first row; beside them the whole layout holding every page
// as before. The rows are made up as they are read, so that the memory shown
// is the layout's own. KELVO_BENCH_PREVIEW_ROWS sets their number (850 000,
// the posted rows of 100 000 cards); KELVO_BENCH_RESTART_INTERVAL the pages
// between two restart points.
#include "core/clock.h"
#include "harness.h"
#include "reports/datasource.h"
#include "reports/reportengine.h"

#include <climits>
#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <vector>

using namespace kelvo;

namespace {

// Posted depreciation rows by year, as the print's statement returns them.
class PostedRows final : public ReportDataSource {
  public:
    PostedRows(int count, bool seekable) : count_(count), seekable_(seekable) {}

    int fieldCount() const override { return int(kNames.size()); }
    QString fieldName(int index) const override { return kNames.value(index); }
    void first() override { row_ = 0; }
    void next() override { row_ = std::min(row_ + 1, count_); }
    bool eof() const override { return row_ >= count_; }
    int position() const override { return seekable_ ? row_ : -1; }
    void seek(int position) override { row_ = std::clamp(position, 0, count_); }

    QVariant value(int field) const override {
        if (eof())
            return {};
        const int year = 2006 + int(qint64(row_) * 20 / count_);
        const int card = (row_ * 7919) % 100000;
        switch (field) {
        case 0:
            return QString::number(year);
        case 1:
            return QStringLiteral("%1").arg(card, 6, 10, QLatin1Char('0'));
        case 2:
            return QStringLiteral("Majetek číslo %1").arg(card);
        case 3:
            return double(20000 + card * 13 % 900000);
        case 4:
            return QDate(2000, 1, 1).addDays(card % 7000);
        case 5:
            return QStringLiteral("A");
        case 6:
            return QDate(year, 12, 31);
        case 7:
            return QString::number(1 + card % 6);
        case 8:
            return QStringLiteral("rovnoměrně");
        default:
            return double(1000 + card % 50000) / 4;
        }
    }

  private:
    inline static const QStringList kNames{
        QStringLiteral("ROK"),          QStringLiteral("CISLOKARTY"), QStringLiteral("NAZEV"),
        QStringLiteral("CENA"),         QStringLiteral("DATUM_ZA"),   QStringLiteral("ODEPSANO"),
        QStringLiteral("DATUM_ODPISU"), QStringLiteral("SK_ODPISU"),  QStringLiteral("ZP_ODPISU"),
        QStringLiteral("KORUN_O"),      QStringLiteral("KORUN_DO")};
    int count_;
    bool seekable_;
    int row_ = 0;
};

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bench::Options options = bench::parseOptions(app.arguments(), 3);
    const int count = envInt("KELVO_BENCH_PREVIEW_ROWS", 850000);
    const int interval = envInt("KELVO_BENCH_RESTART_INTERVAL", ReportEngine::kRestartInterval);
    const QString templateFile =
        QStringLiteral(KELVO_SOURCE_DIR "/src/reports/templates/odpisy.fr3");
    SystemClock clock;
    std::vector<bench::Row> rows;
    const auto print = [&](bench::Row row) { rows.push_back(std::move(row)); };

    // The preview as it opens: a window of two pages either side.
    PostedRows seekable(count, true);
    const double heapBefore = bench::heapBytes();
    ReportEngine engine(clock);
    engine.bindDataSet(&seekable);
    engine.setRestartInterval(interval);
    engine.setPageWindow(2);
    print(bench::measureInProcess(QStringLiteral("preview: first page"), count, options.runs, [&] {
        engine.loadFromFile(templateFile);
        engine.startPreparing();
        engine.holdPage(0);
    }));
    print(bench::measureInProcess(QStringLiteral("preview: to the last page, count unknown"), count,
                                  1, [&] { engine.holdPage(INT_MAX - 1); }));
    const int pages = engine.pageCount();
    const double heldAfterWalk = bench::heapBytes() - heapBefore;
    print(bench::measureInProcess(QStringLiteral("preview: back to the middle page"), count, 1,
                                  [&] { engine.holdPage(pages / 2); }));
    // The farthest a page can be from the point before it.
    const int farthest = std::min(pages - 1, (pages / 3 / interval + 1) * interval - 1);
    print(bench::measureInProcess(QStringLiteral("preview: a page farthest from a point"), count, 1,
                                  [&] { engine.holdPage(farthest); }));
    print(bench::measureInProcess(QStringLiteral("preview: to the last page again"), count, 1,
                                  [&] { engine.holdPage(pages - 1); }));
    print(bench::measureInProcess(QStringLiteral("preview: back to page 5"), count, 1,
                                  [&] { engine.holdPage(4); }));
    const int points = engine.restartPointCount();
    engine.releasePages();

    // The same without restart points: rows that cannot seek are walked
    // again from the first row for a page let go behind the layout.
    PostedRows forwardOnly(count, false);
    engine.bindDataSet(&forwardOnly);
    engine.loadFromFile(templateFile);
    engine.startPreparing();
    engine.holdPage(INT_MAX - 1);
    print(bench::measureInProcess(QStringLiteral("no points: back to the middle page"), count, 1,
                                  [&] { engine.holdPage(pages / 2); }));
    print(bench::measureInProcess(QStringLiteral("no points: to the last page again"), count, 1,
                                  [&] { engine.holdPage(pages - 1); }));
    engine.releasePages();

    // Every page held, as the preview did before.
    engine.setPageWindow(0);
    engine.bindDataSet(&seekable);
    print(bench::measureInProcess(QStringLiteral("whole layout holding every page (before)"), count,
                                  1, [&] {
                                      engine.loadFromFile(templateFile);
                                      engine.prepare();
                                  }));

    bench::printHeader();
    for (const bench::Row& row : rows)
        bench::printRow(row);
    std::printf("# %d made-up posted rows (the cards column), %d pages; a restart point every %d "
                "pages, %d points; the engine held %.1f MB after walking to the last page\n",
                count, pages, interval, points, heldAfterWalk / 1048576.0);
    return 0;
}
