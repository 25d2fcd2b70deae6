#pragma once

#include "core/clock.h"
#include "core/messageservice.h"
#include "reports/datasource.h"
#include "reports/pagemodel.h"
#include "reports/reportlayout.h"
#include "reports/reporttemplate.h"
#include "reports/textmeasurer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <set>
#include <utility>

namespace kelvo {

// The one report object through which every print runs.
//
//   ReportEngine engine(clock, &messages);
//   engine.bindDataSet(&rows);              // reached as frxDBDataset1 in templates
//   engine.loadFromFile("invent.fr3");       // bare name: the current directory
//   engine.setVariable("kdatu", "'01.10.2014'");
//   if (engine.prepare())                    // walks the rows from first to last
//       ... ReportPreview(engine).exec() or engine.exportPdf(path) ...
//
// The preview need not wait for the whole report: startPreparing() lays out the
// first page only and the preview lays out the rest in slices while it is shown.
//
// Errors (a malformed template, an unknown field, a file that cannot be written)
// go to the MessageService when one is given, and stay readable in errorText().
class ReportEngine {
  public:
    explicit ReportEngine(const Clock& clock, MessageService* messages = nullptr);
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // --- Data. The source stays the caller's; it must outlive the engine's use.
    // Binding another source drops an unfinished layout of the old one.
    void bindDataSet(ReportDataSource* source);
    ReportDataSource* dataSet() const { return source_; }

    // --- The template.
    // Discards the whole report (template, variables, prepared pages) and reads the
    // file; a bare name is looked for in the current directory. False when the
    // file cannot be read (missing or unreadable): the report is then empty, and
    // the caller decides what to tell. A malformed file counts as read: it leaves
    // an empty report whose prepare() fails with the template's error and line.
    bool loadFromFile(const QString& bareOrFullName);
    // Replaces the template by one read from text, keeping file name and
    // variables. False when the text is malformed (see loadError()).
    bool loadFromText(const QString& xml);
    // Writes the current template; the file name of the last load when empty.
    bool saveToFile(const QString& path = QString());

    QString fileName() const { return fileName_; } // absolute, even when missing
    // The template's text as read (kept even when malformed), or the current
    // template written out when it did not come from text.
    QString templateText() const;
    const ReportTemplate& reportTemplate() const { return template_; }
    void setTemplate(ReportTemplate report);
    QString loadError() const { return loadError_; }
    int loadErrorLine() const { return loadErrorLine_; }

    // --- Variables: a name (case ignored) and an expression, so "'01.10.2014'"
    // gives the text itself. Added when the template does not declare it.
    void setVariable(const QString& name, const QString& expression);
    // Template declarations first, then the ones set here (which win).
    std::vector<std::pair<QString, QString>> variables() const;

    // Text measuring for wrapped texts; the real fonts unless a test sets another.
    void setTextMeasurer(std::unique_ptr<TextMeasurer> measurer);

    // --- Preparing: clears the last run's pages and lays out the report over all
    // rows. False with errorText() (and a message) when it failed. Rows that
    // stop coming before their end (ReportDataSource::error()) fail it too, at
    // whatever point of the layout, and the pages laid out are dropped.
    bool prepare();
    QString errorText() const { return error_; }
    int errorLine() const { return errorLine_; } // the template line at fault, 0 when none
    // What the last run could not print but went on without (a picture file that
    // cannot be read, a barcode printed as text), each said once to the MessageService as a
    // warning.
    QStringList warnings() const { return warnings_; }

    // The designer lays out on every edit and shows errors itself: it swaps the
    // message service out meanwhile. Returns the previous one.
    MessageService* setMessageService(MessageService* messages) {
        return std::exchange(messages_, messages);
    }
    MessageService* messageService() const { return messages_; }
    // The print date's source ([DATE]).
    const Clock& clock() const { return clock_; }

