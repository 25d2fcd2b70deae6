/*
 * Shows a report that ReportEngine lays out, page by page, with page turning, zoom, find, a
 * thumbnail strip, printing and exports to PDF, Excel and CSV. While the engine is still
 * preparing, a zero-interval timer lays out one short slice per turn of the event loop, and any
 * step that needs pages beyond those known (going to a page, finding, printing, exporting) lays
 * them out at once under a wait cursor. The engine holds only a window of pages; the preview sets
 * its own window on opening and restores the earlier one on closing. After work that holds other
 * pages it holds the shown page again (holdShownPage). ThumbnailModel asks for pages through a
 * timer, and drawThumbnailsInSight holds and draws only the rows in sight.
 */
#include "reportui/reportpreview.h"

#include "reports/dataexport.h"
#include "reports/reportengine.h"
#include "reports/xlsxexport.h"
#include "reportui/pageview.h"

#include <cmath>
#include <iterator>
#include <map>
#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kelvo {

namespace {

// Zoom factors, 1.0 being the natural size: setZoomPercent clamps percents to 10..800 and
// applyZoom clamps the factor to 0.1..8.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
// The fixed percent entries of the zoom box, after the two fit entries: box index i (i >= 2)
// stands for kPercents[i - 2], so index 4 is 100 %, and index 7 is left for a zoom from the wheel.
const int kPercents[] = {50, 75, 100, 150, 200};
// Layout work per turn of the event loop while the window stays responsive.
constexpr std::chrono::milliseconds kLayoutSlice{25};

// Auto-default is off, so Enter, which the page and find fields use, does not also press a push
// button of the dialog.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// One row per page laid out so far. A thumbnail is drawn when the strip asks
// for it while its page is held; for a page let go the strip gets a blank
// page and `wanted` is called, so that the preview lays the page out again
// and draws it (draw()). Only the thumbnails in sight are kept (keepOnly()).
class ThumbnailModel : public QAbstractListModel {
  public:
    // The height follows the page's proportions: for a 210 × 297 page, 110 × 297 / 210 ≈ 155.6,
    // rounded to 156.
    static constexpr int kWidth = 110; // pixels

    // Starts with the pages laid out when the preview opens; update() adds rows as layout goes on,
    // and never removes any.
    ThumbnailModel(const ReportEngine& engine, std::function<void()> wanted, QObject* parent)
        : QAbstractListModel(parent), engine_(engine), wanted_(std::move(wanted)),
          rows_(engine.pageCount()) {}

    // A flat list: only the invisible root has rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }

    // The text is the 1-based page number. For the picture, a cached thumbnail comes first, then a
    // page the engine holds is painted (and cached) on the spot, and only a page let go gets the
    // blank and a request.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_)
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(index.row() + 1);
        if (role != Qt::DecorationRole)
            return {};
        const auto cached = drawn_.find(index.row());
        if (cached != drawn_.end())
            return cached->second;
        if (engine_.isPageHeld(index.row()))
            return paint(index.row());
        // wanted_ starts the preview's single-shot timer; many requests in one pass of the view
        // only restart it, so they lead to one drawThumbnailsInSight.
        wanted_();
        return blankPage();
    }

    bool isDrawn(int row) const { return drawn_.count(row) > 0; }
    int drawnCount() const { return int(drawn_.size()); }

    // Draws the thumbnail of a page the engine holds.
    void draw(int row) {
        paint(row);
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }

    // Forgets the thumbnails outside rows first..last.
    void keepOnly(int first, int last) {
        // Used with the rows in sight, so the cache stays as large as the visible part of the
        // strip.
        std::erase_if(drawn_,
                      [&](const auto& entry) { return entry.first < first || entry.first > last; });
    }

    // Takes in the pages laid out since; all are drawn again once the page
    // count, shown as "…" until then, is known.
    void update(bool complete) {
        // Rows only grow. When complete is true and anything has been drawn, the whole cache goes
        // and every row is announced changed, so each thumbnail is painted anew.
        const int pages = engine_.pageCount();
        if (pages > rows_) {
            beginInsertRows({}, rows_, pages - 1);
            rows_ = pages;
            endInsertRows();
        }
        if (complete && !drawn_.empty()) {
            drawn_.clear();
            emit dataChanged(index(0), index(rows_ - 1), {Qt::DecorationRole});
        }
    }

