// The preview window, offscreen: navigation, zoom, PDF export and printing.
#include "reports/reportengine.h"
#include "reports/reportfixture.h"
#include "reportui/pageview.h"
#include "reportui/reportpreview.h"
#include "support/scriptedmessages.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace kelvo::test {
namespace {

// Three pages of ten rows.
struct PreviewFixture : ::testing::Test {
    FixedClock clock{QDate(2014, 10, 1)};
    ScriptedMessages messages;
    ReportEngine engine{clock, &messages};
    MemoryDataSource rows{{QStringLiteral("NAZEV")}};

    void SetUp() override {
        // Twenty-five rows at ten to a page give pages of 10, 10 and 5 rows; the page-count
        // assertion below depends on that split.
        for (int i = 1; i <= 25; ++i)
            rows.addRow({QStringLiteral("Položka %1").arg(i)});
        engine.loadFromText(kTenRowsToAPage);
        engine.bindDataSet(&rows);
        // A fatal assertion in SetUp ends the test before its body runs, and the engine's error
        // text is printed with the failure.
        ASSERT_TRUE(engine.prepare()) << engine.errorText().toStdString();
        ASSERT_EQ(engine.pageCount(), 3);
    }

    void click(ReportPreview& preview, const char* name) {
        // The button is looked up by its object name, so renaming it in the preview breaks every
        // test that clicks it.
        auto* button = preview.findChild<QPushButton*>(QLatin1String(name));
        // A missing button fails the test, but ASSERT in a void helper returns only from the
        // helper; the calling test goes on.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
};

TEST_F(PreviewFixture, NavigationStaysWithinThePages) {
    ReportPreview preview(engine);
    EXPECT_EQ(preview.pageText(), QStringLiteral("Strana 1 / 3"));
    // On page 1 "previous" has nowhere to go, so the page stays 1 rather than wrapping to the
    // last.
    click(preview, "previousButton");
    EXPECT_EQ(preview.currentPage(), 1);
    click(preview, "nextButton");
    click(preview, "nextButton");
    // Starting from page 1, the first two clicks reach page 3 and the third is held at the last
    // page.
    click(preview, "nextButton");
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(preview.pageText(), QStringLiteral("Strana 3 / 3"));
    click(preview, "firstButton");
    EXPECT_EQ(preview.currentPage(), 1);
    click(preview, "lastButton");
    EXPECT_EQ(preview.currentPage(), 3);
    // Out-of-range numbers are clamped, not rejected: -5 goes to page 1 and 99 to page 3.
    preview.setPage(-5);
    EXPECT_EQ(preview.currentPage(), 1);
    preview.setPage(99);
    EXPECT_EQ(preview.pageText(), QStringLiteral("Strana 3 / 3"));
}

// The preview shown and active, so that its keyboard shortcuts answer.
void showActive(ReportPreview& preview) {
    preview.show();
    preview.activateWindow();
    // The wait fails if the window does not become active in time; as with click(), the assertion
    // returns only from this helper.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
}

TEST_F(PreviewFixture, KeysTurnThePagesAndAPageNumberCanBeTyped) {
    ReportPreview preview(engine);
    showActive(preview);
    auto* area = preview.findChild<QScrollArea*>(QStringLiteral("pageArea"));
    area->setFocus(); // where PgUp / PgDn would otherwise scroll
    // PageDown from page 3 and PageUp from page 1 stay put, so the table also checks that keys are
    // clamped at both ends.
    const struct {
        Qt::Key key;
        int page;
    } keys[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageDown, 3},
                {Qt::Key_PageUp, 2},   {Qt::Key_Home, 1},     {Qt::Key_PageUp, 1},
                {Qt::Key_End, 3}};
    for (const auto& k : keys) {
        // Keys go to the scroll area, not the preview, so the preview has to take PgUp, PgDn, Home
        // and End before the area's own scrolling handles them.
        QTest::keyClick(area, k.key);
        EXPECT_EQ(preview.currentPage(), k.page) << QKeySequence(k.key).toString().toStdString();
    }

    auto* field = preview.findChild<QLineEdit*>(QStringLiteral("pageField"));
    ASSERT_NE(field, nullptr);
    // After End the preview is on page 3, and the field follows the page.
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    const struct {
        const char* typed;
        int page;
    } typings[] = {{"2", 2}, {"0", 1}, {"99", 3}, {"abc", 3}, {"", 3}, {" 2 ", 2}};
    for (const auto& t : typings) {
        field->setFocus();
        // Selecting first makes the typed text replace the current number; without it, typing "2"
        // after "3" would give "32", which is clamped to 3.
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(t.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(preview.currentPage(), t.page) << t.typed;
        EXPECT_EQ(field->text(), QString::number(t.page)) << t.typed;
    }
    // Home and End in the field edit the number; they do not turn pages.
    QTest::keyClick(field, Qt::Key_End);
    // The last typing left page 2, and End in the field must not move it to page 3.
    EXPECT_EQ(preview.currentPage(), 2);
}

TEST_F(PreviewFixture, CtrlPOpensThePrintDialog) {
    ReportPreview preview(engine);
    showActive(preview);
    QString shown;
    // The zero timer is queued before the key press. The dialog's modal loop then runs it while
    // the dialog is open, and rejecting the dialog lets keyClick return. If no print dialog is
    // active, shown stays empty and the expectation fails.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->windowTitle();
            dialog->reject();
        }
    });
    QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(shown, QStringLiteral("Tisk"));
}