    // --- Preparing a page at a time. startPreparing() is prepare() up to the end of
    // the first page, with the same errors; the rest follows in continuePreparing()
    // slices, up to a page with prepareUpTo() or at once with finishPreparing().
    // Meanwhile pageCount(), page(), pageModel() and paintPage() see the pages
    // complete so far, and the page count prints as "…" as it is not known yet.
    // Loading, binding another source, changing the measurer or preparing anew
    // drop an unfinished layout; so does stopPreparing().
    bool startPreparing();
    // True while the page count is not known yet.
    bool isPreparing() const { return layout_ != nullptr && !pages_.complete; }
    // Lays out for about `budget` (one page at least); true while more is to come.
    bool continuePreparing(std::chrono::milliseconds budget);
    // Lays out until `pages` pages are complete or the report has ended.
    void prepareUpTo(int pages);
    void finishPreparing() { prepareUpTo(INT_MAX); }
    // Drops an unfinished layout and its pages: an incomplete report must not
    // pass for the whole one, and the data source is not read again.
    void stopPreparing();
    // Lets the pages go, finished or not; the template, its variables and the
    // bound rows stay. A long report's pages would otherwise hold their memory
    // until the next print.
    void releasePages();

    // --- Holding only the pages shown. A long report laid out for a preview need
    // not keep every page: with a window set, only the pages within `radius` of
    // the one last asked for by holdPage() keep their content, the others are let
    // go (their slots stay, empty, so pageCount() and the page numbers hold).
    // A page let go is laid out again when asked for, from the nearest restart
    // point before it (kept every kRestartInterval pages while the layout runs)
    // when the data source can seek, else from the first row; the page count,
    // once known, stays known, and a layout still under way goes on from where
    // it was. 0 (the default) keeps every page.
    void setPageWindow(int radius);
    int pageWindow() const { return window_; }
    // Lays out as far as page `index` (0-based), again when it was let go, and
    // makes it the centre of the window. False when the report
    // has fewer pages (the count is then known).
    bool holdPage(int index);
    bool isPageHeld(int index) const;
    int heldPageCount() const { return int(held_.size()); }
    // Pages laid out since the last startPreparing(), those laid out again included.
    int pagesLaidOut() const { return laidOut_; }
    // Pages between two restart points: going back to a page let go lays out
    // at most this many pages before it. A new interval counts from the next
    // startPreparing() on.
    static constexpr int kRestartInterval = 100;
    void setRestartInterval(int pages) { interval_ = std::max(1, pages); }
    int restartPointCount() const { return int(points_.size()); }

    int pageCount() const { return pages_.pageCount(); }
    const Page& page(int index) const { return pages_.pages.at(size_t(index)); }
    const PageModel& pageModel() const { return pages_; }

    // --- Output of the prepared pages. Export and PNGs finish the layout first.
    // The paper of the prepared pages, without margins (the pages carry their own).
    QPageLayout pageLayout() const;
    void paintPage(QPainter& painter, int index, double dpiX, double dpiY) const;
    // Pages from `fromPage` to `toPage` (1-based, 0 = to the last) into a PDF file.
    bool exportPdf(const QString& path, int fromPage = 1, int toPage = 0);
    // One PNG per page named prefix + page number + ".png"; the files written.
    QStringList renderPng(const QString& prefix, int dpi = 150);

  private:
    void fail(const QString& text);
    void discard();
    void takeLaidOutPages();
    void clearPages();
    void advanceTo(int pages);
    void restartLayout();
    void revisit(int index);
    void takeRevisitedPages();
    void dropRevisits();
    void letGoOutsideWindow();

    const Clock& clock_;
    MessageService* messages_;
    ReportDataSource* source_ = nullptr;
    std::unique_ptr<TextMeasurer> measurer_;
    ReportTemplate template_;
    QString sourceText_;
    QString fileName_;
    QString loadError_;
    int loadErrorLine_ = 0;
    std::vector<std::pair<QString, QString>> variables_;
    PageModel pages_;
    QString error_;
    int errorLine_ = 0;
    QStringList warnings_;
    // The layout under way; it reads template_, measurer_ and the source, so it is
    // dropped before any of them changes (and destroyed first).
    std::unique_ptr<ReportLayout> layout_;
    // Pages let go are laid out again by a walk of their own from a restart
    // point, so that the layout under way keeps its place; both walks seek the
    // rows to where they were.
    std::unique_ptr<ReportLayout> revisit_;
    std::vector<RestartPoint> points_; // by page, the first before the first row
    int interval_ = kRestartInterval;
    // The page window (see setPageWindow) and the indexes of the pages with content.
    int window_ = 0;
    int focus_ = 0;
    std::set<int> held_;
    int laidOut_ = 0;
    // The rows stopped coming before their end (said once): the report is dropped.
    bool rowsLost_ = false;
};

} // namespace kelvo
