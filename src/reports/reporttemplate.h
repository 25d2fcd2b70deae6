#pragma once

#include <optional>
#include <QString>
#include <utility>
#include <vector>

namespace kelvo {

// A banded report template as held in memory. All lengths are millimetres.

enum class HAlign : unsigned char { Left, Center, Right };

struct PageSetup {
    double paperWidth = 210; // of the paper held upright
    double paperHeight = 297;
    bool landscape = false;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    // A label sheet: the data band is laid out in a grid of `columns` x `rows`
    // cells over the printable area (rows 0: as many as the band's height allows).
    int columns = 1;
    int rows = 0;

    double width() const { return landscape ? paperHeight : paperWidth; }
    double height() const { return landscape ? paperWidth : paperHeight; }
};

struct ReportStyle {
    QString name;
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    HAlign align = HAlign::Left;
};

enum class ItemKind : unsigned char { Text, Line, Rect, Image, Barcode };

enum class BarcodeType : unsigned char { Code128, Qr };

// Sides of an item's frame, combined as a bit set.
enum FrameSide : unsigned char {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15
};

// One item of a band, placed relative to the band's top left corner. A line runs
// from (x, y) to (x + width, y + height). An image item's text gives the picture's
// file name, a barcode item's text what it encodes (both with [expressions]).
struct ReportItem {
    ItemKind kind = ItemKind::Text;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    QString text;                // text items: literal text with [expressions]
    QString style;               // style name; empty takes the first style
    std::optional<HAlign> align; // overrides the style's alignment
    QString format;              // display format of every expression value
    bool wrap = false;           // breaks into lines; the band grows to fit
    double lineWidth = 0.2;      // lines, rectangles and frames
    // Overrides of the style's font; unset takes the style's.
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
    unsigned char frame = FrameNone; // FrameSide bits, drawn with lineWidth
    QString color;                   // text or line colour, "#rrggbb"; empty is black
    QString fill;                    // background, "#rrggbb"; empty is none
    QString visibleIf;               // expression; the item is printed only when true
    BarcodeType barcode = BarcodeType::Code128;
    int sourceLine = 0; // line in the template file, for messages
};

struct ReportBand {
    double height = 0;
    QString visibleIf; // expression; the band is printed only when true
    std::vector<ReportItem> items;
    int sourceLine = 0;
};

// A group: its header is printed whenever the condition's value changes from one
// row to the next, its footer when the group ends.
struct ReportGroup {
    QString condition;
    bool keepWithData = true;     // header never stays alone at the bottom of a page
    bool repeatOnNewPage = false; // header printed again atop a page the group runs onto
    ReportBand header;
    std::optional<ReportBand> footer;
    int sourceLine = 0;
};

struct ReportTemplate {
    PageSetup page;
    std::vector<ReportStyle> styles;
    std::vector<std::pair<QString, QString>> variables; // name, expression
    std::optional<ReportBand> title;
    std::optional<ReportBand> pageHeader;
    std::vector<ReportGroup> groups; // outermost first
    std::optional<ReportBand> masterData;
    std::optional<ReportBand> summary;
    std::optional<ReportBand> pageFooter;

    bool isEmpty() const {
        return !title && !pageHeader && groups.empty() && !masterData && !summary && !pageFooter;
    }
    // The index of the named style (ignoring case), 0 when there is none of that name.
    int styleIndex(const QString& name) const;
};

// The data set name through which templates reach the bound rows.
inline const QString kDataSetName = QStringLiteral("frxDBDataset1");

} // namespace kelvo