  private:
    // The same size as paint() gives, so nothing jumps when the real thumbnail replaces the blank.
    QPixmap blankPage() const {
        const auto& model = engine_.pageModel();
        QPixmap page(kWidth, qRound(kWidth * model.pageHeight / model.pageWidth));
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.setPen(Qt::gray);
        painter.drawRect(page.rect().adjusted(0, 0, -1, -1));
        return page;
    }

    // The resolution makes the page width fill kWidth: for a width of 210, dpi = 110 × 25.4 / 210
    // ≈ 13.3, and the height 297 × 13.3 / 25.4 ≈ 155.6 rounds to 156 pixels.
    QPixmap paint(int row) const {
        const auto& model = engine_.pageModel();
        const double dpi = kWidth * 25.4 / model.pageWidth;
        QPixmap thumbnail(kWidth, qRound(model.pageHeight * dpi / 25.4));
        thumbnail.fill(Qt::white);
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::Antialiasing);
        // The engine draws the page at this resolution in both directions; the grey frame is drawn
        // over it afterwards.
        engine_.paintPage(painter, row, dpi, dpi);
        painter.setPen(Qt::gray);
        painter.drawRect(thumbnail.rect().adjusted(0, 0, -1, -1));
        painter.end();
        drawn_[row] = thumbnail;
        return thumbnail;
    }

    const ReportEngine& engine_;
    std::function<void()> wanted_;
    int rows_;
    // Mutable so that the const data() can fill the cache; keyed by row, with thumbnails dropped
    // by keepOnly() and update().
    mutable std::map<int, QPixmap> drawn_;
};

