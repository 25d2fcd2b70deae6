// Reading and writing our XML template format.
#include "reports/templatexml.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

const char* kFullTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <page width="210" height="297" orientation="landscape" left="20" right="15" top="15" bottom="15"/>
  <styles>
    <style name="title" font="DejaVu Sans" size="14" bold="true"/>
    <style name="cell" size="8.5" italic="true" align="right"/>
  </styles>
  <variables><variable name="kdatu" value="'01.10.2014'"/></variables>
  <reportTitle height="12">
    <text x="0" y="0" width="120" height="8" style="title">SEZNAM  ODPISŮ &amp; "uvozovky" &lt;x&gt;</text>
  </reportTitle>
  <pageHeader height="6"><line x="0" y="6" width="262" height="0" lineWidth="0.3"/></pageHeader>
  <group condition="[frxDBDataset1.&quot;ROK&quot;]" keepWithData="true" repeatOnNewPage="true">
    <groupHeader height="6"><text x="0" y="0" width="40" height="6">Rok odpisu [frxDBDataset1."ROK"]</text></groupHeader>
    <groupFooter height="6"><rect x="1" y="2" width="3" height="4" lineWidth="0.1"/></groupFooter>
  </group>
  <masterData height="5">
    <text x="0" y="0" width="30" height="5" style="cell" align="center" format="## ### ##0.00" wrap="true">[frxDBDataset1."CENA"]</text>
  </masterData>
  <reportSummary height="5"/>
  <pageFooter height="5"><text x="0" y="0" width="60" height="5">Strana [PAGE] z [PAGES]</text></pageFooter>
</report>
)";

// Reads the template, checks a sample of each part, then writes, reads and writes again; the input
// is indented differently from writeTemplate's output, so only the second write is compared with
// the first.
TEST(TemplateXml, ReadsEveryPartAndWritesItBackUnchanged) {
    // readTemplate hands back either a ReportTemplate or a TemplateError in one variant.
    auto first = readTemplate(QString::fromUtf8(kFullTemplate));
    ASSERT_TRUE(std::holds_alternative<ReportTemplate>(first))
        << std::get<TemplateError>(first).text().toStdString();
    const ReportTemplate& t = std::get<ReportTemplate>(first);
    EXPECT_TRUE(t.page.landscape);
    // The attribute says width 210, yet width() gives 297 because the orientation is landscape.
    EXPECT_DOUBLE_EQ(t.page.width(), 297);
    EXPECT_DOUBLE_EQ(t.page.leftMargin, 20);
    ASSERT_EQ(t.styles.size(), 2u);
    EXPECT_TRUE(t.styles[0].bold);
    // The style's own align="right" is read into the style.
    EXPECT_EQ(t.styles[1].align, HAlign::Right);
    // Entities come back as plain characters and the two spaces are kept.
    EXPECT_EQ(t.title->items[0].text, QStringLiteral("SEZNAM  ODPISŮ & \"uvozovky\" <x>"));
    ASSERT_EQ(t.groups.size(), 1u);
    // &quot; inside an attribute is decoded to a plain quote.
    EXPECT_EQ(t.groups[0].condition, QStringLiteral("[frxDBDataset1.\"ROK\"]"));
    EXPECT_TRUE(t.groups[0].repeatOnNewPage);
    EXPECT_EQ(t.groups[0].footer->items[0].kind, ItemKind::Rect);
    const ReportItem& cell = t.masterData->items[0];
    // The item's align="center" is kept although its style "cell" says right.
    EXPECT_EQ(cell.align, HAlign::Center);
    EXPECT_EQ(cell.format, QStringLiteral("## ### ##0.00"));
    EXPECT_TRUE(cell.wrap);
    EXPECT_EQ(cell.sourceLine, 18);
    // An empty <reportSummary/> still gives a summary.
    EXPECT_TRUE(t.summary.has_value());

    // A second write equal to the first shows that reading loses nothing writeTemplate puts out.
    const QString written = writeTemplate(t);
    auto second = readTemplate(written);
    ASSERT_TRUE(std::holds_alternative<ReportTemplate>(second)) << written.toStdString();
    EXPECT_EQ(writeTemplate(std::get<ReportTemplate>(second)), written);
    EXPECT_EQ(std::get<ReportTemplate>(second).title->items[0].text, t.title->items[0].text);
}