// The text of the run the preview marks as found, and that the mark is painted:
// the marked area is tinted, where the page around the short text is white.
QString markedText(ReportPreview& preview, const ReportEngine& engine) {
    // The first PageView found is used; the preview is expected to hold just one.
    auto* view = preview.findChild<PageView*>();
    // markedPage is zero-based while currentPage is one-based, hence the minus one.
    if (view->markedPage() != preview.currentPage() - 1)
        return QStringLiteral("(no mark on the page shown)");
    const Page& page = engine.page(view->markedPage());
    for (const TextRun& run : page.texts) {
        // The mark must match a text run's rectangle exactly, so a mark that is shifted or sized
        // differently from every run counts as no text.
        if (QRectF(run.x, run.y, run.width, run.height) == view->markedArea()) {
            const QRect mark = view->markedRect();
            // One pixel is sampled four pixels inside the mark's right edge, halfway down. White
            // paper has blue 255, so it fails the blue-below-200 test, while the tint must keep
            // red above 200.
            const QRgb tint = view->grab().toImage().pixel(mark.right() - 4, mark.center().y());
            if (!(qRed(tint) > 200 && qBlue(tint) < 200))
                return QStringLiteral("(mark not painted)");
            // The run's text is resolved with the page count, so a footer reads with its numbers
            // filled in.
            return page.text(run, engine.pageCount());
        }
    }
    return QStringLiteral("(the mark is no text's area)");
}

