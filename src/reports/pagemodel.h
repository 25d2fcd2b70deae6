#pragma once

#include "reports/barcode.h"
#include "reports/reporttemplate.h"

#include <climits>
#include <memory>
#include <QImage>
#include <QRgb>
#include <QString>
#include <vector>

namespace kelvo {

// The prepared report: pages of positioned text runs, lines, rectangles and
// pictures, in millimetres from the paper's top left corner. Kept compact because
// a long list has thousands of pages: a run stores its box and a slice of the
// page's text pool, colours and pictures are indexes into the model's tables.

// A colour index meaning "none" (a rectangle without fill).
inline constexpr quint16 kNoColor = 0xFFFF;

struct TextRun {
    float x, y, width, height;
    quint32 offset; // into Page::pool
    quint16 length;
    quint16 style; // index into PageModel::styles
    HAlign align;
    bool hasPageCount; // holds the page-count mark, resolved when read
    quint16 color = 0; // index into PageModel::colors
};

struct LineRun {
    float x1, y1, x2, y2, width;
    quint16 color = 0;
};

// A rectangle, or an item's frame and background: the sides drawn (FrameSide
// bits) with lineWidth in `color`, the inside filled with `fill` unless kNoColor.
struct RectRun {
    float x, y, width, height, lineWidth;
    quint16 color = 0;
    quint16 fill = kNoColor;
    unsigned char sides = FrameAll;
};

// A picture already fitted into its item's box, keeping its proportions.
struct ImageRun {
    float x, y, width, height;
    quint32 image; // index into PageModel::images
};

// Where a picture of `picture` size goes in an item's `box`: scaled in proportion
// to fit, centred in height, placed across by `align`. Printing and the designer's
// canvas both place pictures with it, so the canvas shows what prints.
QRectF pictureBox(const QSizeF& picture, const QRectF& box, HAlign align);

// A barcode drawn into its box; labels of one text share the encoded symbol.
struct BarcodeRun {
    float x, y, width, height;
    std::shared_ptr<const BarcodeSymbol> symbol;
};

struct Page {
    std::vector<TextRun> texts;
    std::vector<LineRun> lines;
    std::vector<RectRun> rects;
    std::vector<ImageRun> images;
    std::vector<BarcodeRun> barcodes;
    QString pool;

    // The run's text with the page count filled in; kPageCountUnknown fills in
    // an ellipsis instead.
    QString text(const TextRun& run, int pageCount) const;
    // Every text of the page joined by line breaks, in placing order (for tests
    // and searches).
    QString plainText(int pageCount) const;
};

// Stands for the page count in a run's text until all pages are known.
inline constexpr QChar kPageCountMark = QChar(0xE000);
// The page count while the report is still being laid out: no number would be right yet.
inline constexpr int kPageCountUnknown = -1;

struct PageModel {
    double pageWidth = 210;
    double pageHeight = 297;
    bool landscape = false;
    std::vector<ReportStyle> styles;         // the template's, then those items change
    std::vector<QRgb> colors{qRgb(0, 0, 0)}; // black first
    std::vector<QImage> images;              // each picture decoded once, shared by all pages
    std::vector<Page> pages;
    // False while the report is still being laid out: `pages` are those complete
    // so far, and a page-count mark shows as an ellipsis.
    bool complete = true;

    int pageCount() const { return int(pages.size()); }
    // What a page-count mark stands for: the page count, or kPageCountUnknown.
    int pageCountShown() const { return complete ? pageCount() : kPageCountUnknown; }
};

// A text run found by findText(): its page and its index in Page::texts.
struct TextMatch {
    int page = -1;
    int run = -1;
    bool found() const { return page >= 0; }
    bool operator==(const TextMatch&) const = default;
};

// The first text run holding `needle`, ignoring case, searching forward from run
// `fromRun` of page `fromPage` (0-based) up to, not including, page `toPage`.
// Page-count marks are searched as they show. Not found for an empty needle.
TextMatch findText(const PageModel& model, const QString& needle, int fromPage, int fromRun = 0,
                   int toPage = INT_MAX);

} // namespace kelvo
