#pragma once

#include "reports/reporttemplate.h"
#include "reports/templatexml.h"

#include <optional>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <vector>

namespace kelvo {

// The bands of a template as the designer shows them, top to bottom.
enum class BandKind : unsigned char {
    Title,
    PageHeader,
    GroupHeader,
    MasterData,
    GroupFooter,
    Summary,
    PageFooter
};

// A band of the template: its kind and, for group bands, the group's index.
struct BandRef {
    BandKind kind = BandKind::MasterData;
    int group = 0;

    bool operator==(const BandRef&) const = default;
};

struct ItemRef {
    BandRef band;
    int index = 0;

    bool operator==(const ItemRef&) const = default;
};

// What the property panel edits. Values travel as QVariant: an invalid one
// clears an optional property (the style's font or alignment then applies).
enum class ItemProperty : unsigned char {
    Text,      // QString
    Style,     // QString
    FontSize,  // double
    Bold,      // bool
    Italic,    // bool
    Align,     // int of HAlign
    Format,    // QString
    Wrap,      // bool
    Frame,     // int of FrameSide bits
    Color,     // QString "#rrggbb", empty for black
    Fill,      // QString "#rrggbb", empty for none
    VisibleIf, // QString
    LineWidth, // double
};

enum class BandProperty : unsigned char {
    Height,    // double
    VisibleIf, // QString
    Condition, // QString, group bands only: the group's condition
};

enum class AlignEdge : unsigned char { Left, Right, Top, Bottom };

// The template being edited in the designer, without any widget: the template
// and its XML text, the selection, and the editing commands. Every command is
// undoable, and undo gives back the XML exactly as it was, so a file opened and
// changed and changed back is saved as it came.
//
// A command changes the template and writes it out as XML; an edit of the XML
// text is read into the template, and a text that cannot be read keeps the last
// good template (textError() names the line).
//
//   TemplateDocument doc(xml);
//   doc.select({{BandKind::MasterData}, 0});
//   doc.moveSelection(2, 0);     // 2 mm right, on the grid
//   doc.undo();                  // doc.xml() == xml again
class TemplateDocument : public QObject {
    Q_OBJECT
  public:
    explicit TemplateDocument(const QString& xml, QObject* parent = nullptr);

    const ReportTemplate& report() const { return report_; }
    QString xml() const { return xml_; }
    // Why the current text could not be read; nullopt when it could.
    const std::optional<TemplateError>& textError() const { return textError_; }

    // Grid step in millimetres; positions and sizes snap to it.
    double grid() const { return grid_; }
    void setGrid(double millimetres) { grid_ = millimetres > 0 ? millimetres : 1; }

    // --- The bands, in the order they are shown, with their Czech captions.
    std::vector<BandRef> bands() const;
    const ReportBand* band(const BandRef& ref) const;
    const ReportItem* item(const ItemRef& ref) const;
    static QString caption(BandKind kind);

    // --- Selection: items of one band, or a band alone.
    // Selects the item; with `add` it joins (or, when selected, leaves) the
    // selection, unless it lies in another band, where it starts a new one.
    void select(const ItemRef& ref, bool add = false);
    void selectItems(const BandRef& band, const std::vector<int>& indexes);
    void selectBand(const BandRef& band);
    void clearSelection();
    const std::vector<ItemRef>& selection() const { return selection_; }
    // The band of the selection (or the band selected alone).
    std::optional<BandRef> selectedBand() const { return selectedBand_; }
    bool isSelected(const ItemRef& ref) const;

    // --- Commands on the selection. Each is one undo step; none when it would
    // change nothing.
    void moveSelection(double dx, double dy);
    // Moves the selection into another band, `dx` and `dy` millimetres from
    // where it stood relative to that band's corner; the first item lands on
    // the grid. The moved items stay selected, last in the band.
    void moveSelectionToBand(const BandRef& target, double dx, double dy);
    void resizeSelection(double dw, double dh);
    // Places one item at a rectangle (a resize by a handle), snapped to the grid.
    void setItemRect(const ItemRef& ref, const QRectF& rect);
    // Lines up the selection with its first item's edge.
    void alignSelection(AlignEdge edge);
    void sameWidth();
    void sameHeight();
    void copySelection();
    bool canPaste() const { return !clipboard_.empty(); }
    // Pastes into the selected band (or the band copied from); in the band
    // copied from, two grid steps lower and to the right, so that the copies do
    // not hide the originals. The copies get selected.
    void paste();
    void deleteSelection();
    void setItemProperty(ItemProperty property, const QVariant& value);
    void setBandProperty(BandProperty property, const QVariant& value);

    // --- Adding. The new item or band gets selected.
    // A text, line, rectangle or image of a default size at `position` (mm from
    // the band's corner); `text` is a text item's text or an image's file name.
    void addItem(const BandRef& band, ItemKind kind, QPointF position,
                 const QString& text = QString());
    // Adds a band the template does not have yet; a group header adds a group
    // with `condition`, a group footer goes to the group `band.group`. False when
    // there is already such a band.
    bool addBand(const BandRef& band, const QString& condition = QString());
    // Removes a band with its items; a group header takes its group along.
    void removeBand(const BandRef& band);

    // --- The XML text as typed in its editor. One undo step when it reads.
    bool setXml(const QString& xml);

    // --- Undo.
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    void undo();
    void redo();

    // --- Saving: modified means the text differs from the one last saved.
    bool isModified() const { return xml_ != savedXml_; }
    void markSaved() { savedXml_ = xml_; }

  signals:
    // The template or its text changed (any command, undo, redo, a text edit).
    void changed();
    void selectionChanged();

  private:
    struct State {
        ReportTemplate report;
        QString xml;
        std::optional<TemplateError> error;
    };
    State state() const { return {report_, xml_, textError_}; }
    void restore(State state);
    // Runs a change of the template as one undo step and writes the XML anew.
    template <typename Change> void edit(Change&& change);
    ReportBand* mutableBand(const BandRef& ref);
    double snap(double value) const;
    void dropStaleSelection();

    ReportTemplate report_;
    QString xml_;
    QString savedXml_;
    std::optional<TemplateError> textError_;
    double grid_ = 1;
    std::vector<ItemRef> selection_;
    std::optional<BandRef> selectedBand_;
    std::vector<ReportItem> clipboard_;
    std::optional<BandRef> clipboardBand_;
    std::vector<State> undo_;
    std::vector<State> redo_;
};

} // namespace kelvo