ReportPreview::ReportPreview(ReportEngine& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setWindowTitle(QStringLiteral("Náhled sestavy"));
    setModal(true);
    resize(1000, 760);

    auto* first = button(QStringLiteral("První"), "firstButton", this);
    auto* previous = button(QStringLiteral("Předchozí"), "previousButton", this);
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    pageLabel_->setMinimumWidth(110);
    pageLabel_->setAlignment(Qt::AlignCenter);
    pageField_ = new QLineEdit(this);
    pageField_->setObjectName(QStringLiteral("pageField"));
    pageField_->setToolTip(QStringLiteral("Číslo strany, na kterou přejít (Enter)"));
    pageField_->setMaximumWidth(60);
    pageField_->setAlignment(Qt::AlignRight);
    auto* next = button(QStringLiteral("Další"), "nextButton", this);
    auto* last = button(QStringLiteral("Poslední"), "lastButton", this);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    zoomBox_->addItem(QStringLiteral("Na šířku stránky"));
    zoomBox_->addItem(QStringLiteral("Celá stránka"));
    // The order of entries here is what zoomChosen and setZoomMode take the indices from: fit
    // width 0, whole page 1, then the percents.
    for (int percent : kPercents)
        zoomBox_->addItem(QStringLiteral("%1 %").arg(percent));
    auto* print = button(QStringLiteral("Tisk"), "printButton", this);
    auto* pdf = button(QStringLiteral("Export do PDF"), "pdfButton", this);
    auto* xlsx = button(QStringLiteral("Export do Excelu"), "xlsxButton", this);
    auto* csv = button(QStringLiteral("Export CSV"), "csvButton", this);
    auto* close = button(QStringLiteral("Zavřít"), "closeButton", this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(first);
    bar->addWidget(previous);
    bar->addWidget(pageLabel_);
    bar->addWidget(new QLabel(QStringLiteral("Přejít na:"), this));
    bar->addWidget(pageField_);
    bar->addWidget(next);
    bar->addWidget(last);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Zvětšení:"), this));
    bar->addWidget(zoomBox_);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(xlsx);
    bar->addWidget(csv);
    bar->addWidget(close);

    findBar_ = new QWidget(this);
    findBar_->setObjectName(QStringLiteral("findBar"));
    findField_ = new QLineEdit(findBar_);
    findField_->setObjectName(QStringLiteral("findField"));
    auto* findNextButton = button(QStringLiteral("Další"), "findNextButton", findBar_);
    findStatus_ = new QLabel(findBar_);
    findStatus_->setObjectName(QStringLiteral("findStatus"));
    auto* findRow = new QHBoxLayout(findBar_);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(new QLabel(QStringLiteral("Hledat:"), findBar_));
    findRow->addWidget(findField_);
    findRow->addWidget(findNextButton);
    findRow->addWidget(findStatus_, 1);
    findBar_->hide();

    view_ = new PageView(engine_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageArea"));
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidget(view_);
    // The viewport is watched for its resizes (fitting) and both it and the page for Ctrl+wheel,
    // which a wheel over the page reaches first.
    scroll_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);

    thumbnailTimer_ = new QTimer(this);
    thumbnailTimer_->setSingleShot(true);
    // Interval 0: the thumbnails are drawn once the current events are handled, after the view has
    // settled its rows and scroll position.
    thumbnailTimer_->setInterval(0);
    connect(thumbnailTimer_, &QTimer::timeout, this, &ReportPreview::drawThumbnailsInSight);
    thumbnailModel_ = new ThumbnailModel(
        engine_, [this] { thumbnailTimer_->start(); }, this);
    thumbnails_ = new QListView(this);
    thumbnails_->setObjectName(QStringLiteral("thumbnails"));
    thumbnails_->setModel(thumbnailModel_);
    thumbnails_->setUniformItemSizes(true); // rows out of sight are not asked for
    thumbnails_->setIconSize(QSize(ThumbnailModel::kWidth, ThumbnailModel::kWidth * 3 / 2));
    // The strip is fixed to 40 pixels more than a thumbnail, so the page area takes any extra
    // width.
    thumbnails_->setFixedWidth(ThumbnailModel::kWidth + 40);
    thumbnails_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Thumbnails scrolled out of sight are forgotten.
    connect(thumbnails_->verticalScrollBar(), &QScrollBar::valueChanged, thumbnailTimer_,
            qOverload<>(&QTimer::start));

    auto* pages = new QHBoxLayout;
    pages->addWidget(thumbnails_);
    pages->addWidget(scroll_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(findBar_);
    layout->addLayout(pages, 1);

    connect(first, &QPushButton::clicked, this, &ReportPreview::firstPage);
    connect(previous, &QPushButton::clicked, this, &ReportPreview::previousPage);
    connect(next, &QPushButton::clicked, this, &ReportPreview::nextPage);
    connect(last, &QPushButton::clicked, this, &ReportPreview::lastPage);
    connect(zoomBox_, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    connect(print, &QPushButton::clicked, this, &ReportPreview::print);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::exportPdfWithDialog);
    connect(xlsx, &QPushButton::clicked, this, &ReportPreview::exportXlsxWithDialog);
    connect(csv, &QPushButton::clicked, this, &ReportPreview::exportCsvWithDialog);
    // Only the Excel and CSV exports ask through chooseFile_; the PDF export opens its file dialog
    // directly.
    chooseFile_ = [this](const QString& caption, const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, suggested, filter);
    };
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(pageField_, &QLineEdit::returnPressed, this, &ReportPreview::goToTypedPage);
    // A thumbnail clicked, or chosen with the arrow keys in the strip, goes to its page.
    connect(thumbnails_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // setPage itself sets the current index; the check stops that from calling setPage
                // again.
                if (index.isValid() && index.row() + 1 != page_)
                    setPage(index.row() + 1);
            });

    // The page area would scroll by PgUp / PgDn; in the preview they turn pages.
    // In the page field, Home and End still move the cursor (the field claims them).
    const auto shortcut = [this](QKeySequence keys, void (ReportPreview::*slot)()) {
        // Each shortcut is owned by the dialog, so it stays in force as long as the dialog exists.
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageUp), &ReportPreview::previousPage);
    shortcut(QKeySequence(Qt::Key_PageDown), &ReportPreview::nextPage);
    shortcut(QKeySequence(Qt::Key_Home), &ReportPreview::firstPage);
    shortcut(QKeySequence(Qt::Key_End), &ReportPreview::lastPage);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), &ReportPreview::print);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &ReportPreview::showFindBar);
    shortcut(QKeySequence(Qt::Key_F3), &ReportPreview::findNext);
    connect(findField_, &QLineEdit::returnPressed, this, &ReportPreview::findNext);
    connect(findNextButton, &QPushButton::clicked, this, &ReportPreview::findNext);
    connect(findField_, &QLineEdit::textEdited, findStatus_, &QLabel::clear);
    // Escape in the find bar closes the bar, not the preview.
    auto* hideFind = new QShortcut(QKeySequence(Qt::Key_Escape), findBar_);
    // Only while the focus is in the find bar; elsewhere Escape reaches the dialog as before.
    hideFind->setContext(Qt::WidgetWithChildrenShortcut);
    connect(hideFind, &QShortcut::activated, this, [this] {
        findBar_->hide();
        scroll_->setFocus();
    });

    // Repeating with interval 0: each timeout runs one slice of about kLayoutSlice and returns to
    // the event loop, until layoutProgressed stops it when the engine is done.
    layoutTimer_ = new QTimer(this);
    layoutTimer_->setObjectName(QStringLiteral("layoutTimer"));
    layoutTimer_->setInterval(0);
    connect(layoutTimer_, &QTimer::timeout, this, &ReportPreview::prepareSlice);
    // Remembers that the engine was preparing, so that layoutProgressed can tell the call on which
    // layout ended.
    preparing_ = engine_.isPreparing();
    if (preparing_)
        layoutTimer_->start();

    // The engine's window is the preview's while it is open and is given back in the destructor.
    previousWindow_ = engine_.pageWindow();
    engine_.setPageWindow(kPageWindow);
    // With no pages at all, setPage leaves page_ at 0 and shows no page.
    setPage(1);
    applyZoom();
}