// Written as writeTemplate() writes: pictures, barcodes, frames, colours, font
// overrides, conditions and a label grid beside items that have none of them.
const char* kNewFields = R"(<?xml version="1.0"?>
<report>
    <page width="210" height="297" orientation="portrait" left="5" right="5" top="10" bottom="10" columns="3" rows="8"/>
    <styles>
        <style name="normal" font="DejaVu Sans" size="9"/>
    </styles>
    <pageHeader height="20" visible="PAGE &gt; 1">
        <image x="0" y="0" width="40" height="15" align="right" frame="all" lineWidth="0.5">[firma_logo]</image>
        <text x="50" y="0" width="60" height="5" style="normal">[firma_nazev]</text>
        <line x="0" y="19" width="200" height="0" lineWidth="0.2" color="#336699"/>
    </pageHeader>
    <masterData height="37">
        <text x="0" y="0" width="60" height="5" size="12" bold="true" italic="false" frame="ltb" color="#aa0000" fill="#eeeeee" visible="frxDBDataset1.&quot;VYRAZEN&quot; = 'A'">[frxDBDataset1.&quot;NAZEV&quot;]</text>
        <barcode x="0" y="6" width="60" height="15" type="code128">[frxDBDataset1.&quot;CISLOKARTY&quot;]</barcode>
        <barcode x="0" y="22" width="15" height="15" type="qr" format="00000">[frxDBDataset1.&quot;CISLOKARTY&quot;]</barcode>
        <rect x="0" y="0" width="64" height="37" lineWidth="0.1" fill="#ffffee"/>
    </masterData>
</report>
)";

// The input is already in writeTemplate's form, so the output must match it byte for byte.
TEST(TemplateXml, NewFieldsAreReadAndWrittenBackByteForByte) {
    auto read = readTemplate(QString::fromUtf8(kNewFields));
    ASSERT_TRUE(std::holds_alternative<ReportTemplate>(read))
        << std::get<TemplateError>(read).text().toStdString();
    const ReportTemplate& t = std::get<ReportTemplate>(read);
    // columns and rows make the data band fill a grid of 3 by 8 labels.
    EXPECT_EQ(t.page.columns, 3);
    EXPECT_EQ(t.page.rows, 8);
    EXPECT_EQ(t.pageHeader->visibleIf, QStringLiteral("PAGE > 1"));
    // A band without a visible attribute has an empty condition.
    EXPECT_TRUE(t.masterData->visibleIf.isEmpty());

    const ReportItem& logo = t.pageHeader->items[0];
    EXPECT_EQ(logo.kind, ItemKind::Image);
    EXPECT_EQ(logo.text, QStringLiteral("[firma_logo]"));
    EXPECT_EQ(logo.align, HAlign::Right);
    EXPECT_EQ(logo.frame, FrameAll);
    EXPECT_DOUBLE_EQ(logo.lineWidth, 0.5);
    const ReportItem& plain = t.pageHeader->items[1];
    // An item without overrides leaves size, bold and italic unset; since the item below writes
    // back italic="false", an unset value and false are kept apart.
    EXPECT_FALSE(plain.fontSize || plain.bold || plain.italic);
    EXPECT_EQ(plain.frame, FrameNone);
    EXPECT_TRUE(plain.color.isEmpty() && plain.fill.isEmpty() && plain.visibleIf.isEmpty());
    EXPECT_EQ(t.pageHeader->items[2].color, QStringLiteral("#336699"));

    const ReportItem& name = t.masterData->items[0];
    EXPECT_EQ(name.fontSize, 12.0);
    EXPECT_EQ(name.bold, true);
    EXPECT_EQ(name.italic, false);
    // The letters "ltb" become three frame flags joined by OR.
    EXPECT_EQ(name.frame, FrameLeft | FrameTop | FrameBottom);
    EXPECT_EQ(name.color, QStringLiteral("#aa0000"));
    EXPECT_EQ(name.fill, QStringLiteral("#eeeeee"));
    // The condition keeps the quotes decoded from &quot;.
    EXPECT_EQ(name.visibleIf, QStringLiteral("frxDBDataset1.\"VYRAZEN\" = 'A'"));
    EXPECT_EQ(t.masterData->items[1].kind, ItemKind::Barcode);
    EXPECT_EQ(t.masterData->items[1].barcode, BarcodeType::Code128);
    EXPECT_EQ(t.masterData->items[2].barcode, BarcodeType::Qr);
    // A QR barcode keeps its own format.
    EXPECT_EQ(t.masterData->items[2].format, QStringLiteral("00000"));
    EXPECT_EQ(t.masterData->items[3].fill, QStringLiteral("#ffffee"));

    // Compared as std::string, so the declaration, indentation and attribute order must all agree.
    EXPECT_EQ(writeTemplate(t).toStdString(), kNewFields);
}