TEST_F(PreviewFixture, CtrlFFindsTheNextPageWithTheTextAndMarksIt) {
    ReportPreview preview(engine);
    showActive(preview);
    auto* bar = preview.findChild<QWidget*>(QStringLiteral("findBar"));
    auto* field = preview.findChild<QLineEdit*>(QStringLiteral("findField"));
    ASSERT_TRUE(bar && field);
    EXPECT_FALSE(bar->isVisible());
    // Ctrl+F goes to the whole window, and the bar must open with the focus already in its field
    // so typing goes there.
    QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(field->hasFocus());

    // Ten rows to a page; "položka 2" is in row 2, rows 20 to 25, then round again.
    field->setText(QStringLiteral("položka 2"));
    const struct {
        Qt::Key key;
        int page;
        const char* text;
    } steps[] = {{Qt::Key_Return, 1, "Položka 2"},  {Qt::Key_F3, 2, "Položka 20"},
                 {Qt::Key_Return, 3, "Položka 21"}, {Qt::Key_F3, 3, "Položka 22"},
                 {Qt::Key_F3, 3, "Položka 23"},     {Qt::Key_F3, 3, "Položka 24"},
                 {Qt::Key_F3, 3, "Položka 25"},     {Qt::Key_F3, 1, "Položka 2"}};
    for (const auto& step : steps) {
        QTest::keyClick(field, step.key);
        EXPECT_EQ(preview.currentPage(), step.page) << step.text;
        EXPECT_EQ(markedText(preview, engine), QString::fromUtf8(step.text));
        // A successful find leaves the status text empty.
        EXPECT_EQ(preview.findStatus(), QString());
    }

    // From the page shown on, whatever was found before.
    preview.setPage(3);
    field->setText(QStringLiteral("STRANA"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(markedText(preview, engine), QStringLiteral("Strana 3 z 3"));

    // No row 26 exists: the status reports it, the page stays 3, and the earlier mark is cleared
    // to -1.
    field->setText(QStringLiteral("Položka 26"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(preview.findStatus(), QStringLiteral("Text nenalezen."));
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(preview.findChild<PageView*>()->markedPage(), -1);

    // Escape closes only the bar, not the preview window.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(preview.isVisible());
}

TEST_F(PreviewFixture, ThumbnailStripFollowsThePageAndGoesToThePageClicked) {
    ReportPreview preview(engine);
    showActive(preview);
    auto* strip = preview.findChild<QListView*>(QStringLiteral("thumbnails"));
    ASSERT_NE(strip, nullptr);
    // One thumbnail per page: three rows for the three pages.
    ASSERT_EQ(strip->model()->rowCount(), 3);
    EXPECT_EQ(strip->currentIndex().row(), 0);

    const QModelIndex third = strip->model()->index(2, 0);
    // The click lands in the centre of the third thumbnail's rectangle in viewport coordinates,
    // which moves the preview to page 3.
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualRect(third).center());
    EXPECT_EQ(preview.currentPage(), 3);
    QTest::keyClick(strip, Qt::Key_Up); // arrow keys in the strip move too
    EXPECT_EQ(preview.currentPage(), 2);
    // Home in the strip is checked on the strip's current row only: row 0.
    QTest::keyClick(strip, Qt::Key_Home);
    EXPECT_EQ(strip->currentIndex().row(), 0);

    // A thumbnail is the page drawn small: white paper with the text as grey specks.
    const QImage thumbnail =
        strip->model()->data(third, Qt::DecorationRole).value<QPixmap>().toImage();
    ASSERT_FALSE(thumbnail.isNull());
    int dark = 0;
    // The one-pixel border is skipped, and pixels darker than grey 220 are counted as text specks.
    for (int y = 1; y < thumbnail.height() - 1; ++y) {
        for (int x = 1; x < thumbnail.width() - 1; ++x)
            dark += qGray(thumbnail.pixel(x, y)) < 220;
    }
    EXPECT_GT(dark, 20);
    // Three pixels in from the right edge at mid-height must be pure white paper, so the text does
    // not reach the page's side.
    EXPECT_EQ(qGray(thumbnail.pixel(thumbnail.width() - 3, thumbnail.height() / 2)), 255);
}

TEST_F(PreviewFixture, ZoomModesPercentagesAndCtrlWheel) {
    ReportPreview preview(engine);
    // In a wide, short window, fitting the width makes the page taller than the viewport, while
    // fitting the page makes it narrower.
    preview.resize(1600, 500); // wider than the page's shape: fitting width and page differ
    preview.show();
    // Processing events lets the show lay the widgets out, so the viewport has its real size
    // before any width is compared.
    QApplication::processEvents();
    auto* view = preview.findChild<PageView*>();
    auto* area = preview.findChild<QScrollArea*>(QStringLiteral("pageArea"));
    ASSERT_TRUE(view && area);

    // Opens fitted to the width of the page area as laid out on showing.
    EXPECT_EQ(preview.zoomMode(), ReportPreview::ZoomMode::FitWidth);
    EXPECT_NEAR(view->width(), area->viewport()->width() - 24, 2);
    preview.setZoomMode(ReportPreview::ZoomMode::FitPage);
    // Switching away and back checks that FitWidth is applied again, not just kept from the first
    // layout.
    preview.setZoomMode(ReportPreview::ZoomMode::FitWidth);
    EXPECT_NEAR(view->width(), area->viewport()->width() - 24, 2);
    // At fit width the 500-pixel-high window cannot show the whole page, so the area must scroll.
    EXPECT_GT(view->height(), area->viewport()->height());
    preview.setZoomMode(ReportPreview::ZoomMode::FitPage);
    EXPECT_NEAR(view->height(), area->viewport()->height() - 24, 2);
    EXPECT_LT(view->width(), area->viewport()->width() - 24);

    auto* zoomBox = preview.findChild<QComboBox*>(QStringLiteral("zoomBox"));
    // setCurrentIndex alone does not emit activated, which QComboBox sends only on user choice, so
    // the test emits it to make the preview react.
    zoomBox->setCurrentIndex(zoomBox->findText(QStringLiteral("150 %")));
    emit zoomBox->activated(zoomBox->currentIndex());
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.5);

    auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        // An angle delta of 120 upward is one wheel notch.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        // sendEvent delivers the event at once to the viewport, where the area would otherwise use
        // it to scroll.
        QApplication::sendEvent(area->viewport(), &event);
    };
    wheel(Qt::ControlModifier);
    // One Ctrl notch takes the zoom from 1.5 to 1.65, and the box's text follows as "165 %".
    EXPECT_NEAR(preview.zoom(), 1.65, 1e-9);
    EXPECT_EQ(zoomBox->currentText(), QStringLiteral("165 %"));
    wheel(Qt::NoModifier); // plain wheel scrolls, it does not zoom
    EXPECT_NEAR(preview.zoom(), 1.65, 1e-9);

    // The page is really painted: black text on the white page.
    const QImage shot = view->grab().toImage();
    bool dark = false;
    // Every second pixel is scanned and the loop stops at the first one darker than grey 100; one
    // such pixel is enough.
    for (int y = 0; y < shot.height() && !dark; y += 2) {
        for (int x = 0; x < shot.width() && !dark; x += 2)
            dark = qGray(shot.pixel(x, y)) < 100;
    }
    EXPECT_TRUE(dark);
}

TEST_F(PreviewFixture, ExportWritesThePdf) {
    ReportPreview preview(engine);
    QTemporaryDir dir;
    // The file name has a non-ASCII letter, so the export is also checked with such a path.
    const QString path = dir.filePath(QStringLiteral("náhled.pdf"));
    ASSERT_TRUE(preview.exportPdf(path));
    const QString text = pdfText(path);
    // The newline makes this match row 1 itself; without it "Položka 1" would also be found inside
    // rows 10 to 19.
    EXPECT_TRUE(text.contains(QStringLiteral("Položka 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Položka 25")));
    // The footer of the last page is checked with its page total resolved.
    EXPECT_TRUE(text.contains(QStringLiteral("Strana 3 z 3")));
}

TEST_F(PreviewFixture, ExportToAnUnwritablePlaceReportsIt) {
    ReportPreview preview(engine);
    // The directory does not exist, so the write fails. exportPdf returns false and reports
    // exactly one error that names the path.
    EXPECT_FALSE(preview.exportPdf(QStringLiteral("/nonexistent/dir/x.pdf")));
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors[0].contains(QStringLiteral("/nonexistent/dir/x.pdf")));
}

