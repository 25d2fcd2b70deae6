// Conditions on items and bands, frames, colours, font overrides and pictures, on
// the page model and, where only the pixels show a fault, on a rendered page.
#include "reportfixture.h"

#include "reports/datasource.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace kelvo::test {
namespace {

// Text widths and line heights that grow with the font size: 2 mm a character
// and 5 mm a line at 10 points.
class SizedMeasurer final : public TextMeasurer {
  public:
    double width(const QString& text, const ReportStyle& style) override {
        return double(text.size()) * style.size / 5;
    }
    double lineHeight(const ReportStyle& style) override { return style.size / 2; }
};

MemoryDataSource cards(std::initializer_list<std::pair<const char*, const char*>> rows) {
    MemoryDataSource data({QStringLiteral("NAZEV"), QStringLiteral("VYRAZEN")});
    for (const auto& [name, discarded] : rows)
        data.addRow({QString::fromUtf8(name), QString::fromLatin1(discarded)});
    return data;
}

// The page's texts with their distance from the top margin, "text@y".
QStringList placedTexts(const Page& page) {
    QStringList texts;
    for (const TextRun& run : page.texts)
        texts << QStringLiteral("%1@%2").arg(page.text(run, 1)).arg(run.y - 10);
    return texts;
}

TEST(ItemFeatures, HiddenItemsAndBandsPrintNothingAndTakeNoSpace) {
    // The title shows only with a date typed; the flag and the long note only on
    // discarded cards, the note wrapping onto two lines; the summary only when
    // more than two cards are listed.
    const QString xml = QStringLiteral(R"(<report>
  <page width="150" height="100" left="10" right="10" top="10" bottom="10"/>
  <variables><variable name="kdatu" value="''"/></variables>
  <reportTitle height="10" visible="kdatu &lt;&gt; ''"><text x="0" y="0" width="60" height="5">Ke dni [kdatu]</text></reportTitle>
  <masterData height="5">
    <text x="0" y="0" width="40" height="5">[frxDBDataset1."NAZEV"]</text>
    <text x="40" y="0" width="20" height="5" visible="frxDBDataset1.&quot;VYRAZEN&quot; = 'A'">vyřazen</text>
    <text x="60" y="0" width="20" height="5" wrap="true" visible="frxDBDataset1.&quot;VYRAZEN&quot; = 'A'">aaaa bbbb cccc dddd</text>
  </masterData>
  <reportSummary height="5" visible="COUNT() &gt; 2"><text x="0" y="0" width="40" height="5">Celkem [COUNT()]</text></reportSummary>
  <pageFooter height="5"><text x="0" y="0" width="40" height="5">konec</text></pageFooter>
</report>)");
    EngineFixture f;
    MemoryDataSource data = cards({{"vrtačka", "N"}, {"lis", "A"}, {"pila", "N"}});
    ASSERT_TRUE(f.prepare(xml, &data)) << f.engine.errorText().toStdString();
    // The discarded card's note grows its row to 10 mm; the others stay 5 mm.
    EXPECT_EQ(placedTexts(f.engine.page(0)),
              (QStringList{"vrtačka@0", "lis@5", "vyřazen@5", "aaaa bbbb@5", "cccc dddd@10",
                           "pila@15", "Celkem 3@20", "konec@75"}));

    // With a date the title takes its 10 mm; with two cards the summary is gone.
    EngineFixture g;
    MemoryDataSource two = cards({{"vrtačka", "N"}, {"pila", "N"}});
    g.engine.loadFromText(xml);
    g.engine.setVariable(QStringLiteral("kdatu"), QStringLiteral("'31.12.2025'"));
    g.engine.bindDataSet(&two);
    ASSERT_TRUE(g.engine.prepare()) << g.engine.errorText().toStdString();
    EXPECT_EQ(placedTexts(g.engine.page(0)),
              (QStringList{"Ke dni 31.12.2025@0", "vrtačka@10", "pila@15", "konec@75"}));
}

TEST(ItemFeatures, HiddenDataBandsDoNotStartPagesOfTheirOwn) {
    // Eleven cards of which only the first and the last are shown: one page, the
    // hidden rows between them taking no room.
    const QString xml = QStringLiteral(R"(<report>
  <page width="150" height="40" left="10" right="10" top="10" bottom="10"/>
  <masterData height="5" visible="LINE = 1 OR LINE = 11"><text x="0" y="0" width="40" height="5">[frxDBDataset1."NAZEV"]</text></masterData>
</report>)");
    EngineFixture f;
    MemoryDataSource data = cards({});
    for (int i = 1; i <= 11; ++i)
        data.addRow({QStringLiteral("r%1").arg(i), QStringLiteral("N")});
    ASSERT_TRUE(f.prepare(xml, &data)) << f.engine.errorText().toStdString();
    ASSERT_EQ(f.engine.pageCount(), 1);
    EXPECT_EQ(placedTexts(f.engine.page(0)), (QStringList{"r1@0", "r11@5"}));
}

TEST(ItemFeatures, FramesColoursAndFontsReachThePageModel) {
    const QString xml = QStringLiteral(R"(<report>
  <page width="150" height="100" left="10" right="10" top="10" bottom="10"/>
  <styles><style name="normal" size="10"/></styles>
  <reportTitle height="5">
    <text x="0" y="0" width="40" height="5" wrap="true" size="20" bold="true" frame="lb" lineWidth="0.5" color="#cc0000" fill="#ffff00">aaaa bbbb cccc</text>
    <text x="50" y="0" width="40" height="5" wrap="true" frame="all">aaaa bbbb cccc</text>
    <line x="0" y="20" width="100" height="0" color="#0000ff"/>
    <rect x="100" y="0" width="10" height="10" fill="#ffff00"/>
  </reportTitle>
</report>)");
    EngineFixture f;
    f.engine.setTextMeasurer(std::make_unique<SizedMeasurer>());
    ASSERT_TRUE(f.prepare(xml, nullptr)) << f.engine.errorText().toStdString();
    const PageModel& model = f.engine.pageModel();
    const Page& page = f.engine.page(0);

    // At 20 points a character takes 4 mm: ten to the 40 mm line, two lines of
    // 10 mm. At the style's 10 points all fits on one line of 5 mm.
    ASSERT_EQ(page.plainText(1).split('\n'), (QStringList{"aaaa bbbb", "cccc", "aaaa bbbb cccc"}));
    const TextRun& big = page.texts[0];
    EXPECT_FLOAT_EQ(big.height, 10);
    EXPECT_EQ(model.styles[big.style].size, 20);
    EXPECT_TRUE(model.styles[big.style].bold);
    EXPECT_EQ(model.styles[big.style].family, model.styles[0].family);
    EXPECT_EQ(model.colors[big.color], qRgb(0xcc, 0, 0));
    const TextRun& plain = page.texts[2];
    EXPECT_EQ(plain.style, 0);
    EXPECT_EQ(model.colors[plain.color], qRgb(0, 0, 0));
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(model.colors[page.lines[0].color], qRgb(0, 0, 0xff));

    // The frame follows the wrapped text down to its last line.
    ASSERT_EQ(page.rects.size(), 3u);
    const RectRun& frame = page.rects[0];
    EXPECT_EQ(frame.sides, FrameLeft | FrameBottom);
    EXPECT_FLOAT_EQ(frame.y, 10);
    EXPECT_FLOAT_EQ(frame.height, 20);
    EXPECT_FLOAT_EQ(frame.lineWidth, 0.5f);
    EXPECT_EQ(model.colors[frame.color], qRgb(0xcc, 0, 0));
    EXPECT_EQ(model.colors[frame.fill], qRgb(0xff, 0xff, 0));
    EXPECT_EQ(page.rects[1].sides, FrameAll);
    EXPECT_EQ(page.rects[1].fill, kNoColor);
    EXPECT_FLOAT_EQ(page.rects[1].height, 5);
    EXPECT_EQ(page.rects[2].fill, frame.fill) << "one colour, one entry";

    // The fill lies behind the text, the frame's colour on its left side.
    const double dpi = 254; // 10 pixels a millimetre
    QImage image(1500, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        f.engine.paintPage(painter, 0, dpi, dpi);
    }
    EXPECT_EQ(image.pixel(100 + 380, 100 + 150), qRgb(0xff, 0xff, 0))
        << "inside, right of the text";
    int textPixels = 0; // the red glyphs of the first line, over the yellow
    for (int x = 110; x < 500; ++x)
        for (int y = 100; y < 200; ++y)
            textPixels += qGreen(image.pixel(x, y)) < 0x80;
    EXPECT_GT(textPixels, 200);
    EXPECT_EQ(image.pixel(100 + 1, 100 + 150), qRgb(0xcc, 0, 0)) << "left side of the frame";
    EXPECT_EQ(image.pixel(100 + 380, 100 + 1), qRgb(0xff, 0xff, 0)) << "no top side";
    EXPECT_EQ(image.pixel(600, 300), qRgb(0, 0, 0xff)) << "the blue line";
}

class Pictures : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // 20 x 10 pixels, red, with a green right half.
        QImage logo(20, 10, QImage::Format_RGB32);
        logo.fill(qRgb(0xff, 0, 0));
        for (int x = 10; x < 20; ++x)
            for (int y = 0; y < 10; ++y)
                logo.setPixel(x, y, qRgb(0, 0xff, 0));
        ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    }

    // The logo in every page header, centred in a 40 x 10 mm box; five rows to a page.
    bool prepare(const QString& file, int rows) {
        data = cards({});
        for (int i = 1; i <= rows; ++i)
            data.addRow({QStringLiteral("r%1").arg(i), QStringLiteral("N")});
        f.engine.loadFromText(QStringLiteral(R"(<report>
  <page width="150" height="55" left="10" right="10" top="10" bottom="10"/>
  <pageHeader height="10"><image x="0" y="0" width="40" height="10" align="center" frame="all">[firma_logo]</image></pageHeader>
  <masterData height="5"><text x="0" y="0" width="40" height="5">[frxDBDataset1."NAZEV"]</text></masterData>
</report>)"));
        f.engine.setVariable(
            QStringLiteral("firma_logo"),
            QStringLiteral("'%1'").arg(file.isEmpty() ? QString() : dir.filePath(file)));
        f.engine.bindDataSet(&data);
        return f.engine.prepare();
    }

    QTemporaryDir dir;
    EngineFixture f;
    MemoryDataSource data = cards({});
};

