#include "reports/reportengine.h"

#include "reports/pagepainter.h"
#include "reports/reportlayout.h"
#include "reports/templatexml.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>

namespace kelvo {

ReportEngine::ReportEngine(const Clock& clock, MessageService* messages)
    : clock_(clock), messages_(messages) {}

ReportEngine::~ReportEngine() = default;

void ReportEngine::bindDataSet(ReportDataSource* source) {
    if (source != source_) {
        stopPreparing();
        dropRevisits();
    }
    source_ = source;
}

void ReportEngine::setTextMeasurer(std::unique_ptr<TextMeasurer> measurer) {
    stopPreparing();
    dropRevisits();
    measurer_ = std::move(measurer);
}

void ReportEngine::discard() {
    layout_.reset();
    errorLine_ = 0;
    template_ = ReportTemplate();
    sourceText_.clear();
    loadError_.clear();
    loadErrorLine_ = 0;
    variables_.clear();
    clearPages();
    error_.clear();
}

bool ReportEngine::loadFromFile(const QString& bareOrFullName) {
    discard();
    fileName_ = QFileInfo(bareOrFullName).absoluteFilePath();
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    sourceText_ = QString::fromUtf8(file.readAll());
    loadFromText(sourceText_);
    return true;
}

bool ReportEngine::loadFromText(const QString& xml) {
    layout_.reset();
    sourceText_ = xml;
    clearPages();
    auto result = readTemplate(xml);
    if (auto* error = std::get_if<TemplateError>(&result)) {
        template_ = ReportTemplate();
        loadError_ = error->text();
        loadErrorLine_ = error->line;
        return false;
    }
    template_ = std::move(std::get<ReportTemplate>(result));
    loadError_.clear();
    loadErrorLine_ = 0;
    return true;
}

void ReportEngine::setTemplate(ReportTemplate report) {
    layout_.reset();
    revisit_.reset(); // both walk the template about to be replaced
    template_ = std::move(report);
    sourceText_.clear();
    loadError_.clear();
    loadErrorLine_ = 0;
    clearPages();
}

QString ReportEngine::templateText() const {
    return sourceText_.isEmpty() ? writeTemplate(template_) : sourceText_;
}

bool ReportEngine::saveToFile(const QString& path) {
    const QString target = path.isEmpty() ? fileName_ : path;
    QSaveFile file(target);
    if (target.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(templateText().toUtf8()) < 0 || !file.commit()) {
        fail(QStringLiteral("Šablonu nelze uložit do souboru „%1“.").arg(target));
        return false;
    }
    return true;
}

void ReportEngine::setVariable(const QString& name, const QString& expression) {
    for (auto& [existing, value] : variables_) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            value = expression;
            return;
        }
    }
    variables_.emplace_back(name, expression);
}