TEST_F(PreviewFixture, PrintsThePageRangeChosen) {
    ReportPreview preview(engine);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("tisk.pdf")));
    // The printer takes the engine's page layout, so the printed pages have the report's size and
    // orientation.
    printer.setPageLayout(engine.pageLayout());
    // The range is one-based and inclusive: pages 2 and 3 are printed, and page 1 is not.
    ASSERT_TRUE(preview.printTo(printer, 2, 3));
    const QString text = pdfText(printer.outputFileName());
    EXPECT_FALSE(text.contains(QStringLiteral("Strana 1 z 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Strana 2 z 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Strana 3 z 3")));
    // Two form feeds are expected in pdfText's output for the two pages printed.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
}

// A long report that the preview lays out while it is shown: 2 000 pages, of
// which only the first is ready when the preview opens.
struct LongReport : ::testing::Test {
    static constexpr int kPages = 2000;
    FixedClock clock{QDate(2014, 10, 1)};
    ScriptedMessages messages;
    ReportEngine engine{clock, &messages};
    MemoryDataSource rows{{QStringLiteral("NAZEV")}};
    QTemporaryDir dir;

    void SetUp() override {
        // 2 000 pages at ten rows a page need 20 000 rows.
        for (int i = 1; i <= kPages * 10; ++i)
            rows.addRow({QStringLiteral("Položka %1").arg(i)});
        engine.loadFromText(kTenRowsToAPage);
        engine.bindDataSet(&rows);
        // startPreparing lays out only the first page, as the count of 1 shows; the preview lays
        // out the rest.
        ASSERT_TRUE(engine.startPreparing()) << engine.errorText().toStdString();
        ASSERT_EQ(engine.pageCount(), 1);
    }

    // Every page's text, as a whole prepare() lays them out.
    std::vector<QString> wholeReport() {
        // A separate engine, built with the clock only, lays out the same rows in one prepare() as
        // the reference to compare against.
        ReportEngine whole(clock);
        whole.loadFromText(kTenRowsToAPage);
        whole.bindDataSet(&rows);
        EXPECT_TRUE(whole.prepare());
        std::vector<QString> pages;
        for (int i = 0; i < whole.pageCount(); ++i)
            pages.push_back(whole.page(i).plainText(whole.pageCount()));
        return pages;
    }
};

// Notes whether the layout was still going on each time the page was painted.
struct PaintWatch : QObject {
    // The watch keeps a reference to the engine, so the engine must outlive it.
    const ReportEngine& engine;
    std::vector<bool> preparing;
    explicit PaintWatch(const ReportEngine& e) : engine(e) {}
    // Returning false lets every paint go on to the view; the filter only records whether the
    // layout was still running at that moment.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            preparing.push_back(engine.isPreparing());
        return false;
    }
};

TEST_F(LongReport, OpensOnPageOneAndLaysOutTheRestWhileShown) {
    ReportPreview preview(engine);
    EXPECT_TRUE(preview.isPreparing());
    // The ellipsis marks a page count that is not final yet.
    EXPECT_EQ(preview.pageText(), QStringLiteral("Strana 1 / 1…"));
    PaintWatch watch(engine);
    preview.findChild<PageView*>()->installEventFilter(&watch);
    // Hold the layout back until page 1 is on the screen, as a slow machine would.
    auto* slices = preview.findChild<QTimer*>(QStringLiteral("layoutTimer"));
    ASSERT_TRUE(slices && slices->isActive());
    // With the timer stopped, no further pages are laid out until it starts again, so the first
    // paint is certain to happen while preparing.
    slices->stop();
    preview.show();
    QElapsedTimer guard; // only against a hang; no timing is checked
    guard.start();
    // The loop ends at the first paint of the page view.
    while (watch.preparing.empty() && guard.elapsed() < 60000)
        QApplication::processEvents();
    // Exactly one paint so far, made while the layout was still running.
    ASSERT_EQ(watch.preparing, std::vector<bool>{true});

    slices->start();
    int known = 1;
    // The label is checked only if preparing is still true after the events, because processing
    // may have finished the layout in between.
    while (preview.isPreparing() && guard.elapsed() < 120000) {
        QApplication::processEvents();
        if (preview.isPreparing()) {
            EXPECT_EQ(preview.pageText(), QStringLiteral("Strana 1 / %1…").arg(preview.pageCount()));
            // The known page count never shrinks from one round to the next.
            EXPECT_GE(preview.pageCount(), known);
            known = preview.pageCount();
        }
    }
    ASSERT_FALSE(preview.isPreparing());
    // One more round of events gives the finished layout its repaint with the final count.
    QApplication::processEvents();
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.pageText(), QStringLiteral("Strana 1 / %1").arg(kPages));
    ASSERT_FALSE(watch.preparing.empty());
    EXPECT_FALSE(watch.preparing.back()) << "the shown page is painted again with its page count";

    // The preview holds only the pages near the one shown: the others are
    // laid out again to be read.
    std::vector<QString> pages;
    for (int i = 0; i < engine.pageCount(); ++i) {
        // Only pages near the shown one are held, so each page is held again, that is laid out
        // again, before it is read.
        engine.holdPage(i);
        pages.push_back(engine.page(i).plainText(engine.pageCount()));
    }
    // Pages laid out in slices and laid out again must match a single full layout page by page.
    EXPECT_EQ(pages, wholeReport());
}