TEST_F(Pictures, LogoIsFittedIntoItsBoxAndDecodedOnceForAllPages) {
    ASSERT_TRUE(prepare(QStringLiteral("logo.png"), 12)) << f.engine.errorText().toStdString();
    ASSERT_EQ(f.engine.pageCount(), 3);
    const PageModel& model = f.engine.pageModel();
    ASSERT_EQ(model.images.size(), 1u);
    EXPECT_EQ(model.images[0].size(), QSize(20, 10));
    for (const Page& page : model.pages) {
        // 2 : 1 into 4 : 1 keeps the height: 20 x 10 mm, 10 mm in from either side.
        ASSERT_EQ(page.images.size(), 1u);
        const ImageRun& run = page.images[0];
        EXPECT_EQ(run.image, 0u);
        EXPECT_FLOAT_EQ(run.x, 20);
        EXPECT_FLOAT_EQ(run.y, 10);
        EXPECT_FLOAT_EQ(run.width, 20);
        EXPECT_FLOAT_EQ(run.height, 10);
        ASSERT_EQ(page.rects.size(), 1u);
        EXPECT_FLOAT_EQ(page.rects[0].width, 40) << "the frame is the box's, not the picture's";
    }
    EXPECT_TRUE(f.messages.shown.empty());

    // Painted where the page model says: red on the left half, green on the right.
    QImage image(1500, 550, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        f.engine.paintPage(painter, 2, 254, 254);
    }
    EXPECT_EQ(image.pixel(250, 150), qRgb(0xff, 0, 0));
    EXPECT_EQ(image.pixel(350, 150), qRgb(0, 0xff, 0));
    EXPECT_EQ(image.pixel(150, 150), qRgb(0xff, 0xff, 0xff)) << "left of the fitted picture";

    // The PDF carries the picture on every page, in its own pixels.
    const QString pdf = dir.filePath(QStringLiteral("logo.pdf"));
    ASSERT_TRUE(f.engine.exportPdf(pdf));
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(list.waitForFinished(60000));
    QStringList images; // "page width height"
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split('\n')) {
        const QStringList cells = line.simplified().split(' ');
        if (cells.size() > 4 && cells[2] == QLatin1String("image"))
            images << QStringLiteral("%1 %2x%3").arg(cells[0], cells[3], cells[4]);
    }
    EXPECT_EQ(images, (QStringList{"1 20x10", "2 20x10", "3 20x10"}));
}

