#pragma once

#include "reportdesign/templatedocument.h"
#include "reports/sampletext.h"

#include <optional>
#include <QGraphicsView>
#include <vector>

class QGraphicsRectItem;

namespace kelvo {

class DesignItemGraphic;

// The designer's page: the template's bands stacked to scale, each captioned
// with its kind, their items drawn as they print. The mouse selects (Ctrl+click
// adds, a drag over a band's empty part draws a rubber band), drags the
// selection and resizes an item by its handles; the arrow keys move it a grid
// step, Shift+arrows resize it. A field dropped on a band becomes a text item.
// Every change goes through the document's commands, and the page is drawn
// anew whenever the document changes.
class DesignCanvas : public QGraphicsView {
    Q_OBJECT
  public:
    explicit DesignCanvas(TemplateDocument& document, QWidget* parent = nullptr);

    // Millimetres to scene units.
    static constexpr double kScale = 4.0;
    // The strip above each band that carries its caption, in millimetres.
    static constexpr double kCaptionHeight = 5.0;
    // What the field list drags: an expression for a new text item.
    static QString expressionMimeType() { return QStringLiteral("application/x-kelvo-expression"); }

    // Where an item stands in the scene, and where a point of a band (mm from
    // its corner) is; for tests and for the window's tools.
    QRectF itemSceneRect(const ItemRef& ref) const;
    QPointF bandScenePoint(const BandRef& band, QPointF millimetres) const;
    std::optional<BandRef> bandAt(QPointF scenePos) const;
    // The caption of every band, top to bottom.
    QStringList bandCaptions() const;

    // The variables and the row that pictures and barcodes are drawn from, so
    // that an image item shows the picture its expression names and a barcode
    // the symbol it prints.
    void setSampleValues(SampleValues values);

    // The page follows the width of the view until a zoom is set (Ctrl+wheel).
    void setZoom(double zoom);
    double zoom() const { return transform().m11(); }

  public slots:
    void rebuild();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    struct BandPlace {
        BandRef ref;
        QRectF area;    // the band's printable part, in scene units
        QRectF caption; // the strip above it
    };
    enum class Drag { None, Move, Resize, Rubber };

    const BandPlace* placeOf(const BandRef& band) const;
    DesignItemGraphic* graphicAt(QPointF scenePos) const;
    DesignItemGraphic* graphicOf(const ItemRef& ref) const;
    QPointF toBand(const BandPlace& place, QPointF scenePos) const;

    TemplateDocument& doc_;
    SampleValues sample_;
    std::vector<BandPlace> bands_;
    std::vector<DesignItemGraphic*> graphics_;
    bool fitWidth_ = true;
    Drag drag_ = Drag::None;
    QPointF dragStart_;
    int handle_ = -1; // the handle grabbed for a resize
    ItemRef resized_;
    QRectF resizeStartMm_;
    BandRef rubberBand_;
    QGraphicsRectItem* feedback_ = nullptr; // the rubber band or the resized outline
};

} // namespace kelvo
