// Pages let go and laid out again from a restart point: they must be exactly
// the pages of one layout from the first row to the last, whatever page is
// asked for and in whatever order.
#include "reportfixture.h"

#include "reports/datasource.h"
#include "reports/extracolumns.h"

#include <cmath>
#include <functional>
#include <QImage>
#include <QTemporaryDir>

namespace kelvo::test {
namespace {

// Two levels of groups (the outer kept with its data and repeated on a new
// page), footers with SUM and COUNT, a data band that hides some rows and
// wraps long names, row numbers, a title, a summary, and a page footer with
// the page number, the page count, the page's sum and the last row's name.
const QString kGroupedReport = QStringLiteral(R"(<report>
  <page width="150" height="120" left="10" right="10" top="10" bottom="10"/>
  <reportTitle height="10"><text x="0" y="0" width="100" height="10">PŘEHLED</text></reportTitle>
  <pageHeader height="6"><text x="0" y="0" width="100" height="5">Hlavička s.[PAGE]</text></pageHeader>
  <group condition="[frxDBDataset1.&quot;ROK&quot;]" keepWithData="true" repeatOnNewPage="true">
    <groupHeader height="5"><text x="0" y="0" width="60" height="5">Rok [frxDBDataset1."ROK"] s.[PAGE]</text></groupHeader>
    <groupFooter height="5"><text x="0" y="0" width="120" height="5" format="## ### ##0.00">Rok celkem [SUM(frxDBDataset1."CENA")] ([COUNT()])</text></groupFooter>
  </group>
  <group condition="[frxDBDataset1.&quot;SKUPINA&quot;]" keepWithData="false">
    <groupHeader height="5"><text x="5" y="0" width="60" height="5">Skupina [frxDBDataset1."SKUPINA"]</text></groupHeader>
    <groupFooter height="5"><text x="5" y="0" width="120" height="5" format="## ### ##0.00">Skupina celkem [SUM(frxDBDataset1."CENA")]</text></groupFooter>
  </group>
  <masterData height="5" visible="frxDBDataset1.&quot;CENA&quot; &lt;&gt; 13">
    <text x="0" y="0" width="10" height="5">[LINE]</text>
    <text x="10" y="0" width="40" height="5" wrap="true">[frxDBDataset1."NAZEV"]</text>
    <text x="60" y="0" width="25" height="5" format="## ### ##0.00">[frxDBDataset1."CENA"]</text>
    <text x="90" y="0" width="30" height="5">[frxDBDataset1."POZNAMKA"]</text>
  </masterData>
  <reportSummary height="5"><text x="0" y="0" width="120" height="5" format="## ### ##0.00">Celkem [SUM(frxDBDataset1."CENA")] ([COUNT()])</text></reportSummary>
  <pageFooter height="10"><text x="0" y="2" width="130" height="5" format="## ### ##0.00">Strana [PAGE] z [PAGES], na straně [SUM(frxDBDataset1."CENA")], naposled [frxDBDataset1."NAZEV"]</text></pageFooter>
</report>)");

// A label sheet: the data band fills a grid of cells, row by row, with a
// barcode and the row's picture.
const QString kLabelSheet = QStringLiteral(R"(<report>
  <page width="150" height="120" left="10" right="10" top="10" bottom="10" columns="3" rows="4"/>
  <pageHeader height="5"><text x="0" y="0" width="50" height="5">Štítky s.[PAGE]</text></pageHeader>
  <masterData height="20">
    <text x="2" y="2" width="30" height="5">[LINE]. [frxDBDataset1."NAZEV"]</text>
    <text x="2" y="8" width="30" height="5">[frxDBDataset1."POZNAMKA"]</text>
    <barcode x="2" y="13" width="25" height="6">[frxDBDataset1."KLIC"]</barcode>
    <image x="30" y="2" width="10" height="10">[frxDBDataset1."OBRAZEK"]</image>
  </masterData>
  <reportSummary height="5"><text x="0" y="0" width="50" height="5">Konec ([COUNT()])</text></reportSummary>
  <pageFooter height="5"><text x="0" y="0" width="50" height="5">[PAGE] / [PAGES]</text></pageFooter>
</report>)");

// The pictures the rows name: the first from the first row on, the second
// only from row 300 on, so that the pictures met before a restart point are
// not all the report has; and one that cannot be read.
QString picture(int row) {
    static QTemporaryDir dir;
    static const bool drawn = [] {
        QImage red(8, 8, QImage::Format_RGB32), blue(16, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        return red.save(dir.filePath(QStringLiteral("red.png"))) &&
               blue.save(dir.filePath(QStringLiteral("blue.png")));
    }();
    EXPECT_TRUE(drawn);
    if (row % 11 == 5)
        return dir.filePath(QStringLiteral("missing.png"));
    return dir.filePath(row >= 300 && row % 2 ? QStringLiteral("blue.png")
                                              : QStringLiteral("red.png"));
}

// The rows, without the note; ten keys (KLIC), each of them on many rows.
MemoryDataSource baseRows(int count, bool withNote) {
    QStringList names{QStringLiteral("ROK"),  QStringLiteral("SKUPINA"), QStringLiteral("NAZEV"),
                      QStringLiteral("CENA"), QStringLiteral("KLIC"),    QStringLiteral("OBRAZEK")};
    if (withNote)
        names << QStringLiteral("POZNAMKA");
    MemoryDataSource rows(names);
    for (int i = 0; i < count; ++i) {
        // Years of uneven length, groups of 1 to 9 rows, now and then a name
        // long enough to wrap over two or three lines.
        const int year = 2000 + int(std::sqrt(double(i) * 3));
        const QString name = i % 17 == 0
                                 ? QStringLiteral("Soustruh se stojanem a příslušenstvím %1").arg(i)
                             : i % 5 == 0 ? QStringLiteral("Vrtačka stolní %1").arg(i)
                                          : QStringLiteral("Lis %1").arg(i);
        QVariantList values{QString::number(year),
                            QStringLiteral("S%1").arg(i / (1 + i % 9) % 40),
                            name,
                            double(i % 50) + 0.25 * (i % 4),
                            qlonglong(i % 10),
                            picture(i)};
        if (withNote)
            values << QStringLiteral("pozn. %1").arg(i);
        rows.addRow(values);
    }
    return rows;
}

// The notes beside the rows: for each key the rows of that key in order, so
// that a walk hands them out in turn.
ResultSet notesByKey(int count) {
    ResultSet notes;
    notes.fields.resize(2);
    notes.fields[0].name = QStringLiteral("klic");
    notes.fields[1].name = QStringLiteral("poznamka");
    for (int key = 9; key >= 0; --key) {
        for (int i = key; i < count; i += 10) {
            notes.cells.push_back(qlonglong(key));
            notes.cells.push_back(QStringLiteral("pozn. %1").arg(i));
        }
    }
    return notes;
}

// A source that cannot seek: pages let go are laid out again from the first row.
class ForwardOnly final : public ReportDataSource {
  public:
    explicit ForwardOnly(ReportDataSource& rows) : rows_(rows) {}
    int fieldCount() const override { return rows_.fieldCount(); }
    QString fieldName(int index) const override { return rows_.fieldName(index); }
    void first() override { rows_.first(); }
    void next() override { rows_.next(); }
    bool eof() const override { return rows_.eof(); }
    QVariant value(int field) const override { return rows_.value(field); }

  private:
    ReportDataSource& rows_;
};

// The rows of one kind of source, made anew for each engine.
struct Rows {
    explicit Rows(int count, const std::string& kind)
        : withNote(baseRows(count, true)), withoutNote(baseRows(count, false)), forward(withNote) {
        extra.set(withoutNote, notesByKey(count), {QStringLiteral("KLIC")});
        source = kind == "memory"          ? static_cast<ReportDataSource*>(&withNote)
                 : kind == "extra columns" ? static_cast<ReportDataSource*>(&extra)
                                           : static_cast<ReportDataSource*>(&forward);
    }
    MemoryDataSource withNote, withoutNote;
    ExtraColumnsSource extra;
    ForwardOnly forward;
    ReportDataSource* source = nullptr;
};

// Everything a page shows: each run's place, size, style, colour and text
// with the page count filled in.
QStringList dump(const ReportEngine& engine, int index) {
    const Page& page = engine.page(index);
    QStringList lines;
    for (const TextRun& t : page.texts)
        lines << QStringLiteral("T %1 %2 %3 %4 s%5 a%6 c%7 %8")
                     .arg(t.x)
                     .arg(t.y)
                     .arg(t.width)
                     .arg(t.height)
                     .arg(t.style)
                     .arg(int(t.align))
                     .arg(t.color)
                     .arg(page.text(t, engine.pageModel().pageCountShown()));
    for (const LineRun& l : page.lines)
        lines << QStringLiteral("L %1 %2 %3 %4").arg(l.x1).arg(l.y1).arg(l.x2).arg(l.y2);
    for (const RectRun& r : page.rects)
        lines << QStringLiteral("R %1 %2 %3 %4").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
    // A picture by its size, which tells the pictures apart, and its index.
    const std::vector<QImage>& pictures = engine.pageModel().images;
    for (const ImageRun& i : page.images)
        lines << QStringLiteral("I %1 %2 %3 %4 #%5 %6x%7")
                     .arg(i.x)
                     .arg(i.y)
                     .arg(i.width)
                     .arg(i.height)
                     .arg(i.image)
                     .arg(i.image < pictures.size() ? pictures[i.image].width() : -1)
                     .arg(i.image < pictures.size() ? pictures[i.image].height() : -1);
    for (const BarcodeRun& b : page.barcodes)
        lines << QStringLiteral("B %1 %2 %3 %4").arg(b.x).arg(b.y).arg(b.width).arg(b.height);
    return lines;
}

// Every page of one layout from the first row to the last, holding them all.
std::vector<QStringList> fullLayout(const QString& xml, int count, const std::string& kind) {
    Rows rows(count, kind);
    EngineFixture f;
    EXPECT_TRUE(f.prepare(xml, rows.source)) << f.engine.errorText().toStdString();
    std::vector<QStringList> pages;
    for (int i = 0; i < f.engine.pageCount(); ++i)
        pages.push_back(dump(f.engine, i));
    return pages;
}

struct Template {
    const char* name;
    QString xml;
    int rows;
    int warnings; // told once, however often their pages are laid out
};

const Template kTemplates[] = {{"groups", kGroupedReport, 1500, 0},
                               {"labels", kLabelSheet, 700, 1}};
const char* const kSources[] = {"memory", "extra columns", "forward only"};

TEST(RestartPoints, PagesLaidOutAgainAreThoseOfTheFullLayout) {
    for (const Template& t : kTemplates) {
        for (const char* kind : kSources) {
            SCOPED_TRACE(std::string(t.name) + ", " + kind);
            const std::vector<QStringList> full = fullLayout(t.xml, t.rows, kind);
            const int count = int(full.size());
            ASSERT_GT(count, 40);
            // A point every four pages: points fall within groups, within a
            // row of labels, before and after a picture is first met.
            Rows rows(t.rows, kind);
            EngineFixture f;
            ReportEngine& e = f.engine;
            e.setRestartInterval(4);
            e.setPageWindow(1);
            ASSERT_TRUE(f.startPreparing(t.xml, rows.source));
            const auto check = [&](int index) {
                SCOPED_TRACE(index);
                ASSERT_TRUE(e.holdPage(index));
                ASSERT_TRUE(e.isPageHeld(index));
                EXPECT_LE(e.heldPageCount(), 3);
                const QStringList page = dump(e, index);
                if (e.isPreparing()) // the page count shows as "…" until known
                    EXPECT_EQ(page.join('\n').replace(QStringLiteral("…"), QString::number(count)),
                              full[size_t(index)].join('\n'));
                else
                    EXPECT_EQ(page, full[size_t(index)]);
            };
            // While the layout is still under way: back behind it, then on
            // ahead; the layout under way keeps its place meanwhile.
            check(30);
            check(2);
            check(17);
            check(33);
            EXPECT_TRUE(e.isPreparing());
            // The count known: jumps anywhere, backwards page by page, and
            // the last page.
            e.finishPreparing();
            ASSERT_EQ(e.pageCount(), count);
            for (int index : {count - 1, 0, count / 2, 5, count / 2 + 1, count / 2 - 1, 1,
                              count - 2, 3 * count / 4, 9, 8, 7, 6})
                check(index);
            EXPECT_EQ(int(f.messages.shown.size()), t.warnings);
        }
    }
}

// With the count known, a jump to a page let go lays out only the pages from
// the restart point before it; rows that cannot seek are walked from the first.
TEST(RestartPoints, AJumpLaysOutOnlyFromTheNearestPointBefore) {
    for (const char* kind : kSources) {
        SCOPED_TRACE(kind);
        Rows rows(3000, kind);
        EngineFixture f;
        ReportEngine& e = f.engine;
        e.setRestartInterval(10);
        e.setPageWindow(1);
        ASSERT_TRUE(f.startPreparing(kGroupedReport, rows.source));
        e.finishPreparing();
        const int count = e.pageCount();
        ASSERT_GT(count, 100);
        const bool seeks = std::string(kind) != "forward only";
        EXPECT_EQ(e.restartPointCount() > 0, seeks);

        // Each one behind the last, so that rows that cannot seek start over.
        for (int index : {count - 5, count / 2, 12}) {
            SCOPED_TRACE(index);
            const int before = e.pagesLaidOut();
            ASSERT_TRUE(e.holdPage(index));
            const int laidOut = e.pagesLaidOut() - before;
            if (seeks)
                EXPECT_LE(laidOut, 10 + 2) << "from the point before, a page or so beyond";
            else
                EXPECT_GE(laidOut, index + 1) << "from the first row";
        }
    }
}

} // namespace
} // namespace kelvo::test