// The rows of a report as its engine reads them, noting the most pages the
// engine held meanwhile.
class WatchedRows final : public ReportDataSource {
  public:
    // Both references are kept, not copied, so the wrapped rows and the engine must outlive this
    // object.
    WatchedRows(ReportDataSource& rows, const ReportEngine& engine)
        : rows_(rows), engine_(engine) {}
    // The largest number of held pages seen at any row step.
    int mostHeld = 0;

    int fieldCount() const override { return rows_.fieldCount(); }
    QString fieldName(int index) const override { return rows_.fieldName(index); }
    void first() override { rows_.first(); }
    // The held-page count is sampled at every row advance, so the peak during any layout that
    // reads rows through this wrapper is caught.
    void next() override {
        mostHeld = std::max(mostHeld, engine_.heldPageCount());
        rows_.next();
    }
    bool eof() const override { return rows_.eof(); }
    QVariant value(int field) const override { return rows_.value(field); }
    int position() const override { return rows_.position(); }
    void seek(int position) override { rows_.seek(position); }

  private:
    ReportDataSource& rows_;
    const ReportEngine& engine_;
};

// However long the report, the preview holds only the pages around the one
// shown, while it lays out the rest and while it pages, draws thumbnails,
// finds, prints and exports; every page it shows or writes is that of a full
// layout.
TEST_F(LongReport, HoldsOnlyThePagesAroundTheShownOneAndShowsThoseOfAFullLayout) {
    const std::vector<QString> whole = wholeReport();
    // The shown page plus kPageWindow pages on each side; a kPageWindow of 3 would allow 7 held
    // pages.
    const int window = 2 * ReportPreview::kPageWindow + 1;
    WatchedRows watched(rows, engine);
    // Rebinding and starting again makes every row the engine reads from now on pass through the
    // wrapper.
    engine.bindDataSet(&watched);
    ASSERT_TRUE(engine.startPreparing());
    ReportPreview preview(engine);
    auto* slices = preview.findChild<QTimer*>(QStringLiteral("layoutTimer"));
    slices->stop(); // laid out in slices once the pages below were asked for
    showActive(preview);
    auto* strip = preview.findChild<QListView*>(QStringLiteral("thumbnails"));
    ASSERT_NE(strip, nullptr);
    const auto holdsTheShownPageOnly = [&](const char* what) {
        // Each check is labelled with the step that led to it.
        SCOPED_TRACE(what);
        // At most the window's worth of pages may be held after each step.
        EXPECT_LE(engine.heldPageCount(), window);
        const int index = preview.currentPage() - 1;
        // ASSERT here returns from the lambda only; the test goes on.
        ASSERT_TRUE(engine.isPageHeld(index));
        // The page count as it will read, whether known yet or not.
        EXPECT_EQ(engine.page(index).plainText(kPages), whole[size_t(index)]);
    };

    // Paging while the layout is still under way: ahead, then back behind it.
    preview.setPage(1500);
    EXPECT_TRUE(preview.isPreparing());
    holdsTheShownPageOnly("ahead of the layout");
    // Page 700 was laid out on the way to 1500 but is no longer held, so it must be laid out
    // again.
    preview.setPage(700);
    holdsTheShownPageOnly("back behind it");
    slices->start();
    QElapsedTimer guard; // only against a hang
    guard.start();
    int mostHeld = 0;
    while (preview.isPreparing() && guard.elapsed() < 120000) {
        QApplication::processEvents();
        mostHeld = std::max(mostHeld, engine.heldPageCount());
    }
    ASSERT_FALSE(preview.isPreparing());
    EXPECT_LE(mostHeld, window) << "the pages laid out in slices are let go as it goes";
    // Finishing the layout does not move the shown page.
    EXPECT_EQ(preview.currentPage(), 700);
    holdsTheShownPageOnly("the layout done");

    // In order: last goes to 2000, first to 1, then 1234, previous to 1233, next twice to 1235,
    // and typing 17.
    const std::vector<std::pair<const char*, std::function<void()>>> paging{
        {"last", [&] { preview.lastPage(); }},
        {"first", [&] { preview.firstPage(); }},
        {"a page far ahead", [&] { preview.setPage(1234); }},
        {"previous", [&] { preview.previousPage(); }},
        {"next twice",
         [&] {
             preview.nextPage();
             preview.nextPage();
         }},
        {"a page typed",
         [&] {
             auto* field = preview.findChild<QLineEdit*>(QStringLiteral("pageField"));
             field->setText(QStringLiteral("17"));
             // returnPressed is emitted directly, as Return in the field would.
             emit field->returnPressed();
         }},
    };
    for (const auto& [what, act] : paging) {
        act();
        holdsTheShownPageOnly(what);
    }
    EXPECT_EQ(preview.currentPage(), 17);

    // Thumbnails scrolled far from the shown page: those in sight are drawn
    // from their pages laid out again, and no others are kept.
    strip->scrollTo(strip->model()->index(900, 0), QAbstractItemView::PositionAtTop);
    // A few rounds of events let the strip paint and draw its thumbnails.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    holdsTheShownPageOnly("thumbnails drawn");
    int inSight = 0;
    // Only rows 850 to 999 are counted as candidates in sight; rows outside that range are taken
    // to be off screen after scrolling to 900.
    for (int row = 850; row < 1000; ++row)
        inSight +=
            strip->viewport()->rect().intersects(strip->visualRect(strip->model()->index(row, 0)));
    EXPECT_GT(preview.thumbnailsDrawn(), 0);
    // No more thumbnails were drawn than are in sight.
    EXPECT_LE(preview.thumbnailsDrawn(), inSight);
    const QImage thumbnail = strip->model()
                                 ->data(strip->model()->index(900, 0), Qt::DecorationRole)
                                 .value<QPixmap>()
                                 .toImage();
    int dark = 0;
    for (int y = 1; y < thumbnail.height() - 1; ++y) {
        for (int x = 1; x < thumbnail.width() - 1; ++x)
            dark += qGray(thumbnail.pixel(x, y)) < 220;
    }
    // The same count of pixels darker than grey 220 as in the short report shows that thumbnail
    // 900 is a drawn page.
    EXPECT_GT(dark, 20) << "the page drawn, not a blank one";

    // Finding walks the pages one at a time.
    preview.showFindBar();
    auto* field = preview.findChild<QLineEdit*>(QStringLiteral("findField"));
    // Row 12345 falls on page 1235, which holds rows 12341 to 12350.
    field->setText(QStringLiteral("Položka 12345"));
    preview.findNext();
    EXPECT_EQ(preview.currentPage(), 1235);
    EXPECT_EQ(markedText(preview, engine), QStringLiteral("Položka 12345"));
    holdsTheShownPageOnly("found");
    // No row number begins with 0, so the search walks every page without a match.
    field->setText(QStringLiteral("Položka 0"));
    preview.findNext();
    EXPECT_EQ(preview.findStatus(), QStringLiteral("Text nenalezen."));
    // After a failed search the shown page stays 1235, as checked again below.
    holdsTheShownPageOnly("not found after all pages");

    // Export and print write every page as a full layout does.
    ReportEngine full(clock);
    full.loadFromText(kTenRowsToAPage);
    full.bindDataSet(&rows);
    ASSERT_TRUE(full.prepare());
    const QString reference = dir.filePath(QStringLiteral("full.pdf"));
    // The fully prepared engine's own PDF is the reference text for both the export and the print.
    ASSERT_TRUE(full.exportPdf(reference));
    const QString expected = pdfText(reference);
    const QString exported = dir.filePath(QStringLiteral("export.pdf"));
    ASSERT_TRUE(preview.exportPdf(exported));
    EXPECT_EQ(pdfText(exported), expected);
    holdsTheShownPageOnly("exported");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("tisk.pdf")));
    printer.setPageLayout(engine.pageLayout());
    // Without a range, every page is printed.
    ASSERT_TRUE(preview.printTo(printer));
    EXPECT_EQ(pdfText(printer.outputFileName()), expected);
    holdsTheShownPageOnly("printed");
    EXPECT_EQ(preview.currentPage(), 1235);
    EXPECT_LE(watched.mostHeld, window) << "nor more at any time while reading the rows";
}

