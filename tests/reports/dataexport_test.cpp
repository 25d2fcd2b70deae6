// The table a report gives a spreadsheet: which items become columns, which
// header text titles them and what each cell holds.
#include "reportfixture.h"

#include "reports/dataexport.h"

namespace kelvo::test {
namespace {

// Column titles stand in the innermost group header that has plain texts (its
// last row over the data band's one row); the group's own label rows above
// them, and the outer group's header, are not titles. An item without a title
// above it is titled by its own text; a plain text and a line are no columns.
const QString kCardLike = QStringLiteral(R"(<report>
  <variables><variable name="mena" value="'Kč'"/></variables>
  <pageHeader height="6"><text x="0" y="0" width="40" height="5">Stránkový nadpis</text></pageHeader>
  <group condition="[frxDBDataset1.&quot;SKUPINA&quot;]">
    <groupHeader height="6"><text x="0" y="0" width="60" height="5">Skupina</text></groupHeader>
  </group>
  <group condition="[frxDBDataset1.&quot;ID&quot;]">
    <groupHeader height="20">
      <text x="0" y="0" width="30" height="5">Název:</text>
      <text x="30" y="0" width="60" height="5">[frxDBDataset1."NAZEV"]</text>
      <text x="0" y="10" width="14" height="5">Rok</text>
      <text x="30" y="10.3" width="28" height="5">Daňový odpis</text>
      <text x="60" y="10" width="30" height="5">Poznámka</text>
    </groupHeader>
  </group>
  <masterData height="5">
    <text x="60" y="0" width="30" height="5">[frxDBDataset1."ROK"]/[mena]</text>
    <text x="0" y="0" width="14" height="5">[frxDBDataset1."ROK"]</text>
    <text x="16" y="0" width="12" height="5">[LINE]</text>
    <text x="31" y="0" width="26" height="5" format="## ### ##0.00">[frxDBDataset1."KORUN_DO"]</text>
    <text x="95" y="0" width="20" height="5">pevný text</text>
    <line x="0" y="5" width="100" height="0"/>
  </masterData>
</report>)");

// A group header that shows only values leaves the titles to the page header.
const QString kListLike = QStringLiteral(R"(<report>
  <pageHeader height="6">
    <text x="0" y="0" width="30" height="5">Rok</text>
    <text x="40" y="0" width="30" height="5">Cena</text>
  </pageHeader>
  <group condition="[frxDBDataset1.&quot;ROK&quot;]">
    <groupHeader height="6"><text x="0" y="0" width="60" height="5">Rok [frxDBDataset1."ROK"]</text></groupHeader>
  </group>
  <masterData height="5">
    <text x="0" y="0" width="30" height="5">[frxDBDataset1."ROK"]</text>
    <text x="40" y="0" width="30" height="5" format="0.00">[frxDBDataset1."KORUN_DO"]</text>
  </masterData>
</report>)");

TEST(ReportTable, TitlesFromTheHeaderAboveAndTypedCells) {
    struct Case {
        const char* name;
        const QString& xml;
        QStringList titles;
        QVariantList firstRow;
        int amountColumn; // NULL in the second row
    };
    const Case cases[] = {
        {"card-like",
         kCardLike,
         {"Rok", "[LINE]", "Daňový odpis", "Poznámka"},
         {QStringLiteral("2013"), qlonglong(1), 12500.5, QStringLiteral("2013/Kč")},
         2},
        {"list-like", kListLike, {"Rok", "Cena"}, {QStringLiteral("2013"), 12500.5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDataSource rows({"ID", "SKUPINA", "NAZEV", "ROK", "KORUN_DO"});
        rows.addRow({qlonglong(1), qlonglong(2), "Soustruh", "2013", 12500.5});
        rows.addRow({qlonglong(1), qlonglong(2), "Soustruh", "2014", QVariant()});
        EngineFixture f;
        ASSERT_TRUE(f.prepare(c.xml, &rows)) << f.engine.errorText().toStdString();
        ReportTable table;
        QString error;
        ASSERT_TRUE(buildReportTable(f.engine, table, &error)) << error.toStdString();
        QStringList titles;
        for (const TableColumn& column : table.columns)
            titles << column.title;
        EXPECT_EQ(titles, c.titles);
        ASSERT_EQ(table.rows.size(), 2u);
        EXPECT_EQ(table.rows[0], c.firstRow);
        for (qsizetype i = 0; i < c.firstRow.size(); ++i)
            EXPECT_EQ(table.rows[0][i].typeId(), c.firstRow[i].typeId()) << i;
        EXPECT_FALSE(table.rows[1][c.amountColumn].isValid()) << "a NULL amount stays empty";
    }
}

// The table holds what the print shows: a row the data band's condition hides
// is left out (yet counted by [LINE], as printed), and two items that take turns
// at one place by their conditions keep their columns, each filled only where
// it prints; otherwise every row would read both "v provozu" and "vyřazeno".
TEST(ReportTable, VisibleConditionsLeaveOutWhatDoesNotPrint) {
    const QString xml = QStringLiteral(R"(<report>
  <pageHeader height="6">
    <text x="0" y="0" width="20" height="5">Název</text>
    <text x="30" y="0" width="20" height="5">Stav</text>
  </pageHeader>
  <masterData height="5" visible="frxDBDataset1.&quot;CENA&quot; &gt; 0">
    <text x="0" y="0" width="20" height="5">[frxDBDataset1."NAZEV"]</text>
    <text x="22" y="0" width="6" height="5">[LINE]</text>
    <text x="30" y="0" width="20" height="5" visible="frxDBDataset1.&quot;VYRAZEN&quot; = 'A'">vyřazeno [frxDBDataset1."VYRAZEN"]</text>
    <text x="30" y="0" width="20" height="5" visible="frxDBDataset1.&quot;VYRAZEN&quot; &lt;&gt; 'A'">v provozu [frxDBDataset1."VYRAZEN"]</text>
  </masterData>
</report>)");
    MemoryDataSource rows({"NAZEV", "CENA", "VYRAZEN"});
    rows.addRow({"Soustruh", 1000.0, "N"});
    rows.addRow({"Nic", 0.0, "N"});
    rows.addRow({"Lis", 500.0, "A"});
    EngineFixture f;
    ASSERT_TRUE(f.prepare(xml, &rows)) << f.engine.errorText().toStdString();
    EXPECT_EQ(f.engine.page(0).plainText(1),
              QStringLiteral("Název\nStav\nSoustruh\n1\nv provozu N\nLis\n3\nvyřazeno A"));
    ReportTable table;
    QString error;
    ASSERT_TRUE(buildReportTable(f.engine, table, &error)) << error.toStdString();
    ASSERT_EQ(table.columns.size(), 4u);
    EXPECT_EQ(table.rows, (std::vector<QVariantList>{{QStringLiteral("Soustruh"), qlonglong(1),
                                                      QVariant(), QStringLiteral("v provozu N")},
                                                     {QStringLiteral("Lis"), qlonglong(3),
                                                      QStringLiteral("vyřazeno A"), QVariant()}}));
}

TEST(ReportTable, CsvQuotesOnlyWhatNeedsItAndWritesNumbersTheCzechWay) {
    ReportTable table;
    table.columns = {
        {"Název; typ", ""}, {"Cena", "## ### ##0.00"}, {"Koef.", ""}, {"Datum", "dd.MM.yyyy"}};
    table.rows = {{QStringLiteral("Stůl \"A\""), 1234567.891, 0.125, QDate(2014, 3, 1)},
                  {QStringLiteral("dvě\nřádky"), -5.0, qlonglong(3), QVariant()}};
    EXPECT_EQ(csvText(table),
              "\xEF\xBB\xBF" + QStringLiteral("\"Název; typ\";Cena;Koef.;Datum\r\n"
                                              "\"Stůl \"\"A\"\"\";1234567,89;0,125;01.03.2014\r\n"
                                              "\"dvě\nřádky\";-5,00;3;\r\n")
                                   .toUtf8());
}

} // namespace
} // namespace kelvo::test