std::vector<std::pair<QString, QString>> ReportEngine::variables() const {
    std::vector<std::pair<QString, QString>> all = template_.variables;
    for (const auto& [name, value] : variables_) {
        auto same = std::find_if(all.begin(), all.end(), [&](const auto& v) {
            return v.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same != all.end())
            same->second = value;
        else
            all.emplace_back(name, value);
    }
    return all;
}

void ReportEngine::fail(const QString& text) {
    error_ = text;
    if (messages_)
        messages_->showError(text);
}

bool ReportEngine::prepare() {
    if (!startPreparing())
        return false;
    finishPreparing();
    return true;
}

void ReportEngine::dropRevisits() {
    revisit_.reset();
    points_.clear();
}

void ReportEngine::clearPages() {
    dropRevisits();
    pages_ = PageModel();
    held_.clear();
    focus_ = 0;
}

bool ReportEngine::startPreparing() {
    layout_.reset();
    clearPages();
    laidOut_ = 0;
    rowsLost_ = false;
    error_.clear();
    errorLine_ = 0;
    warnings_.clear();
    if (!loadError_.isEmpty()) {
        errorLine_ = loadErrorLine_;
        fail(loadError_);
        return false;
    }
    if (!measurer_)
        measurer_ = std::make_unique<FontTextMeasurer>();
    layout_ = std::make_unique<ReportLayout>(
        template_, LayoutInput{source_, variables_, clock_.today(), measurer_.get()});
    layout_->setRestartInterval(interval_);
    if (!layout_->start()) {
        errorLine_ = layout_->errorLine();
        const QString error = layout_->errorText();
        layout_.reset();
        fail(error);
        return false;
    }
    const PageModel& laidOut = layout_->model();
    pages_.pageWidth = laidOut.pageWidth;
    pages_.pageHeight = laidOut.pageHeight;
    pages_.landscape = laidOut.landscape;
    pages_.styles = laidOut.styles;
    pages_.colors = laidOut.colors;
    pages_.complete = false;
    prepareUpTo(1);
    return error_.isEmpty();
}

void ReportEngine::takeLaidOutPages() {
    // Rows that stopped coming would end the report early, and the pages
    // would pass for the whole of it.
    if (source_ && !source_->error().isEmpty()) {
        layout_.reset();
        clearPages();
        rowsLost_ = true;
        fail(QStringLiteral("Sestavu nelze dokončit, data se nepodařilo načíst celá.\n\n") +
             source_->error());
        return;
    }
    std::vector<Page> done = layout_->takeCompletedPages();
    // A layout run again from the start refills the slots of pages let go.
    int index = layout_->completedPages() - int(done.size());
    for (Page& page : done) {
        if (index < pageCount())
            pages_.pages[size_t(index)] = std::move(page);
        else
            pages_.pages.push_back(std::move(page));
        held_.insert(index++);
    }
    laidOut_ += int(done.size());
    for (RestartPoint& point : layout_->takeRestartPoints()) {
        // In page order, each page once.
        if (points_.empty() || point.page() > points_.back().page())
            points_.push_back(std::move(point));
    }
    // Pictures are read as the rows reach them; the copies share their pixels.
    // A layout run again meets them in the same order, so the table only grows.
    if (pages_.images.size() < layout_->model().images.size())
        pages_.images = layout_->model().images;
    // Told once per run, when first met: a preview laying out in slices does
    // not repeat it, nor does a layout run again.
    const QStringList fresh = layout_->warnings().mid(warnings_.size());
    warnings_ += fresh;
    if (layout_->finished()) {
        layout_.reset();
        pages_.complete = true;
    }
    letGoOutsideWindow();
    // Said last: a box's own event loop may lay out further pages meanwhile.
    for (const QString& text : fresh) {
        if (messages_)
            messages_->show(Message{MessageIcon::Warning, {QStringLiteral("OK")}, text});
    }
}

void ReportEngine::advanceTo(int pages) {
    // With a window the pages are taken a few at a time, so that a jump far
    // ahead never holds the pages passed on the way.
    const int step = window_ > 0 ? std::max(2 * window_ + 1, 8) : INT_MAX;
    while (layout_ && layout_->completedPages() < pages) {
        const int done = layout_->completedPages();
        layout_->advance(step >= pages - done ? pages : done + step);
        takeLaidOutPages();
    }
}

void ReportEngine::prepareUpTo(int pages) {
    if (!layout_)
        return;
    advanceTo(pages);
    if (layout_ && layout_->finished())
        takeLaidOutPages();
}

bool ReportEngine::continuePreparing(std::chrono::milliseconds budget) {
    if (!layout_)
        return false;
    QElapsedTimer timer;
    timer.start();
    do {
        layout_->advance(layout_->completedPages() + 1);
        if (window_ > 0)
            takeLaidOutPages();
    } while (layout_ && !layout_->finished() && timer.elapsed() < budget.count());
    if (layout_)
        takeLaidOutPages();
    return isPreparing();
}

void ReportEngine::restartLayout() {
    layout_ = std::make_unique<ReportLayout>(
        template_, LayoutInput{source_, variables_, clock_.today(), measurer_.get()});
    // It started once on the same template and rows; should the rows have
    // changed under it, the pages let go stay empty rather than wrong.
    if (!layout_->start())
        layout_.reset();
}

void ReportEngine::revisit(int index) {
    // The nearest point at or before the page; the first stands before the first row.
    const auto after =
        std::upper_bound(points_.begin(), points_.end(), index,
                         [](int page, const RestartPoint& point) { return page < point.page(); });
    const RestartPoint& point = *std::prev(after);
    if (!revisit_ || revisit_->finished() || revisit_->completedPages() > index ||
        revisit_->completedPages() < point.page()) {
        revisit_ = std::make_unique<ReportLayout>(
            template_, LayoutInput{source_, variables_, clock_.today(), measurer_.get()});
        // Should the rows have changed under it, the pages stay empty rather than wrong.
        if (!revisit_->resume(point)) {
            revisit_.reset();
            return;
        }
    }
    const int step = std::max(2 * window_ + 1, 8);
    while (revisit_ && revisit_->completedPages() <= index) {
        revisit_->advance(std::min(index + 1, revisit_->completedPages() + step));
        takeRevisitedPages();
    }
}

void ReportEngine::takeRevisitedPages() {
    std::vector<Page> done = revisit_->takeCompletedPages();
    int index = revisit_->completedPages() - int(done.size());
    for (Page& page : done) {
        // Past the pages known the layout under way lays them out itself.
        if (index < pageCount() && !isPageHeld(index)) {
            pages_.pages[size_t(index)] = std::move(page);
            held_.insert(index);
        }
        ++index;
    }
    laidOut_ += int(done.size());
    if (pages_.images.size() < revisit_->model().images.size())
        pages_.images = revisit_->model().images;
    // Its warnings were said when these pages were first laid out.
    if (revisit_->finished())
        revisit_.reset();
    letGoOutsideWindow();
}

void ReportEngine::letGoOutsideWindow() {
    if (window_ <= 0)
        return;
    // A page asked for past those laid out: the last ones are kept, as they are
    // the ones shown should the report end before it.
    const int focus = std::min(focus_, pageCount() - 1);
    for (auto it = held_.begin(); it != held_.end();) {
        if (std::abs(*it - focus) > window_) {
            pages_.pages[size_t(*it)] = Page();
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

void ReportEngine::setPageWindow(int radius) {
    window_ = std::max(0, radius);
    letGoOutsideWindow();
}

bool ReportEngine::isPageHeld(int index) const {
    return held_.count(index) > 0;
}

bool ReportEngine::holdPage(int index) {
    if (index < 0)
        return false;
    focus_ = index;
    if (index < pageCount() && !isPageHeld(index)) {
        if (!points_.empty())
            revisit(index);
        else if (!layout_ || layout_->completedPages() > index)
            restartLayout(); // rows that cannot seek: again from the first row
    }
    advanceTo(index + 1);
    if (layout_ && layout_->finished())
        takeLaidOutPages();
    letGoOutsideWindow();
    return index < pageCount();
}

void ReportEngine::stopPreparing() {
    if (!layout_)
        return;
    layout_.reset();
    clearPages();
}

void ReportEngine::releasePages() {
    layout_.reset();
    revisit_.reset();
    clearPages();
}

void ReportEngine::paintPage(QPainter& painter, int index, double dpiX, double dpiY) const {
    PagePainter(pages_).paint(painter, index, dpiX, dpiY);
}

namespace {

QPageLayout pageLayoutOf(const PageModel& model) {
    const QSizeF upright(std::min(model.pageWidth, model.pageHeight),
                         std::max(model.pageWidth, model.pageHeight));
    const QPageSize size(upright, QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyOrientationMatch);
    const auto orientation =
        model.pageWidth > model.pageHeight ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

QPageLayout ReportEngine::pageLayout() const {
    return pageLayoutOf(pages_);
}

bool ReportEngine::exportPdf(const QString& path, int fromPage, int toPage) {
    finishPreparing();
    if (rowsLost_)
        return false; // already said
    // A blank file would pass for the report: without pages there is nothing to write.
    if (pageCount() == 0) {
        fail(
            QStringLiteral("Sestava nemá připravené stránky, soubor „%1“ nebyl zapsán.").arg(path));
        return false;
    }
    const int last = toPage <= 0 ? pageCount() : std::min(toPage, pageCount());
    const int first = std::max(1, fromPage);
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(pageLayoutOf(pages_));
    QPainter painter;
    if (!painter.begin(&writer)) {
        fail(QStringLiteral("Soubor „%1“ nelze zapsat.").arg(path));
        return false;
    }
    PagePainter pagePainter(pages_);
    for (int page = first; page <= last; ++page) {
        if (!isPageHeld(page - 1))
            holdPage(page - 1);
        if (page > first)
            writer.newPage();
        pagePainter.paint(painter, page - 1, writer.resolution(), writer.resolution());
    }
    painter.end();
    return true;
}

QStringList ReportEngine::renderPng(const QString& prefix, int dpi) {
    finishPreparing();
    QStringList written;
    if (rowsLost_)
        return written;
    PagePainter pagePainter(pages_);
    const double pxPerMm = dpi / 25.4;
    for (int i = 0; i < pageCount(); ++i) {
        if (!isPageHeld(i))
            holdPage(i);
        QImage image(qRound(pages_.pageWidth * pxPerMm), qRound(pages_.pageHeight * pxPerMm),
                     QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            pagePainter.paint(painter, i, dpi, dpi);
        }
        const QString name = prefix + QString::number(i + 1) + QStringLiteral(".png");
        if (!image.save(name, "PNG")) {
            fail(QStringLiteral("Soubor „%1“ nelze zapsat.").arg(name));
            return written;
        }
        written << name;
    }
    return written;
}

} // namespace kelvo