TEST_F(LongReport, WhatNeedsLaterOrAllPagesLaysThemOutFirst) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("tisk.pdf")));
    printer.setPageLayout(engine.pageLayout());
    const QString exported = dir.filePath(QStringLiteral("export.pdf"));
    struct Case {
        const char* name;
        std::function<void(ReportPreview&)> act;
        int page;         // shown afterwards
        QString label;    // as shown afterwards
        QString pdf;      // written with all pages, when not empty
    };
    // Going to a page past the laid-out ones lays out up to that page only, so the count shows
    // that page with an ellipsis: 1234, 2, 777. Going to the last page, exporting or printing lays
    // out everything, and the label loses its ellipsis.
    const std::vector<Case> cases{
        {"last page", [](ReportPreview& p) { p.lastPage(); }, kPages,
         QStringLiteral("Strana %1 / %1").arg(kPages), {}},
        {"a page not laid out yet", [](ReportPreview& p) { p.setPage(1234); }, 1234,
         QStringLiteral("Strana 1234 / 1234…"), {}},
        {"next page past the known ones", [](ReportPreview& p) { p.nextPage(); }, 2,
         QStringLiteral("Strana 2 / 2…"), {}},
        {"a typed page not laid out yet",
         [](ReportPreview& p) {
             auto* field = p.findChild<QLineEdit*>(QStringLiteral("pageField"));
             field->setText(QStringLiteral("777"));
             emit field->returnPressed();
         },
         777, QStringLiteral("Strana 777 / 777…"), {}},
        {"export", [&](ReportPreview& p) { EXPECT_TRUE(p.exportPdf(exported)); }, 1,
         QStringLiteral("Strana 1 / %1").arg(kPages), exported},
        {"print", [&](ReportPreview& p) { EXPECT_TRUE(p.printTo(printer)); }, 1,
         QStringLiteral("Strana 1 / %1").arg(kPages), printer.outputFileName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts the layout again and uses its own preview, which is destroyed at the
        // end of the iteration.
        ASSERT_TRUE(engine.startPreparing());
        ReportPreview preview(engine);
        c.act(preview);
        EXPECT_EQ(preview.currentPage(), c.page);
        EXPECT_EQ(preview.pageText(), c.label);
        // Cases that only page write no file, so only the label and page are checked.
        if (c.pdf.isEmpty())
            continue;
        // Page 1 of the file must carry the final total, and the last page the last row, 20 000.
        EXPECT_TRUE(pdfText(c.pdf, 1).contains(QStringLiteral("Strana 1 z %1").arg(kPages)));
        const QString last = pdfText(c.pdf, kPages);
        EXPECT_TRUE(last.contains(QStringLiteral("Položka %1").arg(kPages * 10)));
        EXPECT_TRUE(last.contains(QStringLiteral("Strana %1 z %1").arg(kPages)));
    }
}