ReportPreview::~ReportPreview() {
    // Layout is stopped first, so the engine is not left preparing for whoever uses it next.
    stopPreparing();
    // Pages let go would print blank: whoever uses the engine next lays out anew.
    if (engine_.heldPageCount() < engine_.pageCount())
        engine_.releasePages();
    // Set back last, after the pages have been released under the preview's window.
    engine_.setPageWindow(previousWindow_);
}

int ReportPreview::pageCount() const {
    return engine_.pageCount();
}

bool ReportPreview::isPreparing() const {
    return engine_.isPreparing();
}

// One timer tick: a slice of layout, then the label and the thumbnails catch up.
void ReportPreview::prepareSlice() {
    engine_.continuePreparing(kLayoutSlice);
    layoutProgressed();
}

// Does nothing once layout has ended or when enough pages are already known; otherwise lays out
// synchronously under a wait cursor. INT_MAX means to the end.
void ReportPreview::prepareUpTo(int pages) {
    if (!engine_.isPreparing() || pages <= engine_.pageCount())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    engine_.prepareUpTo(pages);
    QApplication::restoreOverrideCursor();
    layoutProgressed();
}

// The label reads, for instance, "Strana 3 / 12…" while pages are still being laid out and "Strana
// 3 / 40" once the count is final.
void ReportPreview::layoutProgressed() {
    const QString more = engine_.isPreparing() ? QStringLiteral("…") : QString();
    pageLabel_->setText(QStringLiteral("Strana %1 / %2%3").arg(page_).arg(pageCount()).arg(more));
    // The argument is true on exactly one call, the one on which layout has just ended.
    thumbnailModel_->update(preparing_ && !engine_.isPreparing());
    if (preparing_ && !engine_.isPreparing()) {
        // The shown page's page count was an ellipsis until now.
        layoutTimer_->stop();
        view_->update();
    }
    // Must follow the checks above, which compare the old state with the engine's.
    preparing_ = engine_.isPreparing();
}

void ReportPreview::stopPreparing() {
    // The timer stops first, so no slice runs on a stopped engine.
    layoutTimer_->stop();
    engine_.stopPreparing();
    preparing_ = false;
}

void ReportPreview::done(int result) {
    // The caller closes or refreshes the data set as soon as the preview returns.
    stopPreparing();
    QDialog::done(result);
}

