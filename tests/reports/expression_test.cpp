// Comparisons, conditions and functions of report expressions, printed by the
// engine from one row. Every expected text is worked out by hand.
#include "reportfixture.h"

#include "reports/datasource.h"
#include "reports/expression.h"

namespace kelvo::test {
namespace {

struct ExpressionCase {
    const char* expression;
    const char* printed;
};

void PrintTo(const ExpressionCase& c, std::ostream* os) {
    *os << c.expression;
}

// The row every case sees: a price, a name with blanks around it, a date, the
// discard flag and an empty value.
MemoryDataSource oneRow() {
    MemoryDataSource data({QStringLiteral("CENA"), QStringLiteral("NAZEV"), QStringLiteral("DATUM"),
                           QStringLiteral("VYRAZEN"), QStringLiteral("PRAZDNE")});
    data.addRow(
        {1234.5, QStringLiteral(" Vrtačka "), QDate(2024, 3, 15), QStringLiteral("N"), QVariant()});
    return data;
}

class Expressions : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(Expressions, PrintAsWorkedOutByHand) {
    QString body = QString::fromUtf8(GetParam().expression).toHtmlEscaped();
    const QString xml = QStringLiteral(R"(<report><masterData height="5">
<text x="0" y="0" width="100" height="5">([%1])</text></masterData></report>)")
                            .arg(body);
    EngineFixture f;
    MemoryDataSource data = oneRow();
    ASSERT_TRUE(f.prepare(xml, &data)) << f.engine.errorText().toStdString();
    EXPECT_EQ(f.pageTexts().at(0),
              QStringList{QStringLiteral("(%1)").arg(QString::fromUtf8(GetParam().printed))});
}

INSTANTIATE_TEST_SUITE_P(
    Layout, Expressions,
    ::testing::Values(
        // Comparisons: numbers as numbers, even when one of them is a text.
        ExpressionCase{R"(IF(frxDBDataset1."CENA" > 1000, 'drahé', 'levné'))", "drahé"},
        ExpressionCase{R"(IF('10' > 9, 'ano', 'ne'))", "ano"},
        ExpressionCase{R"(IF(frxDBDataset1."CENA" = '1234,5', 'ano', 'ne'))", "ano"},
        ExpressionCase{R"(IF(frxDBDataset1."VYRAZEN" <> 'A', 'v užívání', 'vyřazen'))",
                       "v užívání"},
        ExpressionCase{R"(IF('abc' < 'abd' AND 'b' >= 'b' AND 'b' <= 'a', 'ano', 'ne'))", "ne"},
        // Dates as dates, a text beside them read as d.M.yyyy.
        ExpressionCase{
            R"(IF(frxDBDataset1."DATUM" >= '15.3.2024' AND frxDBDataset1."DATUM" < '1.1.2025', 'ano', 'ne'))",
            "ano"},
        ExpressionCase{R"(IF(frxDBDataset1."DATUM" > '2.1.2025', 'ano', 'ne'))", "ne"},
        // An empty value is an empty text, or 0 beside a number.
        ExpressionCase{R"(IF(frxDBDataset1."PRAZDNE" = '', 'prázdné', 'ne'))", "prázdné"},
        ExpressionCase{R"(IF(frxDBDataset1."PRAZDNE" = 0, 'nula', 'ne'))", "nula"},
        ExpressionCase{R"(IF(frxDBDataset1."PRAZDNE", 'ano', 'ne'))", "ne"},
        // AND binds tighter than OR, NOT looser than a comparison; names ignore case.
        ExpressionCase{R"(IF(1 = 1 OR 1 = 2 AND 1 = 2, 'ano', 'ne'))", "ano"},
        ExpressionCase{R"(if(not 1 = 2, 'ano', 'ne'))", "ano"},
        ExpressionCase{R"(IF(NOT frxDBDataset1."PRAZDNE" = '' Or 1 > 2, 'ano', 'ne'))", "ne"},
        ExpressionCase{R"(IF(0, 'ano', IF('', 'ano', IF('x', 'text', 'ne'))))", "text"},
        // A condition printed as it is.
        ExpressionCase{R"(frxDBDataset1."CENA" > 1000)", "ano"}, ExpressionCase{"NOT 1 < 2", "ne"},
        // Halves away from zero, as the value is written.
        ExpressionCase{"ROUND(2.5)", "3"}, ExpressionCase{"ROUND(-2.5)", "-3"},
        ExpressionCase{"ROUND(0.125, 2)", "0,13"}, ExpressionCase{"ROUND(1.005, 2)", "1,01"},
        ExpressionCase{R"(ROUND(frxDBDataset1."CENA" * 0.21, 2))", "259,25"},
        ExpressionCase{"round(1250, -2)", "1300"}, ExpressionCase{"ROUND(-0.4)", "0"},
        ExpressionCase{R"(ROUND(frxDBDataset1."PRAZDNE", 2))", ""},
        // Number and date formats as an item's format attribute has them.
        ExpressionCase{R"(FORMATNUMBER(frxDBDataset1."CENA", '## ### ##0.00'))", "1 234,50"},
        ExpressionCase{"FORMATNUMBER('-0,5', '0.00')", "-0,50"},
        ExpressionCase{R"(FORMATDATE(frxDBDataset1."DATUM", 'd. M. yyyy'))", "15. 3. 2024"},
        ExpressionCase{"FORMATDATE('1.2.2025', 'yyyy-MM-dd')", "2025-02-01"},
        ExpressionCase{R"(FORMATDATE(frxDBDataset1."PRAZDNE", 'yyyy'))", ""},
        // Texts, with Czech letters; a date is met as it prints.
        ExpressionCase{"UPPER('žluťoučký kůň')", "ŽLUŤOUČKÝ KŮŇ"},
        ExpressionCase{"LOWER('ČÁSTKA')", "částka"},
        ExpressionCase{R"(TRIM(frxDBDataset1."NAZEV"))", "Vrtačka"},
        ExpressionCase{R"(LEFT(frxDBDataset1."NAZEV", 4) + '|' + RIGHT('Vrtačka', 4))",
                       " Vrt|ačka"},
        ExpressionCase{
            "SUBSTR('Vrtačka', 2, 3) + '|' + SUBSTR('abc', 3, 10) + '|' + SUBSTR('abc', 4, 1)",
            "rta|c|"},
        ExpressionCase{R"(LENGTH('Vrtačka') + LENGTH(frxDBDataset1."DATUM"))", "17"},
        ExpressionCase{
            R"(IF(LENGTH(TRIM(frxDBDataset1."NAZEV")) > 5, UPPER(LEFT(TRIM(frxDBDataset1."NAZEV"), 3)), ''))",
            "VRT"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct SyntaxCase {
    const char* expression;
    const char* reason;
};

void PrintTo(const SyntaxCase& c, std::ostream* os) {
    *os << c.expression;
}

class ExpressionSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(ExpressionSyntax, IsRefusedWithACzechReason) {
    QString error;
    EXPECT_EQ(parseExpression(QString::fromUtf8(GetParam().expression), &error), nullptr);
    EXPECT_EQ(error.toStdString(),
              std::string("výraz „") + GetParam().expression + "“: " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ExpressionSyntax,
    ::testing::Values(SyntaxCase{"IF(1, 2)", "funkce IF potřebuje 3 argumenty"},
                      SyntaxCase{"round()", "funkce ROUND potřebuje 1 nebo 2 argumenty"},
                      SyntaxCase{"LENGTH('a', 'b')", "funkce LENGTH potřebuje 1 argument"},
                      SyntaxCase{"MID('abc', 1, 1)", "neznámá funkce „MID“"},
                      SyntaxCase{"UPPER('a'", "chybí „)“ za argumenty funkce UPPER"},
                      SyntaxCase{"1 = ", "chybí hodnota"}, SyntaxCase{"1 = 1 AND", "chybí hodnota"},
                      SyntaxCase{"1 < 2 < 3", "nečekaný znak „<“"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace kelvo::test