// Frame letters read in any order are written in one order, l, t, r, b, and all four letters are
// written as "all".
TEST(TemplateXml, FrameLettersInAnyOrderAreWrittenInOneOrder) {
    // These items have no coordinates and the title no height, yet reading succeeds.
    auto read = readTemplate(QStringLiteral(
        R"(<report><reportTitle><text frame="btl">a</text><text frame="tblr">b</text></reportTitle></report>)"));
    ASSERT_TRUE(std::holds_alternative<ReportTemplate>(read));
    const QString written = writeTemplate(std::get<ReportTemplate>(read));
    // Matching up to the text ">a<" ties each frame value to its own item.
    EXPECT_TRUE(written.contains(QStringLiteral(R"(frame="ltb">a<)"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral(R"(frame="all">b<)"))) << written.toStdString();
}

// One malformed input: name names the test and is printed on failure, xml is the input and message
// is the whole expected error.
struct MalformedCase {
    const char* name;
    const char* xml;
    const char* message;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

// A parameterised fixture with no state of its own.
class MalformedTemplate : public ::testing::TestWithParam<MalformedCase> {};

// Twenty thousand nested brackets in a text item.
QString bracketFlood() {
    return QStringLiteral("<report><reportTitle>\n<text>[") + QString(20000, QLatin1Char('(')) +
           QStringLiteral("1]</text></reportTitle></report>");
}

TEST_P(MalformedTemplate, ReportsItsLineInCzech) {
    // The flood case has an empty xml field; its input is built by bracketFlood() instead.
    const bool flood = std::string(GetParam().name) == "BracketFloodDoesNotExhaustTheStack";
    auto result = readTemplate(flood ? bracketFlood() : QString::fromUtf8(GetParam().xml));
    // Every case must fail to read.
    ASSERT_TRUE(std::holds_alternative<TemplateError>(result));
    EXPECT_EQ(std::get<TemplateError>(result).text().toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    TemplateXml, MalformedTemplate,
    ::testing::Values(
        MalformedCase{"Empty", "",
                      "Chyba v šabloně na řádku 1: šablona musí začínat prvkem <report>"},
        MalformedCase{
            "UnclosedElement", "<report>\n<masterData height=\"5\">\n<text>a</text>\n</report>",
            "Chyba v šabloně na řádku 4: nesprávný zápis XML (Opening and ending tag mismatch.)"},
        MalformedCase{"UnknownBand", "<report>\n\n<masterdata/>\n</report>",
                      "Chyba v šabloně na řádku 3: neznámý prvek <masterdata>"},
        MalformedCase{"MisspelledAttribute", "<report>\n<page widht=\"210\"/></report>",
                      "Chyba v šabloně na řádku 2: neznámý atribut „widht“ prvku <page>"},
        MalformedCase{
            "UnclosedBracket",
            "<report><masterData>\n<text>[frxDBDataset1.\"ROK\"</text></masterData></report>",
            "Chyba v šabloně na řádku 2: chybí „]“ za „[frxDBDataset1.\"ROK\"“"},
        MalformedCase{"UnknownFunction",
                      "<report><reportSummary>\n<text>[SUMA(1)]</text></reportSummary></report>",
                      "Chyba v šabloně na řádku 2: výraz „SUMA(1)“: neznámá funkce „SUMA“"},
        MalformedCase{
            "UnknownStyle",
            "<report><reportTitle>\n\n<text style=\"tucne\">a</text></reportTitle></report>",
            "Chyba v šabloně na řádku 3: neznámý styl „tucne“"},
        MalformedCase{"MarginsWiderThanPage",
                      "<report><page width=\"100\" left=\"60\" right=\"50\"/></report>",
                      "Chyba v šabloně na řádku 1: okraje jsou větší než stránka"},
        MalformedCase{"BracketFloodDoesNotExhaustTheStack", "",
                      "Chyba v šabloně na řádku 2: výraz „((((((((((((((((((((((((((((((…“: "
                      "výraz je příliš hluboko vnořený"},
        MalformedCase{"ColourNotHex",
                      "<report><reportTitle>\n<text color=\"red\">a</text></reportTitle></report>",
                      "Chyba v šabloně na řádku 2: barva „color“ musí mít tvar #rrggbb, ne „red“"},
        MalformedCase{"FillTooShort",
                      "<report><reportTitle>\n<rect fill=\"#fff\"/></reportTitle></report>",
                      "Chyba v šabloně na řádku 2: barva „fill“ musí mít tvar #rrggbb, ne „#fff“"},
        MalformedCase{"UnknownFrameLetter",
                      "<report><reportTitle>\n<text frame=\"lx\">a</text></reportTitle></report>",
                      "Chyba v šabloně na řádku 2: rámeček musí být „all“ nebo písmena l, t, r, "
                      "b, ne „lx“"},
        MalformedCase{
            "UnknownBarcodeType",
            "<report><masterData>\n\n<barcode type=\"ean13\">1</barcode></masterData></report>",
            "Chyba v šabloně na řádku 3: typ čárového kódu musí být code128 nebo qr, ne "
            "„ean13“"},
        MalformedCase{
            "ItemConditionWithASyntaxError",
            "<report><masterData>\n<text visible=\"LINE &gt;\">a</text></masterData></report>",
            "Chyba v šabloně na řádku 2: výraz „LINE >“: chybí hodnota"},
        MalformedCase{"BandConditionWithAnUnknownFunction",
                      "<report>\n<reportSummary visible=\"JE(1)\"/></report>",
                      "Chyba v šabloně na řádku 2: výraz „JE(1)“: neznámá funkce „JE“"},
        MalformedCase{"NoLabelColumns", "<report>\n<page columns=\"0\"/></report>",
                      "Chyba v šabloně na řádku 2: počet sloupců štítků musí být alespoň 1"},
        MalformedCase{"LabelRowsNotWhole", "<report>\n<page rows=\"2.5\"/></report>",
                      "Chyba v šabloně na řádku 2: atribut „rows“ musí být celé číslo, ne „2.5“"},
        MalformedCase{"OverriddenSizeNotPositive",
                      "<report><reportTitle>\n<text size=\"0\">a</text></reportTitle></report>",
                      "Chyba v šabloně na řádku 2: velikost písma musí být kladná"},
        MalformedCase{"BandTwice", "<report><pageHeader/>\n<pageHeader/></report>",
                      "Chyba v šabloně na řádku 2: pásmo <pageHeader> je v šabloně dvakrát"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvo
