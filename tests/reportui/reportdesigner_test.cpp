// The template designer, offscreen: live re-layout, error line, palette, saving.
#include "reportdesign/templatedocument.h"
#include "reports/reportengine.h"
#include "reportui/designcanvas.h"
#include "reportui/propertypanel.h"
#include "reportui/reportdesigner.h"
#include "support/scriptedmessages.h"

#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

namespace kelvo::test {
namespace {

const char* kTemplate = R"(<report>
  <page width="210" height="150" left="10" right="10" top="10" bottom="10"/>
  <pageHeader height="7"><text x="0" y="0" width="100" height="7">Seznam</text></pageHeader>
  <masterData height="7">
    <text x="0" y="0" width="60" height="7">[frxDBDataset1."NAZEV"]</text>
  </masterData>
</report>
)";

// Runs a local event loop 150 ms past kRelayoutDelayMs, so the designer's delayed re-layout has
// had its turn before the test reads the result.
void waitForRelayout() {
    QEventLoop loop;
    QTimer::singleShot(ReportDesigner::kRelayoutDelayMs + 150, &loop, &QEventLoop::quit);
    loop.exec();
}

// The first page's plain text, given the page count. Empty when nothing is laid out, so it is safe
// before any layout.
QString pageText(const ReportEngine& engine) {
    return engine.pageCount() > 0 ? engine.page(0).plainText(engine.pageCount()) : QString();
}

struct DesignerFixture : ::testing::Test {
    FixedClock clock{QDate(2014, 10, 1)};
    ScriptedMessages messages;
    // Declared after clock and messages, which it receives, so both are built before it and
    // destroyed after it.
    ReportEngine engine{clock, &messages};
    MemoryDataSource rows{{QStringLiteral("NAZEV"), QStringLiteral("CENA")}};
    QTemporaryDir dir;
    QString path;

    void SetUp() override {
        rows.addRow({QStringLiteral("Soustruh"), 125000.0});
        rows.addRow({QStringLiteral("Vrtačka"), 2500.5});
        // A fresh file in the temporary directory, so the save tests can read back exactly what
        // was written.
        path = dir.filePath(QStringLiteral("seznam.fr3"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTemplate);
        file.close();
        engine.bindDataSet(&rows);
        engine.loadFromFile(path);
        // Passed with its quotes, as a string literal.
        engine.setVariable(QStringLiteral("kdatu"), QStringLiteral("'01.10.2014'"));
    }

    // EXPECT, not ASSERT: fatal assertions need a void function, and this one returns the text.
    QString fileText() const {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // Puts the editor's cursor right after the first occurrence of `marker`.
    static void placeCursorAfter(QPlainTextEdit* editor, const QString& marker) {
        // find selects the match. Clearing the selection leaves the cursor at its end, so inserted
        // text goes right after the marker.
        QTextCursor cursor = editor->document()->find(marker);
        ASSERT_FALSE(cursor.isNull()) << marker.toStdString();
        cursor.clearSelection();
        editor->setTextCursor(cursor);
    }
};

TEST_F(DesignerFixture, OpensOnTheTemplateWithOutlineAndPalette) {
    ReportDesigner designer(engine, &messages);
    EXPECT_EQ(designer.editor()->toPlainText(), QString::fromUtf8(kTemplate));
    EXPECT_EQ(designer.previewPageCount(), 1);
    EXPECT_EQ(pageText(engine), QStringLiteral("Seznam\nSoustruh\nVrtačka"));

    // Band captions in template order: page header, then data.
    EXPECT_EQ(designer.canvas()->bandCaptions(), (QStringList{"Záhlaví stránky", "Data"}));

    QStringList entries;
    // The palette offers the dataset's fields as well as variables the template does not use, such
    // as firma_nazev and firma_logo.
    for (int i = 0; i < designer.palette()->count(); ++i)
        entries << designer.palette()->item(i)->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("frxDBDataset1.CENA")));
    EXPECT_TRUE(entries.contains(QStringLiteral("proměnná kdatu")));
    EXPECT_TRUE(entries.contains(QStringLiteral("proměnná firma_nazev")));
    EXPECT_TRUE(entries.contains(QStringLiteral("proměnná firma_logo")));
}

TEST_F(DesignerFixture, AColumnAddedFromThePaletteShowsAfterTheEdit) {
    ReportDesigner designer(engine, &messages);
    QPlainTextEdit* editor = designer.editor();
    designer.tabs()->setCurrentWidget(editor);
    // The inserted tag opens a second text item beside the first and leaves the cursor inside it.
    // That is where the palette's double-click puts the field reference.
    placeCursorAfter(editor, QStringLiteral("[frxDBDataset1.\"NAZEV\"]</text>"));
    editor->insertPlainText(QStringLiteral(
        "\n    <text x=\"70\" y=\"0\" width=\"30\" height=\"7\" format=\"## ### ##0.00\">"));
    QListWidgetItem* price = designer.palette()
                                 ->findItems(QStringLiteral("frxDBDataset1.CENA"), Qt::MatchExactly)
                                 .value(0);
    ASSERT_NE(price, nullptr);
    emit designer.palette()->itemDoubleClicked(price);
    editor->insertPlainText(QStringLiteral("</text>"));
    EXPECT_TRUE(editor->toPlainText().contains(
        QStringLiteral(R"(format="## ### ##0.00">[frxDBDataset1."CENA"]</text>)")));

    // Right after the edit the preview still shows the old layout.
    EXPECT_EQ(pageText(engine), QStringLiteral("Seznam\nSoustruh\nVrtačka"))
        << "laid out only after a pause";
    waitForRelayout();
    EXPECT_EQ(pageText(engine), QStringLiteral("Seznam\nSoustruh\n125 000,00\nVrtačka\n2 500,50"));
    EXPECT_EQ(designer.errorLine(), 0);
}

// 100 000 rows, 17 to a page: 5883 pages, of which an edit lays out only those
// around the page shown; going to the last page walks there holding a few.
TEST_F(DesignerFixture, AnEditOnALongReportLaysOutOnlyThePagesShown) {
    MemoryDataSource many{{QStringLiteral("NAZEV"), QStringLiteral("CENA")}};
    for (int i = 1; i <= 100000; ++i)
        many.addRow({QStringLiteral("Položka %1").arg(i), double(i)});
    // Rebinding before the designer opens replaces the fixture's two rows.
    engine.bindDataSet(&many);
    ReportDesigner designer(engine, &messages);
    auto* pageBox = designer.findChild<QSpinBox*>(QStringLiteral("previewPage"));
    ASSERT_NE(pageBox, nullptr);

    designer.editor()->setPlainText(QString::fromUtf8(kTemplate).replace(
        QStringLiteral(">Seznam<"), QStringLiteral(">Přehled<")));
    // Re-laid out at once instead of waiting for the delay.
    designer.relayout();
    EXPECT_LE(engine.pagesLaidOut(), 2);
    EXPECT_LT(many.currentRow(), 100) << "the rows past the pages shown are not read";
    EXPECT_LE(engine.heldPageCount(), 5);
    // Only a lower bound on the page count is known until the layout reaches the end.
    EXPECT_EQ(designer.statusText(), QStringLiteral("Šablona je v pořádku, stran: alespoň 2"));
    EXPECT_TRUE(pageText(engine).startsWith(QStringLiteral("Přehled\nPoložka 1\n")));

    // Asking past the end leaves the box on the last page, 5883, once the walk has found the
    // count.
    pageBox->setValue(99999);
    EXPECT_EQ(pageBox->value(), 5883);
    EXPECT_EQ(designer.previewPageCount(), 5883);
    EXPECT_EQ(engine.pagesLaidOut(), 5883) << "walked to the end once, not again from the start";
    EXPECT_EQ(designer.statusText(), QStringLiteral("Šablona je v pořádku, stran: 5883"));
    EXPECT_LE(engine.heldPageCount(), 5);
    EXPECT_EQ(engine.page(5882).plainText(5883),
              QStringLiteral("Přehled\nPoložka 99995\nPoložka 99996\nPoložka 99997\nPoložka 99998\n"
                             "Položka 99999\nPoložka 100000"));

    // Back to a page let go on the way: laid out again, the count stays known.
    pageBox->setValue(3);
    // The walk back re-lays out from held state, keeping no more than five pages, and the known
    // count stays in the status.
    EXPECT_LE(engine.heldPageCount(), 5);
    EXPECT_EQ(designer.statusText(), QStringLiteral("Šablona je v pořádku, stran: 5883"));
    EXPECT_TRUE(engine.page(2).plainText(5883).startsWith(QStringLiteral("Přehled\nPoložka 35\n")));
}

TEST_F(DesignerFixture, AMalformedEditMarksItsLineWithoutMessageBoxes) {
    ReportDesigner designer(engine, &messages);
    QPlainTextEdit* editor = designer.editor();
    placeCursorAfter(editor, QStringLiteral("<pageHeader height=\"7\""));
    editor->insertPlainText(QStringLiteral(" heigth=\"3\""));
    waitForRelayout();
    EXPECT_EQ(designer.errorLine(), 3);
    EXPECT_EQ(
        designer.statusText(),
        QStringLiteral("Chyba v šabloně na řádku 3: neznámý atribut „heigth“ prvku <pageHeader>"));
    ASSERT_EQ(editor->extraSelections().size(), 1);
    EXPECT_EQ(editor->extraSelections()[0].cursor.blockNumber(), 2);
    // The error goes to the status line and the marked line only; no message box is raised.
    EXPECT_TRUE(messages.errors.isEmpty());

    // An unknown field is found when laying out and marked the same way.
    editor->setPlainText(QString::fromUtf8(kTemplate).replace(QStringLiteral("\"NAZEV\""),
                                                              QStringLiteral("\"NAZEF\"")));
    designer.relayout();
    EXPECT_EQ(designer.errorLine(), 5);
    EXPECT_TRUE(designer.statusText().contains(QStringLiteral("nemá pole „NAZEF“")));
}

TEST_F(DesignerFixture, SaveWritesTheFileThatTheNextPrintReads) {
    ReportDesigner designer(engine, &messages);
    QString text = designer.editor()->toPlainText();
    text.replace(QStringLiteral(">Seznam<"), QStringLiteral(">Seznam majetku<"));
    designer.editor()->setPlainText(text);
    ASSERT_TRUE(designer.save());
    EXPECT_FALSE(designer.isModified());
    EXPECT_EQ(fileText(), text);

    // A fresh engine that knows only the file, so the check rests on what was saved.
    ReportEngine next(clock);
    next.loadFromFile(path);
    next.bindDataSet(&rows);
    ASSERT_TRUE(next.prepare());
    EXPECT_TRUE(pageText(next).startsWith(QStringLiteral("Seznam majetku\n")));
}

TEST_F(DesignerFixture, ClosingWithChangesAsksAndSavesOnlyOnAno) {
    {
        ReportDesigner designer(engine, &messages);
        designer.editor()->appendPlainText(QStringLiteral("<!-- zahozeno -->"));
        // Scripted answer 2 leaves the file as it was. Answer 1, below, writes the change. Each
        // designer lives in its own block and is gone before the next opens.
        messages.answer(2);
        designer.reject();
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Šablona byla změněna. Uložit změny?")});
        EXPECT_EQ(fileText(), QString::fromUtf8(kTemplate));
    }
    {
        ReportDesigner designer(engine, &messages);
        designer.editor()->appendPlainText(QStringLiteral("<!-- uloženo -->"));
        messages.answer(1);
        designer.accept();
        EXPECT_TRUE(fileText().contains(QStringLiteral("<!-- uloženo -->")));
    }
}

// --- The visual design, driven with the mouse and the keyboard as a user does.

const BandRef kData{BandKind::MasterData};
const BandRef kHeader{BandKind::PageHeader};

struct VisualFixture : DesignerFixture {
    std::unique_ptr<ReportDesigner> designer;
    DesignCanvas* canvas = nullptr;

    void SetUp() override {
        DesignerFixture::SetUp();
        designer = std::make_unique<ReportDesigner>(engine, &messages);
        // Shown and exposed before any mouse event, so the events reach a laid-out viewport.
        designer->show();
        canvas = designer->canvas();
        canvas->setZoom(1); // a millimetre is four pixels: the points below stay exact
        ASSERT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
    }

    // A point of a band (mm from its corner) in the canvas viewport's pixels.
    QPoint at(const BandRef& band, QPointF mm) const {
        // Converts band millimetres to scene coordinates, then to viewport pixels where the mouse
        // events go.
        return canvas->mapFromScene(canvas->bandScenePoint(band, mm));
    }
    // The move to the midpoint gives the canvas a motion event before the one at the target.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* viewport = canvas->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, to);
    }
    // Reads the document model. xmlTemplate reads the editor text back, so the tests can check
    // either side.
    const ReportItem& dataItem(int index) const {
        return designer->document().report().masterData->items.at(size_t(index));
    }
    // The template as the XML tab shows it, read back.
    ReportTemplate xmlTemplate() const {
        auto result = readTemplate(designer->editor()->toPlainText());
        EXPECT_TRUE(std::holds_alternative<ReportTemplate>(result));
        // A default template on a parse failure lets the test carry on after the recorded failure.
        return std::holds_alternative<ReportTemplate>(result) ? std::get<ReportTemplate>(result)
                                                              : ReportTemplate();
    }
};

TEST_F(VisualFixture, MouseDragMovesOnTheGridAndUndoGivesTheTextBack) {
    const QRectF before = canvas->itemSceneRect({kData, 0});
    // Grabbed in its middle, let go 20.3 mm to the right and 1.2 mm lower.
    drag(at(kData, {30, 3.5}), at(kData, {50.3, 4.7}));
    EXPECT_EQ(designer->document().selection(), (std::vector<ItemRef>{{kData, 0}}));
    const ReportItem moved = xmlTemplate().masterData->items.at(0);
    EXPECT_EQ(QPointF(moved.x, moved.y), QPointF(20, 1));
    // The canvas item moves by kScale scene units per millimetre.
    EXPECT_EQ(canvas->itemSceneRect({kData, 0}).topLeft(),
              before.topLeft() + QPointF(20, 1) * DesignCanvas::kScale);
    EXPECT_TRUE(designer->isModified());

    designer->action(QStringLiteral("undo"))->trigger();
    // Undo restores the text exactly and clears the modified flag.
    EXPECT_EQ(designer->editor()->toPlainText(), QString::fromUtf8(kTemplate));
    EXPECT_FALSE(designer->isModified());
    EXPECT_EQ(canvas->itemSceneRect({kData, 0}), before);
}

TEST_F(VisualFixture, DraggedOntoAnotherBandAnItemMovesIntoIt) {
    // Grabbed at (10, 3) in the header and let go at (110, 4) in the data band, the offset is
    // (100, 1). The item becomes data item 1 at (100, 1) and the header is left empty.
    drag(at(kHeader, {10, 3}), at(kData, {110, 4}));
    const ReportTemplate t = xmlTemplate();
    EXPECT_TRUE(t.pageHeader->items.empty());
    ASSERT_EQ(t.masterData->items.size(), 2u);
    EXPECT_EQ(t.masterData->items[1].text, QStringLiteral("Seznam"));
    EXPECT_EQ(QPointF(t.masterData->items[1].x, t.masterData->items[1].y), QPointF(100, 1));
    EXPECT_EQ(designer->document().selection(), (std::vector<ItemRef>{{kData, 1}}));
}

TEST_F(VisualFixture, HandlesResizeAndArrowKeysMoveAndResizeByTheGrid) {
    canvas->setFocus();
    // The click selects the item, so its handles are live for the drag.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at(kData, {10, 3}));
    // The bottom right handle, from 60 x 7 to 75 x 7.
    drag(at(kData, {60, 7}), at(kData, {75.2, 7}));
    EXPECT_DOUBLE_EQ(dataItem(0).width, 75);
    EXPECT_DOUBLE_EQ(dataItem(0).height, 7);

    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down);
    QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
    const ReportItem item = xmlTemplate().masterData->items.at(0);
    // Right and Down move one millimetre each to (1, 1). Shift+Left narrows the width from 75 to
    // 74.
    EXPECT_EQ(QRectF(item.x, item.y, item.width, item.height), QRectF(1, 1, 74, 7));

    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_TRUE(xmlTemplate().masterData->items.empty());
}

TEST_F(VisualFixture, RubberBandAndCtrlClickSelectSeveralForTheAlignTools) {
    TemplateDocument& doc = designer->document();
    doc.addItem(kData, ItemKind::Text, QPointF(80, 2), QStringLiteral("B"));
    doc.addItem(kData, ItemKind::Rect, QPointF(120, 0));
    // A rubber band from the empty part of the band over the second and third.
    drag(at(kData, {75, 0.5}), at(kData, {165, 6.5}));
    EXPECT_EQ(doc.selection(), (std::vector<ItemRef>{{kData, 1}, {kData, 2}}));
    // Ctrl-click on a selected item takes it out of the selection.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::ControlModifier, at(kData, {125, 5}));
    EXPECT_EQ(doc.selection(), (std::vector<ItemRef>{{kData, 1}}));
    // A plain click replaces the selection; the Ctrl-click after it adds the rectangle.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at(kData, {10, 3}));
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::ControlModifier, at(kData, {125, 5}));
    EXPECT_EQ(doc.selection(), (std::vector<ItemRef>{{kData, 0}, {kData, 2}}));

    designer->action(QStringLiteral("alignLeft"))->trigger();
    designer->action(QStringLiteral("sameWidth"))->trigger();
    const ReportItem rect = xmlTemplate().masterData->items.at(2);
    // x and width come from item 0 (0 and 60). y 0 and height 10 are the rectangle's own.
    EXPECT_EQ(QRectF(rect.x, rect.y, rect.width, rect.height), QRectF(0, 0, 60, 10));
}

TEST_F(VisualFixture, KeyboardCopyPasteAndUndoOnTheCanvas) {
    canvas->setFocus();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at(kData, {10, 3}));
    QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(xmlTemplate().masterData->items.size(), 2u);
    const ReportItem copy = xmlTemplate().masterData->items[1];
    EXPECT_EQ(copy.text, QStringLiteral("[frxDBDataset1.\"NAZEV\"]"));
    // The paste is offset from the original at (0, 0) by 2 mm in each direction.
    EXPECT_EQ(QPointF(copy.x, copy.y), QPointF(2, 2));
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(designer->editor()->toPlainText(), QString::fromUtf8(kTemplate));
    QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(xmlTemplate().masterData->items.size(), 2u);
}

TEST_F(VisualFixture, PropertyEditsChangeTheTemplate) {
    designer->document().select({kData, 0});
    auto* text = designer->properties()->findChild<QLineEdit*>(QStringLiteral("textField"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("[frxDBDataset1.\"NAZEV\"]"));
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Stroj: [frxDBDataset1.\"NAZEV\"]"));
    QTest::keyClick(text, Qt::Key_Return);
    auto* align = designer->properties()->findChild<QComboBox*>(QStringLiteral("alignField"));
    align->setCurrentIndex(align->findText(QStringLiteral("vpravo")));
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it is
    // emitted here.
    emit align->activated(align->currentIndex());
    designer->document().selectBand(kHeader);
    auto* height =
        designer->properties()->findChild<QDoubleSpinBox*>(QStringLiteral("bandHeightField"));
    height->setValue(12);

    const ReportTemplate t = xmlTemplate();
    EXPECT_EQ(t.masterData->items.at(0).text, QStringLiteral("Stroj: [frxDBDataset1.\"NAZEV\"]"));
    EXPECT_EQ(t.masterData->items.at(0).align, HAlign::Right);
    EXPECT_DOUBLE_EQ(t.pageHeader->height, 12);
    designer->relayout();
    EXPECT_EQ(pageText(engine), QStringLiteral("Seznam\nStroj: Soustruh\nStroj: Vrtačka"));

    // The frame, colour and condition reach the template being edited.
    designer->document().select({kData, 0});
    designer->properties()->findChild<QCheckBox*>(QStringLiteral("frameBottom"))->click();
    auto* color = designer->properties()->findChild<QLineEdit*>(QStringLiteral("colorField"));
    color->setText(QStringLiteral("#aa0000"));
    // setText clears the line edit's modified flag. It is set again as typing would leave it,
    // before editingFinished.
    color->setModified(true);
    emit color->editingFinished();
    EXPECT_EQ(dataItem(0).frame, FrameBottom);
    EXPECT_EQ(dataItem(0).color, QStringLiteral("#aa0000"));

    // Five edits to take back: text, alignment, band height, frame and colour.
    for (int i = 0; i < 5; ++i)
        designer->action(QStringLiteral("undo"))->trigger();
    EXPECT_EQ(designer->editor()->toPlainText(), QString::fromUtf8(kTemplate));
}