QString ReportPreview::pageText() const {
    return pageLabel_->text();
}

int ReportPreview::thumbnailsDrawn() const {
    return thumbnailModel_->drawnCount();
}

QString ReportPreview::findStatus() const {
    return findStatus_->text();
}

double ReportPreview::zoom() const {
    return view_->zoom();
}

// Pages are 1-based here and 0-based in the engine and the view. The clamp keeps page_ within the
// known pages: with 12 pages, 50 gives 12 and -3 gives 1; with none, both bounds are 0, page_ is 0
// and the view gets -1.
void ReportPreview::setPage(int page) {
    if (engine_.isPreparing() && page > pageCount()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        engine_.holdPage(page - 1); // as far as that page, or to the end
        QApplication::restoreOverrideCursor();
    }
    page_ = std::clamp(page, std::min(1, pageCount()), pageCount());
    holdShownPage();
    layoutProgressed();
    pageField_->setText(QString::number(page_));
    if (page_ > 0) {
        thumbnails_->setCurrentIndex(thumbnailModel_->index(page_ - 1));
        thumbnails_->scrollTo(thumbnails_->currentIndex());
    }
    view_->setPage(page_ - 1);
    // A page just turned to is shown from its top.
    scroll_->verticalScrollBar()->setValue(0);
}

void ReportPreview::holdShownPage() {
    // page_ is 0 only when there are no pages.
    if (page_ > 0)
        engine_.holdPage(page_ - 1);
}

// Finds the rows in sight by hit-testing just inside the top and bottom of the strip; when the
// list ends above the bottom, the last row is taken. The cache is trimmed even while the strip is
// hidden.
void ReportPreview::drawThumbnailsInSight() {
    const int rows = thumbnailModel_->rowCount();
    if (rows == 0)
        return;
    const QRect area = thumbnails_->viewport()->rect();
    const QModelIndex top = thumbnails_->indexAt(QPoint(area.center().x(), area.top() + 1));
    const QModelIndex bottom = thumbnails_->indexAt(QPoint(area.center().x(), area.bottom() - 1));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : rows - 1;
    thumbnailModel_->keepOnly(first, last);
    if (!thumbnails_->isVisible())
        return;
    bool laidOut = false;
    for (int row = first; row <= last; ++row) {
        if (thumbnailModel_->isDrawn(row))
            continue;
        // Remembers whether any row had to be held anew, since that may have let go the shown
        // page.
        laidOut = laidOut || !engine_.isPageHeld(row);
        // Stops at the first page the engine cannot hold.
        if (!engine_.holdPage(row))
            break;
        thumbnailModel_->draw(row);
    }
    if (laidOut)
        holdShownPage();
}

// A field that is not a number falls back to the current page, and setPage writes that number back
// into the field.
void ReportPreview::goToTypedPage() {
    bool number = false;
    const int page = pageField_->text().trimmed().toInt(&number);
    setPage(number ? page : page_);
}

void ReportPreview::showFindBar() {
    findBar_->show();
    findField_->setFocus();
    findField_->selectAll();
}

// Searches pages fromPage..toPage - 1 one at a time, fromRun counting only on the first of them.
// The loop also ends at the first page the engine cannot hold, which is how INT_MAX ends at the
// last page.
TextMatch ReportPreview::findFrom(const QString& needle, int fromPage, int fromRun, int toPage) {
    for (int page = fromPage; page < toPage && engine_.holdPage(page); ++page) {
        const TextMatch found =
            findText(engine_.pageModel(), needle, page, page == fromPage ? fromRun : 0, page + 1);
        if (found.found())
            return found;
    }
    return {};
}

