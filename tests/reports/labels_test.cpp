#include "reportfixture.h"
#include "reports/barcode.h"
#include "reports/templatexml.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <set>
#include <zbar.h>

using namespace kelvo;
using kelvo::test::EngineFixture;

namespace {

QString labelTemplate() {
    QFile file(QStringLiteral(KELVO_SOURCE_DIR "/src/reports/templates/stitky.fr3"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// What a scanner reads from an image: each code's kind and text.
std::set<std::pair<std::string, QString>> scan(const QImage& picture) {
    using namespace zbar;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    bytes.reserve(grey.width() * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    zbar_image_set_data(image, bytes.constData(), unsigned(bytes.size()), nullptr);
    zbar_scan_image(scanner, image);
    std::set<std::pair<std::string, QString>> found;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
        found.emplace(
            zbar_get_symbol_name(zbar_symbol_get_type(s)),
            QString::fromUtf8(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s))));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

constexpr double kDpi = 600;

int px(double mm) {
    return int(std::lround(mm * kDpi / 25.4));
}

} // namespace

// Each label of the sheet scans back to its card's inventory number: digits
// only (the dense numeric code set), leading zeros, punctuation, lower case, a
// blank, a single character and the longest number a card takes, from the bars
// and from the QR code alike. Czech letters only from the QR code: in Code 128
// they need a shift that readers (zbar among them) drop, reading another number
// without a word, so such a label shows its number framed instead of bars, and
// the print says so once.
TEST(Labels, EveryLabelScansBackToItsInventoryNumber) {
    struct Case {
        QString number;
        bool bars;
    };
    const Case cases[] = {
        {"00042", true},        {"INV-2024/001", true}, {"ab12 CD", true},   {"Z", true},
        {"123456789012", true}, {"ÁÉÍÓÚÝ-7", false},    {"ČŘ-ŠŽ 12", false}, {"Ó/é.ú_1+2%", false},
    };
    MemoryDataSource rows({"CISLOKARTY", "NAZEV", "MISTO"});
    for (const Case& c : cases)
        rows.addRow({c.number, QStringLiteral("Vrtačka stolní"), QStringLiteral("Dílna 2")});
    EngineFixture f;
    f.engine.setVariable(QStringLiteral("firma_nazev"), QStringLiteral("'Strojírna Kutná s.r.o.'"));
    ASSERT_TRUE(f.prepare(labelTemplate(), &rows)) << f.engine.errorText().toStdString();
    ASSERT_EQ(f.engine.pageCount(), 1);
    EXPECT_EQ(f.messages.texts(),
              QStringList{QStringLiteral("Čárový kód nelze vytvořit: text „ÁÉÍÓÚÝ-7“ nelze "
                                         "zakódovat do kódu Code 128, znak „Á“ v něm čtečky "
                                         "nepřečtou. Takové kódy jsou vytištěny jako text v "
                                         "rámečku.")});

    QImage sheet(px(210), px(297), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        f.engine.paintPage(painter, 0, kDpi, kDpi);
    }
    // The sheet's cells: 70 x 37 mm below a top margin of half a millimetre.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QRect cell(px(70.0 * (i % 3)), px(0.5 + 37.0 * (i / 3)), px(70), px(37));
        std::set<std::pair<std::string, QString>> expected{{"QR-Code", cases[i].number}};
        if (cases[i].bars)
            expected.emplace("CODE-128", cases[i].number);
        EXPECT_EQ(scan(sheet.copy(cell)), expected)
            << "label " << i + 1 << ": " << cases[i].number.toStdString();
    }
    const QString text = f.engine.page(0).plainText(1);
    EXPECT_TRUE(text.contains(QStringLiteral("Strojírna Kutná s.r.o.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Umístění: Dílna 2")));
}

// The PDF, which is what goes to the printer, holds the bars as shapes, not as
// pictures: printed (here rasterised by poppler at 300 dpi) every label scans,
// those of the second sheet too.
TEST(Labels, LabelsScanFromThePdf) {
    MemoryDataSource rows({"CISLOKARTY", "NAZEV", "MISTO"});
    for (int i = 1; i <= 25; ++i)
        rows.addRow({QStringLiteral("M-%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Stůl"),
                     QStringLiteral("Kancelář")});
    EngineFixture f;
    ASSERT_TRUE(f.prepare(labelTemplate(), &rows)) << f.engine.errorText().toStdString();
    ASSERT_EQ(f.engine.pageCount(), 2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stitky.pdf"));
    ASSERT_TRUE(f.engine.exportPdf(pdf));
    // No picture in it: bars as shapes stay sharp at any printer's resolution.
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {"-list", pdf});
    ASSERT_TRUE(images.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split('\n').size(), 2)
        << "only the listing's two title lines";
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
                 {"-r", "300", "-gray", pdf, dir.filePath(QStringLiteral("strana"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    ASSERT_EQ(raster.exitCode(), 0) << raster.readAllStandardError().toStdString();

    std::set<std::pair<std::string, QString>> expected;
    for (int i = 1; i <= 24; ++i) {
        const QString number = QStringLiteral("M-%1").arg(i, 4, 10, QLatin1Char('0'));
        expected.insert({{"CODE-128", number}, {"QR-Code", number}});
    }
    EXPECT_EQ(scan(QImage(dir.filePath(QStringLiteral("strana-1.pgm")))), expected);
    EXPECT_EQ(
        scan(QImage(dir.filePath(QStringLiteral("strana-2.pgm")))),
        (std::set<std::pair<std::string, QString>>{{"CODE-128", "M-0025"}, {"QR-Code", "M-0025"}}));
}

// The quiet zones travel with the symbol: ten modules at each end of the bars,
// four around a QR code.
TEST(Labels, SymbolsCarryTheirQuietZones) {
    QString error;
    const auto bars = encodeBarcode(BarcodeType::Code128, QStringLiteral("00042"), &error);
    ASSERT_TRUE(bars) << error.toStdString();
    EXPECT_FALSE(bars->twoDimensional);
    EXPECT_DOUBLE_EQ(bars->bars.front().left(), 10);
    EXPECT_DOUBLE_EQ(bars->width - bars->bars.back().right(), 10);
    // Whatever code sets the encoder picks, a Code 128 symbol is 11 modules a
    // character (start and check included) and a stop of 13.
    EXPECT_EQ(int(bars->width - 20 - 13) % 11, 0);

    const auto qr = encodeBarcode(BarcodeType::Qr, QStringLiteral("00042"), &error);
    ASSERT_TRUE(qr) << error.toStdString();
    EXPECT_TRUE(qr->twoDimensional);
    EXPECT_DOUBLE_EQ(qr->width, 21 + 8); // version 1 is 21 modules square
    EXPECT_DOUBLE_EQ(qr->height, 21 + 8);

    // A QR code keeps its modules square in any box, centred.
    EXPECT_EQ(symbolPlacement(*qr, QRectF(0, 0, 58, 29)), QRectF(14.5, 0, 29, 29));
    EXPECT_EQ(symbolPlacement(*bars, QRectF(0, 0, 58, 29)), QRectF(0, 0, 58, 29));
}

// 3 x 8 labels on A4 with 10 mm margins, a page header of 5 mm: cells of
// 190 / 3 by (277 - 5) / 8 = 34 mm. Labels go left to right, then down; the
// 25th opens page 2 in the first cell; the summary goes below the last row.
TEST(Labels, LabelsFillTheGridRowByRowAndPageByPage) {
    const QString sheet = QStringLiteral(R"(<report>
  <page width="210" height="297" left="10" right="10" top="10" bottom="10" columns="3" rows="8"/>
  <pageHeader height="5"><text x="0" y="0" width="50" height="5">Štítky</text></pageHeader>
  <masterData height="20"><text x="2" y="3" width="30" height="5">[LINE]</text></masterData>
  <reportSummary height="5"><text x="0" y="0" width="50" height="5">Konec</text></reportSummary>
</report>)");
    MemoryDataSource rows({"CISLOKARTY"});
    for (int i = 1; i <= 26; ++i)
        rows.addRow({QString::number(i)});
    EngineFixture f;
    ASSERT_TRUE(f.prepare(sheet, &rows));
    ASSERT_EQ(f.engine.pageCount(), 2);

    auto at = [&](int page, const QString& text) {
        for (const TextRun& run : f.engine.page(page).texts) {
            if (f.engine.page(page).text(run, 2) == text)
                return QPointF(run.x, run.y);
        }
        return QPointF(-1, -1);
    };
    const double width = 190.0 / 3;
    struct Case {
        int page;
        QString text;
        QPointF where;
    };
    const Case cases[] = {
        {0, "1", {12, 18}},
        {0, "2", {12 + width, 18}},
        {0, "3", {12 + 2 * width, 18}},
        {0, "4", {12, 18 + 34}},
        {0, "24", {12 + 2 * width, 18 + 7 * 34}},
        {1, "Štítky", {10, 10}},
        {1, "25", {12, 18}},
        {1, "26", {12 + width, 18}},
        {1, "Konec", {10, 15 + 34}},
    };
    for (const Case& c : cases) {
        const QPointF where = at(c.page, c.text);
        EXPECT_NEAR(where.x(), c.where.x(), 1e-3) << c.text.toStdString();
        EXPECT_NEAR(where.y(), c.where.y(), 1e-3) << c.text.toStdString();
    }
    EXPECT_EQ(f.engine.page(0).texts.size(), 25u); // header and 24 labels
}

// An empty text prints no code; a text Code 128 cannot carry is printed as it
// is in a frame, and the print says so once however many labels have it.
TEST(Labels, UncodableTextIsPrintedFramedAndToldOnce) {
    const QString sheet = QStringLiteral(R"(<report>
  <page width="210" height="297" left="0" right="0" top="0" bottom="0" columns="2"/>
  <masterData height="30"><barcode x="5" y="5" width="50" height="15">[frxDBDataset1."CISLOKARTY"]</barcode></masterData>
</report>)");
    MemoryDataSource rows({"CISLOKARTY"});
    rows.addRow({QStringLiteral("ČŘ-1")});
    rows.addRow({QString()});
    rows.addRow({QStringLiteral("ŽŠ-2")});
    rows.addRow({QStringLiteral("OK-3")});
    EngineFixture f;
    ASSERT_TRUE(f.prepare(sheet, &rows));
    const Page& page = f.engine.page(0);
    ASSERT_EQ(page.barcodes.size(), 1u);
    EXPECT_FLOAT_EQ(page.barcodes[0].x, 105 + 5); // the fourth label: second column
    EXPECT_FLOAT_EQ(page.barcodes[0].y, 30 + 5);
    EXPECT_EQ(page.plainText(1), QStringLiteral("ČŘ-1\nŽŠ-2"));
    ASSERT_EQ(page.rects.size(), 2u);
    EXPECT_FLOAT_EQ(page.rects[1].x, 5);
    EXPECT_FLOAT_EQ(page.rects[1].y, 35);
    EXPECT_FLOAT_EQ(page.rects[1].width, 50);
    EXPECT_EQ(f.messages.texts(),
              QStringList{QStringLiteral("Čárový kód nelze vytvořit: text „ČŘ-1“ nelze zakódovat "
                                         "do kódu Code 128, znak „Č“ v něm čtečky nepřečtou. "
                                         "Takové kódy jsou vytištěny jako text v rámečku.")});
    EXPECT_EQ(f.engine.warnings(), f.messages.texts());
}

// The label sheet's XML: the grid and the codes come back as written, and a
// wrong value is refused with its line.
TEST(Labels, LabelSheetXml) {
    const auto read = readTemplate(labelTemplate());
    ASSERT_TRUE(std::holds_alternative<ReportTemplate>(read));
    const ReportTemplate& sheet = std::get<ReportTemplate>(read);
    const auto again = readTemplate(writeTemplate(sheet));
    ASSERT_TRUE(std::holds_alternative<ReportTemplate>(again));
    for (const ReportTemplate* t : {&sheet, &std::get<ReportTemplate>(again)}) {
        EXPECT_EQ(t->page.columns, 3);
        EXPECT_EQ(t->page.rows, 8);
        std::vector<std::pair<BarcodeType, QString>> codes;
        for (const ReportItem& item : t->masterData->items) {
            if (item.kind == ItemKind::Barcode)
                codes.emplace_back(item.barcode, item.text);
        }
        const QString number = QStringLiteral(R"([frxDBDataset1."CISLOKARTY"])");
        EXPECT_EQ(codes, (std::vector<std::pair<BarcodeType, QString>>{
                             {BarcodeType::Code128, number}, {BarcodeType::Qr, number}}));
    }

    struct Case {
        const char* xml;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"<report>\n<page columns=\"0\"/></report>", 2,
         "počet sloupců štítků musí být alespoň 1"},
        {"<report>\n<masterData height=\"5\">\n<barcode type=\"ean\">x</barcode>"
         "</masterData></report>",
         3, "typ čárového kódu musí být code128 nebo qr, ne „ean“"},
    };
    for (const Case& c : cases) {
        const auto result = readTemplate(QString::fromUtf8(c.xml));
        ASSERT_TRUE(std::holds_alternative<TemplateError>(result)) << c.xml;
        EXPECT_EQ(std::get<TemplateError>(result).line, c.line) << c.xml;
        EXPECT_EQ(std::get<TemplateError>(result).message, QString::fromUtf8(c.reason)) << c.xml;
    }
}