TEST_F(Pictures, UnreadableFileIsSaidOnceAndThePrintGoesOn) {
    ASSERT_TRUE(QFile(dir.filePath(QStringLiteral("broken.png"))).open(QIODevice::WriteOnly));
    for (const QString& file : {QStringLiteral("missing.png"), QStringLiteral("broken.png")}) {
        f.messages.shown.clear();
        ASSERT_TRUE(prepare(file, 12)) << f.engine.errorText().toStdString();
        EXPECT_EQ(f.engine.pageCount(), 3);
        EXPECT_TRUE(f.engine.pageModel().images.empty());
        for (const Page& page : f.engine.pageModel().pages)
            EXPECT_TRUE(page.images.empty());
        const QString said = QStringLiteral("Obrázek „%1“ nelze načíst; sestava se tiskne bez něj.")
                                 .arg(dir.filePath(file));
        EXPECT_EQ(f.messages.texts(), QStringList{said});
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(f.engine.warnings(), QStringList{said});
        EXPECT_TRUE(f.messages.errors.isEmpty());
    }
}

TEST_F(Pictures, EmptyFileNamePrintsNothingAndSaysNothing) {
    ASSERT_TRUE(prepare(QString(), 3)) << f.engine.errorText().toStdString();
    EXPECT_TRUE(f.engine.page(0).images.empty());
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_TRUE(f.engine.warnings().isEmpty());
}

} // namespace
} // namespace kelvo::test