// An empty field only opens the find bar and puts the focus there.
void ReportPreview::findNext() {
    const QString needle = findField_->text();
    if (needle.isEmpty()) {
        showFindBar();
        return;
    }
    // On from the text found last while its page is shown, else from the shown page's top.
    const int fromPage = std::max(0, page_ - 1);
    // With page 4 shown (fromPage 3) and the last match at run 7 of that page, the search goes on
    // from run 8; any other case starts at the page's first run.
    const int fromRun = match_.found() && match_.page == fromPage ? match_.run + 1 : 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The pages are laid out (past those known, if need be) and searched one at a time.
    const bool countKnown = !engine_.isPreparing();
    TextMatch found = findFrom(needle, fromPage, fromRun, INT_MAX);
    // Once all are laid out, the pages searched while their page count
    // showed as "…" are searched again with it.
    if (!found.found() && !countKnown)
        found = findFrom(needle, fromPage, fromRun, INT_MAX);
    if (!found.found()) // round to the first page, up to where the search began
        found = findFrom(needle, 0, 0, fromPage + 1);
    QApplication::restoreOverrideCursor();
    match_ = found;
    if (!found.found()) {
        findStatus_->setText(QStringLiteral("Text nenalezen."));
        // A failed search clears the mark; it held other pages, so the shown page is held again
        // and the label refreshed.
        view_->setMark(-1, {});
        holdShownPage();
        layoutProgressed();
        return;
    }
    findStatus_->clear();
    // The run's box in the page's own units is handed to the view, which scales it with the zoom.
    const TextRun& run = engine_.page(found.page).texts[size_t(found.run)];
    view_->setMark(found.page, QRectF(run.x, run.y, run.width, run.height));
    // The page is turned first; markedRect then gives the mark in the view's pixels, and the
    // scroll area brings it into sight with 20 pixels around it.
    setPage(found.page + 1);
    const QRect mark = view_->markedRect();
    scroll_->ensureVisible(mark.center().x(), mark.center().y(), mark.width() / 2 + 20,
                           mark.height() / 2 + 20);
}

void ReportPreview::setZoomMode(ZoomMode mode) {
    zoomMode_ = mode;
    // A percent mode keeps whatever entry setZoomPercent chose.
    if (mode != ZoomMode::Percent)
        zoomBox_->setCurrentIndex(mode == ZoomMode::FitWidth ? 0 : 1);
    applyZoom();
}

// From 100 %, one wheel step up gives 110; "110 %" is not in the box, so it is appended at index
// 7, and the next step, 121, replaces that entry's text. A value such as 150 finds its fixed entry
// at index 5.
void ReportPreview::setZoomPercent(double percent) {
    percent_ = std::clamp(percent, kMinZoom * 100, kMaxZoom * 100);
    zoomMode_ = ZoomMode::Percent;
    // A zoom from Ctrl+wheel gets an entry of its own after the fixed ones.
    const QString text = QStringLiteral("%1 %").arg(qRound(percent_));
    const int fixed = 2 + int(std::size(kPercents));
    int index = zoomBox_->findText(text);
    if (index < 0) {
        if (zoomBox_->count() == fixed)
            zoomBox_->addItem(text);
        else
            zoomBox_->setItemText(fixed, text);
        index = fixed;
    }
    zoomBox_->setCurrentIndex(index);
    applyZoom();
}

void ReportPreview::zoomBy(double factor) {
    // Starts from the zoom in force, so from a fit mode it goes on from the fitted factor.
    setZoomPercent(zoom() * 100 * factor);
}

void ReportPreview::zoomChosen(int index) {
    // Index 7, the wheel's entry, already matches the zoom in force.
    if (index >= 2 + int(std::size(kPercents)))
        return; // the wheel's own zoom, already in force
    if (index == 0)
        setZoomMode(ZoomMode::FitWidth);
    else if (index == 1)
        setZoomMode(ZoomMode::FitPage);
    else
        setZoomPercent(kPercents[index - 2]);
}

// room is the page area less 24 pixels each way. Fit width with a room 800 wide and a page 794
// wide gives about 1.008; fit page takes the smaller of the width and height ratios. percent_
// counts only in percent mode.
void ReportPreview::applyZoom() {
    const QSizeF natural = view_->naturalSize();
    const QSize room = scroll_->viewport()->size() - QSize(24, 24);
    double zoom = percent_ / 100;
    if (zoomMode_ == ZoomMode::FitWidth)
        zoom = room.width() / natural.width();
    else if (zoomMode_ == ZoomMode::FitPage)
        zoom = std::min(room.width() / natural.width(), room.height() / natural.height());
    view_->setZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // Fitting follows the page area, which the layout sizes after the window.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize &&
        zoomMode_ != ZoomMode::Percent)
        applyZoom();
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // One notch is 120; two notches up give 1.1² = 1.21. Less than a notch gives 0 steps,
            // yet the event is still taken, so the page area never scrolls with Ctrl held.
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0)
                zoomBy(std::pow(1.1, steps));
            // Returning true keeps the scroll area from scrolling as well as zooming.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Pages are 1-based; a fromPage below 1 starts at 1 and a toPage of 0 or less runs to the last