TEST_F(LongReport, FindingLaysOutOnlyUpToTheMatchUnlessThereIsNone) {
    ReportPreview preview(engine);
    // With the slicing timer stopped, only the find itself can lay out pages.
    preview.findChild<QTimer*>(QStringLiteral("layoutTimer"))->stop();
    preview.show();
    preview.showFindBar();
    auto* field = preview.findChild<QLineEdit*>(QStringLiteral("findField"));
    field->setText(QStringLiteral("Položka 12345"));
    preview.findNext();
    EXPECT_EQ(preview.currentPage(), 1235);
    // The match is on page 1235, so layout stops there and is still unfinished.
    EXPECT_TRUE(preview.isPreparing());
    EXPECT_EQ(markedText(preview, engine), QStringLiteral("Položka 12345"));

    field->setText(QStringLiteral("Položka 0"));
    preview.findNext();
    EXPECT_EQ(preview.findStatus(), QStringLiteral("Text nenalezen."));
    // Proving there is no match needs every page, so the layout completes, and the label is final
    // while the page stays where it was.
    EXPECT_FALSE(preview.isPreparing());
    EXPECT_EQ(preview.pageText(), QStringLiteral("Strana 1235 / %1").arg(kPages));

    // A page count searched while it still showed as "…" is found once known.
    ASSERT_TRUE(engine.startPreparing());
    ReportPreview again(engine);
    again.show();
    again.showFindBar();
    auto* againField = again.findChild<QLineEdit*>(QStringLiteral("findField"));
    // Page 1's footer reads "Strana 1 z 2000" only with the final count, so this text matches only
    // once the total is known.
    againField->setText(QStringLiteral("1 z %1").arg(kPages));
    again.findNext();
    EXPECT_EQ(again.currentPage(), 1);
    EXPECT_EQ(markedText(again, engine), QStringLiteral("Strana 1 z %1").arg(kPages));
}

TEST_F(LongReport, ThumbnailsGrowWithTheLayoutAndOnlyThoseInSightAreDrawn) {
    ReportPreview preview(engine);
    auto* strip = preview.findChild<QListView*>(QStringLiteral("thumbnails"));
    ASSERT_NE(strip, nullptr);
    // Before showing, only page 1 is laid out, so the strip has one row.
    EXPECT_EQ(strip->model()->rowCount(), 1);
    preview.show();
    preview.setPage(300);
    // Going to page 300 lays out pages up to it, and the strip grows to 300 rows with row 299
    // current.
    EXPECT_EQ(strip->model()->rowCount(), 300);
    EXPECT_EQ(strip->currentIndex().row(), 299);

    QElapsedTimer guard; // only against a hang
    guard.start();
    while (preview.isPreparing() && guard.elapsed() < 120000)
        QApplication::processEvents();
    // A few more rounds let the strip add its last rows and paint after the layout ends.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(strip->model()->rowCount(), kPages);
    // The strip shows the page the preview shows, and drew only the few in sight.
    EXPECT_TRUE(strip->viewport()->rect().intersects(strip->visualRect(strip->currentIndex())));
    EXPECT_GT(preview.thumbnailsDrawn(), 0);
    // Out of 2 000 thumbnails, fewer than 50 may have been drawn.
    EXPECT_LT(preview.thumbnailsDrawn(), 50);
}

