#pragma once

#include "reports/datasource.h"
#include "reports/pagemodel.h"
#include "reports/reporttemplate.h"
#include "reports/textmeasurer.h"

#include <memory>
#include <QDate>
#include <QStringList>

namespace kelvo {

// A place where a layout can be taken up again, so that a page let go is laid
// out anew from near it instead of from the first row: the walk's state
// between two rows (the page under way with what it holds so far, the group
// keys, the sums and counts, the line number, ...) and the data source's
// position there. It holds one page at most, a few kilobytes, so that a long
// report can keep one every hundred pages.
class RestartPoint {
  public:
    // The page (0-based) under way at the point: taking it up lays out this
    // page and those after it.
    int page() const;

  private:
    friend class ReportLayout;
    struct Walk;
    std::shared_ptr<const Walk> walk_;
};

// Everything a layout run reads besides the template.
struct LayoutInput {
    ReportDataSource* source = nullptr;                 // may be null: the report then has no rows
    std::vector<std::pair<QString, QString>> variables; // name, expression; these win
    QDate printDate;
    TextMeasurer* measurer = nullptr; // required when a text item wraps
};

// Turns a template and the rows of a data source into pages. It works a row at a
// time, so a caller can stop as soon as the first pages are ready and go on later.
// Rules: the report title opens the first page; page header and footer are on
// every page; a band that does not fit goes to the next page; a group header that
// keeps with its data goes there together with its first row; a band taller than
// an empty page is placed anyway (cut off) rather than pushing pages forever.
// A band whose condition is false is skipped and takes no space, except the page
// footer, whose place stays kept as its condition is known only at the page's
// end; the rows of a hidden data band still count in SUM and COUNT. An item whose
// condition is false is not printed, and a hidden wrapped text does not grow
// its band.
class ReportLayout {
  public:
    ReportLayout(const ReportTemplate& report, LayoutInput input);
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    // Compiles the expressions against the data source and moves it to its first
    // row. False when an expression names an unknown field or variable.
    bool start();
    // Instead of start(): compiles the same way and goes on from `point`, which
    // a layout of the same template, variables and rows kept. The pages from
    // the point's page on come out exactly as that layout laid them out.
    bool resume(const RestartPoint& point);
    QString errorText() const;
    int errorLine() const; // the template line at fault, 0 when none
    // Problems that did not stop the layout (a picture that cannot be read, a barcode printed as text), each
    // once, in the order met.
    const QStringList& warnings() const;

    // Lays out until at least `pages` pages are complete or the report has ended.
    // Returns false once the report has ended.
    bool advance(int pages);
    void finish() { advance(INT_MAX); }
    bool finished() const;

    // The pages laid out so far: the complete ones not taken yet, then the one
    // being filled unless finished(); the paper and styles from start() on.
    const PageModel& model() const;
    // Pages complete so far, those taken included (all of them after finish()).
    int completedPages() const;
    PageModel takeModel();
    // Moves the complete pages out of model(), so that a caller can show them
    // while the layout goes on; the page numbers go on counting.
    std::vector<Page> takeCompletedPages();

    // Keeps a restart point every `pages` pages (the first before the first
    // row), for a data source that can seek; 0, the default, keeps none.
    void setRestartInterval(int pages);
    // The points kept since the last call, in the order of their pages.
    std::vector<RestartPoint> takeRestartPoints();

  private:
    struct State;
    bool prepareWalk();
    void keepRestartPoint();
    std::unique_ptr<State> d_;
};

} // namespace kelvo