// page, so (3, 5) with 4 pages prints 3 and 4. Each page is held before it is painted at the
// printer's resolution, and a new sheet is started before every page but the first.
bool ReportPreview::printTo(QPrinter& printer, int fromPage, int toPage) {
    prepareUpTo(INT_MAX); // the page count printed must be the final one
    const int first = std::max(1, fromPage);
    const int last = toPage <= 0 ? pageCount() : std::min(toPage, pageCount());
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = first; page <= last; ++page) {
        engine_.holdPage(page - 1);
        if (page > first)
            printer.newPage();
        engine_.paintPage(painter, page - 1, printer.resolution(), printer.resolution());
    }
    holdShownPage();
    // False when the painter could not start on the printer or could not finish.
    return painter.end();
}

void ReportPreview::print() {
    // Laying out all pages first lets the dialog's bounds be the final page count.
    prepareUpTo(INT_MAX); // the dialog offers the range of all pages
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(engine_.pageLayout());
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Tisk"));
    dialog.setMinMax(1, std::max(1, pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A page range prints as chosen, the current page prints page_, any other choice the whole
    // report.
    if (printer.printRange() == QPrinter::PageRange)
        printTo(printer, printer.fromPage(), printer.toPage());
    else if (printer.printRange() == QPrinter::CurrentPage)
        printTo(printer, page_, page_);
    else
        printTo(printer);
}

void ReportPreview::exportPdfWithDialog() {
    // The template file's name with its last suffix replaced, "faktura.xml" giving "faktura.pdf".
    const QString suggested =
        QFileInfo(engine_.fileName()).completeBaseName() + QStringLiteral(".pdf");
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export do PDF"), suggested, QStringLiteral("Dokumenty PDF (*.pdf)"));
    if (!path.isEmpty())
        exportPdf(path);
}

bool ReportPreview::exportPdf(const QString& path) {
    prepareUpTo(INT_MAX);
    const bool written = engine_.exportPdf(path); // walks the pages through the window
    // The export went through every page, so the shown page is held again.
    holdShownPage();
    return written;
}

QString ReportPreview::suggestedName(const QString& suffix) const {
    return QFileInfo(engine_.fileName()).completeBaseName() + suffix;
}

void ReportPreview::exportXlsxWithDialog() {
    const QString path =
        chooseFile_(QStringLiteral("Export do Excelu"), suggestedName(QStringLiteral(".xlsx")),
                    QStringLiteral("Sešity Excelu (*.xlsx)"));
    if (!path.isEmpty())
        exportXlsx(path);
}

void ReportPreview::exportCsvWithDialog() {
    const QString path =
        chooseFile_(QStringLiteral("Export CSV"), suggestedName(QStringLiteral(".csv")),
                    QStringLiteral("Soubory CSV (*.csv)"));
    if (!path.isEmpty())
        exportCsv(path);
}

bool ReportPreview::exportXlsx(const QString& path) {
    return exportTable(path, true);
}

bool ReportPreview::exportCsv(const QString& path) {
    return exportTable(path, false);
}

// On failure, the error of whichever step failed, building the table or writing the file, is shown
// through the engine's message service when it has one; false is returned either way.
bool ReportPreview::exportTable(const QString& path, bool xlsx) {
    // The table walks the rows from the first: the layout must be done with them.
    prepareUpTo(INT_MAX);
    ReportTable table;
    QString error;
    if (buildReportTable(engine_, table, &error) &&
        (xlsx ? writeXlsx(table, path, &error) : writeCsv(table, path, &error)))
        return true;
    if (MessageService* messages = engine_.messageService())
        messages->showError(error);
    return false;
}

} // namespace kelvo