TEST_F(LongReport, ClosingThePreviewStopsTheLayoutAndTheRowsAreNotReadAgain) {
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<ReportPreview>&)>>>
        closings{
            {"close button",
             [](auto& p) { p->template findChild<QPushButton*>(QStringLiteral("closeButton"))->click(); }},
            {"window closed", [](auto& p) { p->close(); }},
            {"preview destroyed", [](auto& p) { p.reset(); }},
        };
    for (const auto& [name, closing] : closings) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine.startPreparing());
        auto preview = std::make_unique<ReportPreview>(engine);
        preview->show();
        closing(preview);
        // Each way of closing must stop the engine's layout at once.
        EXPECT_FALSE(engine.isPreparing());
        const int row = rows.currentRow();
        // The row cursor stopped before the last row, so the layout really was cut short.
        EXPECT_LT(row, rows.rowCount() - 1);
        // Twenty rounds of events would move the cursor if any layout step were still scheduled.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_EQ(rows.currentRow(), row);
    }
}

// "Export CSV" and "Export do Excelu" over a preview still laying out: the file
// name comes through the chooser the dialog would fill, the layout finishes
// first and every data row lands in the file, titled by the field's name as no
// header stands above it.
TEST_F(LongReport, SpreadsheetExportsWriteEveryDataRowToTheChosenFile) {
    ReportPreview preview(engine);
    ASSERT_TRUE(preview.isPreparing());
    QStringList asked;
    QString answer;
    // The chooser stands in for the file dialog. It records "caption|suggested" for each call,
    // ignores the third argument and returns whatever answer currently holds.
    preview.setFileChooser([&](const QString& caption, const QString& suggested, const QString&) {
        asked << caption + QLatin1Char('|') + suggested;
        return answer;
    });
    auto click = [&](const char* name) {
        auto* button = preview.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };

    answer = dir.filePath(QStringLiteral("seznam.csv"));
    // The export finishes the layout first, so all 2 000 pages exist afterwards.
    click("csvButton");
    EXPECT_FALSE(preview.isPreparing());
    EXPECT_EQ(preview.pageCount(), kPages);
    QFile csv(answer);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The first three bytes of the file are skipped before decoding, so the header compares as
    // plain "NAZEV".
    const QStringList lines = QString::fromUtf8(csv.readAll().mid(3)).split(QStringLiteral("\r\n"));
    // A header, 20 000 rows, and an empty string after the final CRLF: lines[0] is the header,
    // lines[20000] the last row, and lines[20001] is empty.
    ASSERT_EQ(lines.size(), kPages * 10 + 2);
    EXPECT_EQ(lines[0], QStringLiteral("NAZEV"));
    EXPECT_EQ(lines[1], QStringLiteral("Položka 1"));
    EXPECT_EQ(lines[kPages * 10], QStringLiteral("Položka %1").arg(kPages * 10));

    answer = dir.filePath(QStringLiteral("seznam.xlsx"));
    click("xlsxButton");
    QProcess unzip;
    // python3 reads both parts out of the zip and writes them one after the other to standard
    // output, so python3 must be on the path.
    unzip.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                "sys.stdout.buffer.write(z.read('xl/worksheets/sheet1.xml') + "
                                "z.read('xl/sharedStrings.xml'))"),
                 answer});
    // At most a minute is allowed for the extraction.
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    // One header row plus 20 000 data rows.
    EXPECT_EQ(xml.count(QStringLiteral("<row ")), kPages * 10 + 1);
    // The last row's column-A cell is stored as a shared string.
    EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"A%1\" t=\"s\"").arg(kPages * 10 + 1)));
    // The last row's text appears among the shared strings.
    EXPECT_TRUE(xml.contains(QStringLiteral("<t>Položka %1</t>").arg(kPages * 10)));

    // No file chosen, nothing written; a file that cannot be written is named.
    answer.clear();
    click("csvButton");
    // An unwritable path produces exactly one error, naming the file.
    answer = QStringLiteral("/nonexistent/dir/x.xlsx");
    click("xlsxButton");
    // The chooser was asked on every click, each time with the export's caption and its file
    // extension as the suggestion.
    EXPECT_EQ(
        asked,
        (QStringList{QStringLiteral("Export CSV|.csv"), QStringLiteral("Export do Excelu|.xlsx"),
                     QStringLiteral("Export CSV|.csv"), QStringLiteral("Export do Excelu|.xlsx")}));
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(messages.errors[0], QStringLiteral("Soubor „/nonexistent/dir/x.xlsx“ nelze zapsat."));
}

} // namespace
} // namespace kelvo::test
