// A print over a result that is still arriving: the first page is laid out
// from the first rows, and the pages that follow, the preview's and the
// exported ones, are exactly those of a print over the whole result read first.
#include "reportfixture.h"

#include "db/query.h"
#include "reports/querydatasource.h"
#include "support/testdatabase.h"

#include <QTemporaryDir>

namespace kelvo::test {
namespace {

// 6000 rows in years of 750 rows: about 150 pages with year headers and sums.
const QString kYearRows = QStringLiteral(
    "with recursive d(k) as (select 0 union all select k + 1 from d where k < 99), "
    "n(i) as (select a.k * 100 + b.k + 1 from d a, d b where a.k < 60) "
    "select i, 2000 + (i - 1) div 750 as rok, concat('Položka ', i) as nazev, i * 1.25 as cena "
    "from n order by i");

const QString kYearReport = QStringLiteral(R"(<report>
  <page width="210" height="297" left="10" right="10" top="10" bottom="10"/>
  <pageHeader height="10"><text x="0" y="0" width="100" height="5">Položky po letech</text></pageHeader>
  <group condition="[frxDBDataset1.&quot;ROK&quot;]" keepWithData="true" repeatOnNewPage="true">
    <groupHeader height="5"><text x="0" y="0" width="60" height="5">Rok [frxDBDataset1."ROK"]</text></groupHeader>
    <groupFooter height="5">
      <text x="0" y="0" width="60" height="5" format="## ### ##0.00">Součet [SUM(frxDBDataset1."CENA")]</text>
      <text x="60" y="0" width="20" height="5">([COUNT()])</text></groupFooter>
  </group>
  <masterData height="5">
    <text x="0" y="0" width="60" height="5">[frxDBDataset1."NAZEV"]</text>
    <text x="60" y="0" width="40" height="5" format="## ### ##0.00">[frxDBDataset1."CENA"]</text>
  </masterData>
  <reportSummary height="5">
    <text x="0" y="0" width="60" height="5" format="## ### ##0.00">Celkem [SUM(frxDBDataset1."CENA")]</text>
  </reportSummary>
  <pageFooter height="10"><text x="0" y="5" width="60" height="5">Strana [PAGE] z [PAGES]</text></pageFooter>
</report>)");

struct StreamedPrint : ::testing::Test {
    TestDatabase db{QStringLiteral("streamedprint")};
    Connection connection{db.params()};
    Query rows{connection};
    QueryDataSource source{rows};
    EngineFixture f;
    QTemporaryDir dir;

    void SetUp() override { rows.setText(kYearRows); }

    // The report over the whole result, read before the layout begins.
    std::vector<QStringList> wholePages() {
        rows.open();
        EXPECT_TRUE(f.prepare(kYearReport, &source)) << f.engine.errorText().toStdString();
        std::vector<QStringList> pages = f.pageTexts();
        rows.close();
        return pages;
    }

    // Starts the report over the result as it arrives; the first page is
    // laid out before the rest of the rows are read.
    void startStreamed() {
        rows.openStreamed();
        ASSERT_TRUE(f.startPreparing(kYearReport, &source)) << f.engine.errorText().toStdString();
        ASSERT_EQ(f.engine.pageCount(), 1);
        ASSERT_TRUE(rows.isFetching());
        ASSERT_LT(rows.rowCount(), 6000);
    }
};

TEST_F(StreamedPrint, ThePreviewLaysOutThePagesOfTheWholeResult) {
    const std::vector<QStringList> whole = wholePages();
    ASSERT_GT(whole.size(), 100u);

    startStreamed();
    while (f.engine.continuePreparing(std::chrono::milliseconds(5))) {
    }
    EXPECT_FALSE(rows.isFetching());
    EXPECT_EQ(rows.rowCount(), 6000);
    EXPECT_EQ(f.pageTexts(), whole);
}

TEST_F(StreamedPrint, AnExportStartedFromTheFirstPageWritesTheWholeReport) {
    const std::vector<QStringList> whole = wholePages();
    const QString wholePdf = dir.filePath(QStringLiteral("whole.pdf"));
    rows.open();
    ASSERT_TRUE(f.prepare(kYearReport, &source));
    ASSERT_TRUE(f.engine.exportPdf(wholePdf));
    rows.close();

    startStreamed();
    const QString streamedPdf = dir.filePath(QStringLiteral("streamed.pdf"));
    ASSERT_TRUE(f.engine.exportPdf(streamedPdf)) << f.engine.errorText().toStdString();
    EXPECT_EQ(f.pageTexts(), whole);
    EXPECT_EQ(pdfText(streamedPdf), pdfText(wholePdf));
}

TEST_F(StreamedPrint, RowsThatStopComingFailTheReportInsteadOfEndingItEarly) {
    startStreamed();
    connection.close(); // the server gone while the rows arrive
    EXPECT_FALSE(f.engine.exportPdf(dir.filePath(QStringLiteral("cut.pdf"))));
    EXPECT_EQ(f.engine.pageCount(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cut.pdf"))));
    ASSERT_EQ(f.messages.errors.size(), 1);
    EXPECT_TRUE(f.messages.errors[0].startsWith(
        QStringLiteral("Sestavu nelze dokončit, data se nepodařilo načíst celá.")))
        << f.messages.errors[0].toStdString();
    EXPECT_TRUE(f.messages.shown.empty());
}

} // namespace
} // namespace kelvo::test