TEST_F(VisualFixture, TheCanvasDrawsAnItemsFillWhereItStands) {
    TemplateDocument& doc = designer->document();
    doc.select({kData, 0});
    doc.setItemProperty(ItemProperty::Fill, QStringLiteral("#ff0000"));
    // With nothing selected, no selection marking covers the pixels that are read.
    doc.clearSelection();
    // Lets the canvas paint before the viewport is grabbed.
    QApplication::processEvents();
    const QImage image = canvas->viewport()->grab().toImage();
    // Inside the item, away from its text: the fill; beside it: the paper.
    EXPECT_EQ(image.pixelColor(at(kData, {58, 1})), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(at(kData, {64, 1})), QColor(Qt::white));

    doc.setItemProperty(ItemProperty::Fill, QString()); // nothing selected: no change
    EXPECT_EQ(dataItem(0).fill, QStringLiteral("#ff0000"));
}

// Pictures and barcodes are worked out from the variables and the first row,
// as the print works them out: the firm's logo shows its own pixels where the
// image item stands, a barcode its bars.
TEST_F(VisualFixture, TheCanvasDrawsTheLogoAndTheBarcodeThatPrint) {
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    // 40 × 14 pixels in one colour, so any sampled pixel inside the placed logo shows it.
    QImage green(40, 14, QImage::Format_RGB32);
    green.fill(QColor(0, 160, 0));
    ASSERT_TRUE(green.save(logo));
    engine.setVariable(QStringLiteral("firma_logo"), QStringLiteral("'%1'").arg(logo));

    designer->tabs()->setCurrentWidget(designer->editor());
    QString text = designer->editor()->toPlainText();
    text.replace(QStringLiteral("</masterData>"),
                 QStringLiteral(
                     R"(<image x="70" y="0" width="30" height="7" align="right">[firma_logo]</image>
    <barcode x="110" y="0" width="60" height="7">[frxDBDataset1."NAZEV"]</barcode>
  </masterData>)"));
    designer->editor()->setPlainText(text);
    // Showing the canvas after the XML edit and waiting lets the design read the new items.
    designer->tabs()->setCurrentWidget(canvas);
    waitForRelayout();
    QApplication::processEvents();
    const QImage image = canvas->viewport()->grab().toImage();

    // 40 x 14 scaled into 30 x 7 mm is 20 x 7 mm, put to the right: 80 to 100 mm.
    EXPECT_EQ(image.pixelColor(at(kData, {90, 3.5})), QColor(0, 160, 0));
    EXPECT_EQ(image.pixelColor(at(kData, {75, 3.5})), QColor(Qt::white));

    // Along the middle of the barcode, dark bars and light gaps take turns many times.
    int changes = 0;
    bool dark = false;
    // 240 samples at 0.25 mm from 110 to 170 mm, counting each switch between dark and light.
    for (double x = 110; x < 170; x += 0.25) {
        const bool now = image.pixelColor(at(kData, {x, 3.5})).lightness() < 128;
        changes += now != dark;
        dark = now;
    }
    EXPECT_GT(changes, 20);

    // Without a logo the item stands empty, as nothing prints there.
    engine.setVariable(QStringLiteral("firma_logo"), QStringLiteral("''"));
    // The trailing space makes the text differ, so the design reads it again and picks up the
    // empty logo.
    designer->document().setXml(designer->document().xml() + QStringLiteral(" "));
    waitForRelayout();
    QApplication::processEvents();
    EXPECT_NE(canvas->viewport()->grab().toImage().pixelColor(at(kData, {90, 3.5})),
              QColor(0, 160, 0));
}

TEST_F(VisualFixture, AnXmlEditShowsOnTheCanvas) {
    const QRectF before = canvas->itemSceneRect({kData, 0});
    designer->tabs()->setCurrentWidget(designer->editor());
    QString text = designer->editor()->toPlainText();
    text.replace(QStringLiteral(R"(<text x="0" y="0" width="60")"),
                 QStringLiteral(R"(<text x="25" y="0" width="60")"));
    designer->editor()->setPlainText(text);
    waitForRelayout();
    EXPECT_EQ(canvas->itemSceneRect({kData, 0}), before.translated(25 * DesignCanvas::kScale, 0));

    // Text that does not read leaves the design as it was and names its line.
    designer->editor()->setPlainText(text.replace(QStringLiteral("<masterData height=\"7\">"),
                                                  QStringLiteral("<masterData height=\"x\">")));
    designer->tabs()->setCurrentWidget(canvas); // reads what was typed at once
    EXPECT_EQ(designer->errorLine(), 4);
    EXPECT_EQ(canvas->itemSceneRect({kData, 0}), before.translated(25 * DesignCanvas::kScale, 0));
}

// A toolbar command right after typing, before the design has read the text,
// works on what was typed: "Zpět" takes the typing back (not the change before
// it, nor nothing), and a command keeps the typed text.
TEST_F(VisualFixture, ToolbarCommandsRightAfterTypingKeepTheTypedText) {
    QPlainTextEdit* editor = designer->editor();
    designer->tabs()->setCurrentWidget(editor);
    QString typed = editor->toPlainText();
    typed.replace(QStringLiteral(R"(<text x="0" y="0" width="60")"),
                  QStringLiteral(R"(<text x="25" y="0" width="60")"));
    editor->setPlainText(typed);
    QAction* undo = designer->action(QStringLiteral("undo"));
    // Undo is offered right after typing, before any re-layout has read the text.
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(editor->toPlainText(), QString::fromUtf8(kTemplate));
    designer->action(QStringLiteral("redo"))->trigger();
    EXPECT_EQ(editor->toPlainText(), typed);
    // After redo the model holds the typed x of 25.
    EXPECT_DOUBLE_EQ(dataItem(0).x, 25);

    designer->document().select({kData, 0});
    QString renamed = editor->toPlainText();
    renamed.replace(QStringLiteral(">Seznam<"), QStringLiteral(">Přehled<"));
    editor->setPlainText(renamed);
    designer->action(QStringLiteral("delete"))->trigger();
    // The rename, not yet read by the design, survives the delete that follows it.
    EXPECT_TRUE(editor->toPlainText().contains(QStringLiteral(">Přehled<")));
    EXPECT_TRUE(designer->document().report().masterData->items.empty());
}

TEST_F(VisualFixture, AFieldDroppedOnABandBecomesATextItem) {
    QListWidget* fields = designer->palette();
    QListWidgetItem* price =
        fields->findItems(QStringLiteral("frxDBDataset1.CENA"), Qt::MatchExactly).value(0);
    ASSERT_NE(price, nullptr);
    // Builds the same mime data a drag out of the palette carries; the unique_ptr owns it.
    std::unique_ptr<QMimeData> data(fields->model()->mimeData({fields->indexFromItem(price)}));
    ASSERT_NE(data, nullptr);

    const QPoint target = at(kData, {100.2, 1.2});
    QDragEnterEvent enter(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas->viewport(), &enter);
    QDragMoveEvent move(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas->viewport(), &move);
    // An accepted move tells that the canvas will take the drop at this point.
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(target, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas->viewport(), &drop);

    const ReportTemplate t = xmlTemplate();
    ASSERT_EQ(t.masterData->items.size(), 2u);
    const ReportItem& added = t.masterData->items[1];
    EXPECT_EQ(added.kind, ItemKind::Text);
    EXPECT_EQ(added.text, QStringLiteral("[frxDBDataset1.\"CENA\"]"));
    // The drop at (100.2, 1.2) snaps to (100, 1).
    EXPECT_EQ(QPointF(added.x, added.y), QPointF(100, 1));
    designer->relayout();
    // With no format attribute the values print unformatted: 125000 and 2500,5.
    EXPECT_EQ(pageText(engine), QStringLiteral("Seznam\nSoustruh\n125000\nVrtačka\n2500,5"));
}

TEST_F(VisualFixture, SaveAsWritesTheOtherFileAndGoesOnWithIt) {
    const QString other = dir.filePath(QStringLiteral("seznam2.fr3"));
    QString offered;
    // The chooser gets the current path, recorded in offered, and returns the file to write.
    designer->setSaveAsChooser([&](const QString& current) {
        offered = current;
        return other;
    });
    designer->document().select({kData, 0});
    // Moving the selected item makes the design modified, so there is something to save.
    QTest::keyClick(canvas, Qt::Key_Right);
    ASSERT_TRUE(designer->saveAs());
    EXPECT_EQ(offered, path);
    EXPECT_EQ(designer->filePath(), other);
    EXPECT_FALSE(designer->isModified());
    EXPECT_EQ(fileText(), QString::fromUtf8(kTemplate)) << "the original stays";
    QFile saved(other);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), designer->editor()->toPlainText());
    EXPECT_TRUE(designer->windowTitle().endsWith(QStringLiteral("seznam2.fr3")));

    // A file that cannot be written is named, and the designer stays with the last one.
    const QString nowhere = dir.filePath(QStringLiteral("chybi/seznam3.fr3"));
    designer->setSaveAsChooser([&](const QString&) { return nowhere; });
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_FALSE(designer->saveAs());
    EXPECT_EQ(messages.errors,
              QStringList{QStringLiteral("Šablonu nelze uložit do souboru „%1“.").arg(nowhere)});
    EXPECT_EQ(designer->filePath(), other);

    // A cancelled dialog writes nothing.
    designer->setSaveAsChooser([](const QString&) { return QString(); });
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_FALSE(designer->saveAs());
    EXPECT_TRUE(designer->isModified());
    // Answer 2 closes without saving, after the one question.
    messages.answer(2);
    designer->reject();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Šablona byla změněna. Uložit změny?")});
}

} // namespace
} // namespace kelvo::test
