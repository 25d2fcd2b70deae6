#pragma once

#include "reports/pagemodel.h"

#include <climits>
#include <functional>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPrinter;
class QPushButton;
class QScrollArea;
class QTimer;

namespace kelvo {

class PageView;
class ThumbnailModel;
class ReportEngine;

// The modal preview of a prepared report: page navigation ("Strana n / N"),
// zoom (fit width, whole page, percentages, Ctrl+wheel), printing with a page
// range, export to PDF and of the data rows to XLSX or CSV. Pages are painted
// on demand. For the keyboard:
// PgUp / PgDn / Home / End move between pages, a page number typed into the
// page field and Enter goes there, Ctrl+P prints. Ctrl+F opens a find bar:
// Enter or F3 shows the page with the next text holding what is typed (from
// the shown page on, round to the first page), marked on the page. A strip of
// page thumbnails beside the page goes to the page clicked; it grows with the
// layout and draws only the thumbnails scrolled into sight, keeping no others.
//
//   ReportPreview preview(engine, parent);   // engine.prepare() or startPreparing() was true
//   preview.exec();
//
// Over an engine that is still preparing, the preview lays out the rest in short
// slices from the event loop, so the first page shows at once and the window
// answers meanwhile; the label reads "Strana 1 / 12…" until the count is known.
// Going past the pages known, printing and export finish the layout first.
// Closing the preview (or destroying it) stops an unfinished layout, so the data
// source is not read once the preview is gone.
//
// However long the report, the preview holds only the pages near the one
// shown (a page window on the engine, kPageWindow pages either side): the
// layout in slices lets the pages go as it passes them, and a page let go is
// laid out again when it is shown, drawn as a thumbnail, searched, printed or
// exported, from the engine's nearest restart point before it.
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    enum class ZoomMode { FitWidth, FitPage, Percent };
    static constexpr int kPageWindow = 2;

    explicit ReportPreview(ReportEngine& engine, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int currentPage() const { return page_; } // 1-based, 0 when there are no pages
    int pageCount() const;                    // the pages known so far
    bool isPreparing() const;                 // more pages are being laid out
    QString pageText() const; // "Strana n / N" as shown
    int thumbnailsDrawn() const; // those drawn and kept, as the strip asked for them
    QString findStatus() const; // the find bar's note, as "Text nenalezen."
    double zoom() const;
    ZoomMode zoomMode() const { return zoomMode_; }

    // Prints pages fromPage..toPage (1-based, 0 = to the last) on a set-up printer.
    bool printTo(QPrinter& printer, int fromPage = 1, int toPage = 0);

  public slots:
    void setPage(int page); // clamped to the pages there are
    void firstPage() { setPage(1); }
    void previousPage() { setPage(page_ - 1); }
    void nextPage() { setPage(page_ + 1); }
    void lastPage() { setPage(INT_MAX); }
    // Goes to the page typed into the page field; text that is no number is dropped.
    void goToTypedPage();
    // Opens the find bar with the cursor in its field.
    void showFindBar();
    // Shows the next text holding the find bar's text, or says there is none.
    void findNext();
    void setZoomMode(ZoomMode mode);
    void setZoomPercent(double percent);
    void zoomBy(double factor);
    // Asks for a page range with the print dialog and prints.
    void print();
    // Asks for a file name and exports; exportPdf(path) skips the dialog.
    void exportPdfWithDialog();
    bool exportPdf(const QString& path);
    // The report's data rows for a spreadsheet (one row per data row, the data
    // band's columns), after the layout has finished; errors go to the engine's
    // message service. The ...WithDialog forms ask for the file name first.
    void exportXlsxWithDialog();
    void exportCsvWithDialog();
    bool exportXlsx(const QString& path);
    bool exportCsv(const QString& path);

  public:
    // Asks for the name of a file to write: the caption, the suggested name and
    // the filter; empty when the user gave none. A save dialog unless replaced.
    using FileChooser = std::function<QString(const QString&, const QString&, const QString&)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void applyZoom();
    void zoomChosen(int index);
    void prepareSlice();
    // Lays out up to `pages` pages (all for INT_MAX) before going on.
    void prepareUpTo(int pages);
    void layoutProgressed();
    void stopPreparing();
    // Holds the shown page again once other pages were laid out meanwhile.
    void holdShownPage();
    // Lays out and draws the thumbnails in sight whose pages were let go, and
    // forgets those out of sight.
    void drawThumbnailsInSight();
    // Pages from `fromPage` (run `fromRun` on) up to `toPage`, held one at a time.
    TextMatch findFrom(const QString& needle, int fromPage, int fromRun, int toPage);
    bool exportTable(const QString& path, bool xlsx);
    QString suggestedName(const QString& suffix) const;

    ReportEngine& engine_;
    PageView* view_;
    QScrollArea* scroll_;
    QLabel* pageLabel_;
    QLineEdit* pageField_;
    QWidget* findBar_;
    QLineEdit* findField_;
    QLabel* findStatus_;
    QListView* thumbnails_;
    ThumbnailModel* thumbnailModel_;
    TextMatch match_; // the text found last, where the next search goes on
    QComboBox* zoomBox_;
    QTimer* layoutTimer_;
    QTimer* thumbnailTimer_;
    int previousWindow_ = 0; // the engine's, given back on closing
    bool preparing_ = false; // as last seen, to notice the layout completing
    int page_ = 1;
    ZoomMode zoomMode_ = ZoomMode::FitWidth;
    double percent_ = 100;
    FileChooser chooseFile_;
};

} // namespace kelvo
