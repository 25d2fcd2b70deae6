/*
 * Runs the print tool as a child process against a test database and checks the PDF, CSV and XLSX
 * files it writes. kelvoPrint appends the database port and name to the caller's arguments, runs
 * the tool, and returns its status with both output streams joined. pdfText turns a PDF into plain
 * text with pdftotext so a test can search it. listWithSums builds the list print's query by
 * joining the card table with the statement from PrintCommands. Each test seeds its own rows
 * through the admin connection, writes into a temporary directory and reads the file back.
 */
#include "reports/printcommands.h"
#include "support/testdatabase.h"
#include "support/xlsxcells.h"

#include <gtest/gtest.h>
#include <map>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using kelvo::test::expectCells;
using kelvo::test::sheetCells;
using kelvo::test::TestDatabase;

namespace {

// output holds the standard output followed by the standard error, so a test can look for a
// message without knowing which stream carries it.
struct PrintRun {
    int exitCode;
    QString output;
};

// The arguments are taken by value so the connection options can be appended after the test's own;
// only the port and the database are passed, and they are appended even to an incomplete usage.
PrintRun kelvoPrint(const TestDatabase& db, QStringList arguments)
{
    QProcess process;
    arguments << "--port" << QString::number(db.params().port) << "--database" << db.params().database;
    process.start(QStringLiteral(KELVO_PRINT), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// -layout keeps text in its page positions and "-" sends it to standard output; if pdftotext
// cannot be started, the result is an empty string and every contains check fails.
QString pdfText(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The list as the list print offers it: the cards with what their posted
// years depreciated and left.
QString listWithSums() {
    // The inner join keeps only cards the sums statement returns; the CSV and XLSX tests expect
    // rows for cards with no odpisy rows, so that statement must return them too.
    return "select karta.*, sums.opravka_u, sums.zh, sums.opravka_d, sums.zh_d from karta join (" +
           kelvo::PrintCommands::listSumsStatement() +
           ") sums on sums.id = karta.id order by karta.pora_cislo";
}

} // namespace

// One card with one posted year; the PDF must show the date given as kdatu, the card's texts and
// the amounts grouped with spaces and a decimal comma, e.g. 250000 as 250 000,00 and the remaining
// 222500 as 222 500,00, plus the firm saved below.
TEST(KelvoPrint, RendersTheInventoryListOverTheStatementWithItsDate) {
    TestDatabase db(QStringLiteral("printtool"));
    db.admin().execute("insert into karta (pora_cislo, cislokarty, nazev, cena, datum_za) values "
                       "(\"1\", \"INV-1\", \"Soustruh hrotový\", 250000, \"2014-03-01\")");
    db.admin().execute(
        "insert into odpisy (id_karta, cislokarty, rok, korun_o, opravka_u, zh) values "
        "(1, \"INV-1\", \"2014\", 27500, 27500, 222500)");
    // The firm's second field is expected in the page after the "IČO: " label.
    kelvo::FirmStore(db.admin()).save({"Kovárna 'U Kovadliny' s.r.o.", "25596641", "", "", ""});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("invent.pdf");
    const PrintRun run = kelvoPrint(
        db, {"--template", kelvo::test::sourceDir() + "/src/reports/templates/invent.fr3", "--sql",
             kelvo::PrintCommands::inventoryStatement(QDate(2014, 10, 1)).join('\n'), "--var",
             "kdatu=01.10.2014", "--pdf", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString text = pdfText(pdf);
    for (const char* expected : {"01.10.2014", "INV-1", "Soustruh hrotový", "250 000,00",
                                 "222 500,00", "Kovárna 'U Kovadliny' s.r.o.", "IČO: 25596641"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
}

// A statement the server refuses must end with status 1, name the missing table in the output and
// leave no PDF behind; a call without --sql and an output ends with status 2 and the usage text.
TEST(KelvoPrint, RefusedStatementAndBadUsageFailWithAReason) {
    TestDatabase db(QStringLiteral("printtool"));
    QTemporaryDir dir;
    const PrintRun refused = kelvoPrint(
        db, {"--template", kelvo::test::sourceDir() + "/src/reports/templates/seznam.fr3", "--sql",
             "select * from nothing_here", "--pdf", dir.filePath("x.pdf")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.output.contains("nothing_here")) << refused.output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));

    const PrintRun usage = kelvoPrint(db, {"--template", "seznam.fr3"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.output.contains("usage:"));
}

// The list print taken to a spreadsheet: titles from the page header over both
// rows of the data band, numbers with a decimal comma, dates as a Czech
// spreadsheet reads them, quoting only where a cell needs it.
TEST(KelvoPrint, WritesTheListAsCsvWithTheTitlesOfItsColumns) {
    TestDatabase db(QStringLiteral("printtool"));
    // The first name holds quotes and a semicolon and the second note a newline, so both must come
    // out quoted with doubled quotes; the second card's null dates must give empty fields, and
    // 250000.5 becomes 250000,50 without digit grouping.
    db.admin().execute(
        "insert into karta (pora_cislo, cislokarty, nazev, dodavatel, cena, datum_za, dokl_za, "
        "misto, sk_odpisu, zp_odpisu, do_pouziti, koruny, poznamka) values "
        "(\"1\", \"INV-1\", \"Soustruh \\\"SU 50\\\"; hrotový\", \"Strojírny Kolín\", 250000.5, "
        "\"2014-03-01\", \"FA-7\", \"dílna\", \"2\", \"rovnoměrně\", \"2014-03-15\", 0, \"\"), "
        "(\"2\", \"INV-2\", \"Vrtačka\", \"\", 1234567.8, null, \"\", \"\", \"1\", \"zrychleně\", "
        "null, 12000, \"dvě\nřádky\")");
    QTemporaryDir dir;
    const QString csv = dir.filePath("seznam.csv");
    const PrintRun run = kelvoPrint(
        db, {"--template", kelvo::test::sourceDir() + "/src/reports/templates/seznam.fr3", "--sql",
             listWithSums(), "--csv", csv});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"))
        << "a byte-order mark tells a spreadsheet it is UTF-8";
    // mid(3) drops the byte-order mark before splitting; rows end in CR LF, so the bare LF inside
    // the quoted note does not split, and the final CR LF leaves the empty last element that the
    // expected list ends with.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    const QStringList expected = {
        "Invent. číslo;Název majetku;Dodavatel;Pořízeno;Doklad poř.;Umístění;Odp. skupina;"
        "Vstupní cena;Oprávky účetní;Zůst. cena účetní;Do používání;Vyřazeno;Doklad vyř.;"
        "Tech. zhod.;Doklad TZ;Způsob odpisování;Poznámka;Kč TZ;Oprávky daňové;Zůst. cena daňová",
        "INV-1;\"Soustruh \"\"SU 50\"\"; hrotový\";Strojírny "
        "Kolín;01.03.2014;FA-7;dílna;2;250000,50;0,00;250000,50;"
        "15.03.2014;;;;;rovnoměrně;;0,00;0,00;250000,50",
        "INV-2;Vrtačka;;;;;1;1234567,80;0,00;1234567,80;;;;;;zrychleně;\"dvě\nřádky\";12000,00;"
        "0,00;1234567,80",
        ""};
    EXPECT_EQ(lines, expected) << lines.join("|").toStdString();
}

// The same list as a workbook: a title row, then numbers as numeric cells in the
// amount format, dates as date cells (days since 1899-12-30), texts as texts;
// empty values leave no cell.
TEST(KelvoPrint, WritesTheListAsXlsxWithNumbersDatesAndTexts) {
    TestDatabase db(QStringLiteral("printtool"));
    // The inventory number 00042 checks that leading zeros survive as a text cell rather than
    // turning into the number 42.
    db.admin().execute(
        "insert into karta (pora_cislo, cislokarty, nazev, cena, datum_za, sk_odpisu, koruny) "
        "values "
        "(\"1\", \"00042\", \"Soustruh hrotový\", 250000.5, \"2014-03-01\", \"2\", 0), "
        "(\"2\", \"INV-2\", \"Vrtačka\", 1234567.8, null, \"1\", 12000)");
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("seznam.xlsx");
    const PrintRun run = kelvoPrint(
        db, {"--template", kelvo::test::sourceDir() + "/src/reports/templates/seznam.fr3", "--sql",
             listWithSums(), "--xlsx", xlsx});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Each cell is checked by its reference, its type attribute, where "s" marks a shared string
    // and "" a number, its number format and its value.
    const auto cells = sheetCells(xlsx);
    expectCells(cells, {
             {"A1", "s", "General", "Invent. číslo"},
             {"H1", "s", "General", "Vstupní cena"},
             {"D1", "s", "General", "Pořízeno"},
             {"Q1", "s", "General", "Poznámka"},
             {"A2", "s", "General", "00042"}, // an inventory number stays a text
             {"B2", "s", "General", "Soustruh hrotový"},
             {"H2", "", "#,##0.00", "250000.5"},
             {"J2", "", "#,##0.00", "250000.5"}, // nothing posted: the price is left
             {"D2", "", "dd.mm.yyyy", "41699"},  // 1 March 2014
             {"G2", "s", "General", "2"},
             {"R2", "", "#,##0.00", "0"},
             {"H3", "", "#,##0.00", "1234567.8"},
             {"R3", "", "#,##0.00", "12000"},
                           });
    // D3 is the acquisition date of the second card, which is null.
    EXPECT_EQ(cells.count("D3"), 0u) << "no date, no cell";
    // Row 1 holds the titles and the two cards fill rows 2 and 3.
    EXPECT_EQ(cells.count("A4"), 0u) << "one row per card";
}
