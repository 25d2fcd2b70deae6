/*
 * Shows a report template as an editable page. Each band is stacked below the top margin as a
 * caption strip followed by its area, and each item in a band is a DesignItemGraphic drawn as it
 * prints. The whole scene is rebuilt from the TemplateDocument whenever the document or its
 * selection changes. The graphics are therefore throwaway snapshots, and every lasting edit goes
 * through the document. A mouse press picks a resize handle, an item or a rubber band in a band;
 * mouse moves only preview, and the release commits the move, resize or selection. Arrow keys move
 * or resize the selection, Delete removes it, and dropped expressions become new text items.
 */
#include "reportui/designcanvas.h"

#include "reports/barcode.h"
#include "reports/pagepainter.h"

#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>

namespace kelvo {

namespace {

// Scene coordinates are millimetres multiplied by S throughout this file.
constexpr double S = DesignCanvas::kScale;
// The handle size is not multiplied by S, so handles keep the same scene size whatever the page
// scale.
constexpr double kHandle = 6; // scene units
constexpr double kPageGap = 4 * S;

// Normalizing turns a negative width or height into a positive box. An item at x = 10 with width
// −5 covers 5 to 10.
QRectF mmRect(const ReportItem& item) {
    return QRectF(item.x, item.y, item.width, item.height).normalized();
}

QColor colorOr(const QString& name, const QColor& fallback) {
    const QColor c(name);
    // An empty colour name, or one QColor cannot parse, falls back to the given colour.
    return name.isEmpty() || !c.isValid() ? fallback : c;
}

// The handles of a rectangle: corners and middles of the sides, clockwise from
// the top left one.
std::vector<QPointF> handlePoints(const QRectF& r) {
    // The index into this list is the handle number that mouseMoveEvent relies on. 0 is top-left,
    // 1 top middle, 2 top-right, 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left
    // and 7 left middle.
    return {r.topLeft(),     QPointF(r.center().x(), r.top()),
            r.topRight(),    QPointF(r.right(), r.center().y()),
            r.bottomRight(), QPointF(r.center().x(), r.bottom()),
            r.bottomLeft(),  QPointF(r.left(), r.center().y())};
}

// The data set's name takes most of a narrow column: the field's name says enough.
QString shortened(QString text) {
    // Built once. The data set name is escaped so that characters such as '.' match literally, and
    // the quoted field name is captured to replace the whole reference.
    static const QRegularExpression field(
        QStringLiteral("%1\\.\"([^\"]*)\"").arg(QRegularExpression::escape(kDataSetName)));
    return text.replace(field, QStringLiteral("\\1"));
}

} // namespace

// One item of a band, drawn as it prints: its text (expressions as written,
// a field by its name alone) in its font and alignment, its frame, colours and fill; a line or a
// rectangle; a picture or a barcode from the text its expression gives over
// the sample values.
class DesignItemGraphic final : public QGraphicsItem {
  public:
    // Stores copies of the item and its style. The picture file and the barcode are resolved once
    // here, so a changed file or sample value shows only after the next rebuild.
    DesignItemGraphic(ItemRef ref, ReportItem item, ReportStyle style, bool selected,
                      const SampleValues& sample)
        : ref_(ref), item_(std::move(item)), style_(std::move(style)), selected_(selected) {
        // Items sit above the page (−2) and the band decorations (−1), and below the drag feedback
        // rectangle (5).
        setZValue(1);
        if (item_.kind == ItemKind::Image) {
            // Read as printing reads it: a file name, relative to the current directory.
            const QString file = sampleText(item_.text, sample).trimmed();
            if (!file.isEmpty())
                picture_ = QImage(file);
        } else if (item_.kind == ItemKind::Barcode) {
            // Without a row the form of the code still shows, over a sample number.
            QString text = sampleText(item_.text, sample);
            if (text.isEmpty())
                text = QStringLiteral("123456");
            QString error;
            // The error text is dropped. A null symbol_ makes paintPicture draw the placeholder
            // instead.
            symbol_ = encodeBarcode(item_.barcode, text, &error);
        }
    }

    const ItemRef& ref() const { return ref_; }
    const ReportItem& item() const { return item_; }
    bool selected() const { return selected_; }
    // Given in the graphic's own coordinates. Since setPos puts the graphic at the band's top-left
    // corner, these are millimetres from that corner times S.
    QRectF itemRect() const {
        const QRectF r = mmRect(item_);
        return QRectF(r.x() * S, r.y() * S, r.width() * S, r.height() * S);
    }
    // A line is thin: it is grabbed within a millimetre of it. Other items only
    // within their bounds, as neighbouring columns often touch.
    bool hits(QPointF scenePos) const {
        QRectF r = itemRect();
        // A box narrower or shorter than 2 mm is widened by 1 mm on each side. A vertical line of
        // width 0 can then be hit anywhere within 1 mm of it horizontally.
        if (r.width() < 2 * S)
            r.adjust(-S, 0, S, 0);
        if (r.height() < 2 * S)
            r.adjust(0, -S, 0, S);
        return r.contains(mapFromScene(scenePos));
    }
    int handleAt(QPointF scenePos) const {
        const QPointF p = mapFromScene(scenePos);
        const auto points = handlePoints(itemRect());
        for (size_t i = 0; i < points.size(); ++i) {
            // Each handle's hit square is the drawn square grown by 2 scene units on every side,
            // 10 units across for kHandle 6. The first handle in list order that contains the
            // point wins.
            if (QRectF(points[i] - QPointF(kHandle, kHandle) / 2, QSizeF(kHandle, kHandle))
                    .adjusted(-2, -2, 2, 2)
                    .contains(p))
                return int(i);
        }
        return -1;
    }

    QRectF boundingRect() const override {
        // The margin of kHandle makes the handles, which stick out of the item's box, part of what
        // the scene repaints.
        return itemRect().adjusted(-kHandle, -kHandle, kHandle, kHandle);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF r = itemRect();
        const QColor ink = colorOr(item_.color, Qt::black);
        // The pen is at least 1 scene unit wide, so a 0.2 mm line stays visible even when 0.2 × S
        // is smaller than that. Flat caps keep line ends from reaching past the box.
        QPen pen(ink, std::max(1.0, item_.lineWidth * S));
        pen.setCapStyle(Qt::FlatCap);
        switch (item_.kind) {
        case ItemKind::Line:
            painter->setPen(pen);
            // A line is drawn from the raw x and y, not from the normalized box, so a negative
            // width or height keeps its direction.
            painter->drawLine(QPointF(item_.x * S, item_.y * S),
                              QPointF((item_.x + item_.width) * S, (item_.y + item_.height) * S));
            break;
        case ItemKind::Rect:
            painter->setPen(pen);
            painter->setBrush(item_.fill.isEmpty() ? QBrush(Qt::NoBrush)
                                                   : QBrush(colorOr(item_.fill, Qt::white)));
            painter->drawRect(r);
            break;
        case ItemKind::Text:
            paintFill(painter, r);
            paintText(painter, r, ink);
            paintFrame(painter, r, pen);
            break;
        case ItemKind::Image:
        case ItemKind::Barcode:
            paintFill(painter, r);
            paintPicture(painter, r);
            paintFrame(painter, r, pen);
            break;
        }
        // Drawn last, so the dashed outline and handles of a selected item lie over its own
        // content.
        if (selected_) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(QColor(0, 110, 220), 1, Qt::DashLine));
            painter->drawRect(r);
            painter->setPen(QPen(QColor(0, 80, 180), 1));
            painter->setBrush(Qt::white);
            for (const QPointF& p : handlePoints(r))
                painter->drawRect(
                    QRectF(p - QPointF(kHandle, kHandle) / 2, QSizeF(kHandle, kHandle)));
        }
    }

  private:
    void paintFill(QPainter* painter, const QRectF& r) const {
        if (!item_.fill.isEmpty())
            painter->fillRect(r, colorOr(item_.fill, Qt::white));
    }

    void paintFrame(QPainter* painter, const QRectF& r, const QPen& pen) const {
        // An unframed item gets a dotted grey outline with a cosmetic (width 0) pen. That outline
        // is only an editing aid.
        if (item_.frame == FrameNone) {
            // An unframed item still shows where it is.
            painter->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
            return;
        }
        painter->setPen(pen);
        // Each frame bit draws one side on its own, so "lb" draws only the left and bottom edges.
        if (item_.frame & FrameLeft)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (item_.frame & FrameTop)
            painter->drawLine(r.topLeft(), r.topRight());
        if (item_.frame & FrameRight)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (item_.frame & FrameBottom)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
    }

    void paintText(QPainter* painter, const QRectF& r, const QColor& ink) const {
        QFont font(style_.family);
        // The item's own size, bold, italic and alignment each override the style's value
        // separately.
        const double points = item_.fontSize.value_or(style_.size);
        // Points become millimetres through 25.4 / 72, then scene units through S. An 8 pt font is
        // about 2.82 mm, times S. The result is never below 1 pixel.
        font.setPixelSize(std::max(1, qRound(points * 25.4 / 72.0 * S)));
        font.setBold(item_.bold.value_or(style_.bold));
        font.setItalic(item_.italic.value_or(style_.italic));
        const HAlign align = item_.align.value_or(style_.align);
        int flags = align == HAlign::Right    ? Qt::AlignRight
                    : align == HAlign::Center ? Qt::AlignHCenter
                                              : Qt::AlignLeft;
        // Wrapped text starts at the top of the box and breaks at words. Unwrapped text stays on
        // one line, centred in height.
        flags |= item_.wrap ? (Qt::AlignTop | Qt::TextWordWrap)
                            : (Qt::AlignVCenter | Qt::TextSingleLine);
        painter->save();
        // Clipping to the box plus one unit keeps long text from spilling over neighbouring items.
        painter->setClipRect(r.adjusted(-1, -1, 1, 1));
        painter->setFont(font);
        painter->setPen(ink);
        painter->drawText(r, flags, shortened(item_.text));
        painter->restore();
    }

    void paintPicture(QPainter* painter, const QRectF& r) const {
        // A loaded picture is drawn first. Failing that, an encoded barcode is drawn. Only when
        // neither exists is the grey crossed placeholder drawn, labelled with the kind and the raw
        // expression.
        if (!picture_.isNull()) {
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            // pictureBox scales the picture in proportion into the box, using the item's alignment
            // or, without one, the style's.
            painter->drawImage(
                pictureBox(QSizeF(picture_.size()), r, item_.align.value_or(style_.align)),
                picture_);
            painter->restore();
            return;
        }
        if (symbol_) {
            paintBarcodeSymbol(*painter, *symbol_, r);
            return;
        }
        painter->setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
        painter->setBrush(QColor(240, 240, 240));
        painter->drawRect(r);
        painter->drawLine(r.topLeft(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.topRight());
        QFont font;
        font.setPixelSize(int(3 * S));
        painter->setFont(font);
        painter->setPen(Qt::darkGray);
        const QString what = item_.kind == ItemKind::Image ? QStringLiteral("obrázek")
                                                           : QStringLiteral("čárový kód");
        painter->drawText(r, Qt::AlignCenter | Qt::TextWordWrap,
                          what + QLatin1Char('\n') + item_.text);
    }

    ItemRef ref_;
    ReportItem item_;
    ReportStyle style_;
    bool selected_;
    QImage picture_;                              // null: no file or one that does not read
    std::shared_ptr<const BarcodeSymbol> symbol_; // null: the text cannot be encoded
};

DesignCanvas::DesignCanvas(TemplateDocument& document, QWidget* parent)
    : QGraphicsView(parent), doc_(document) {
    setObjectName(QStringLiteral("designCanvas"));
    // The scene is parented to the view, so it is deleted together with the canvas.
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(QColor(150, 150, 150));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing);
    setRenderHint(QPainter::TextAntialiasing);
    // Both the content signal and the selection signal trigger a full rebuild. Selection
    // highlighting is part of each graphic's snapshot.
    connect(&doc_, &TemplateDocument::changed, this, &DesignCanvas::rebuild);
    connect(&doc_, &TemplateDocument::selectionChanged, this, &DesignCanvas::rebuild);
    // Lays out the scene for the document's current state right away.
    rebuild();
}

void DesignCanvas::rebuild() {
    QGraphicsScene* s = scene();
    // s->clear() deletes every scene item, including the feedback rectangle and the graphics.
    // Their pointers are dropped first so nothing keeps them.
    feedback_ = nullptr;
    graphics_.clear();
    bands_.clear();
    s->clear();

    const ReportTemplate& report = doc_.report();
    const PageSetup& page = report.page;
    // All bands share the printable width between the margins. They are stacked from the top
    // margin, each as a caption strip kCaptionHeight mm tall followed by its area.
    const double left = page.leftMargin * S;
    const double width = (page.width() - page.leftMargin - page.rightMargin) * S;
    double y = page.topMargin * S;
    for (const BandRef& ref : doc_.bands()) {
        const ReportBand& band = *doc_.band(ref);
        BandPlace place;
        place.ref = ref;
        place.caption = QRectF(left, y, width, kCaptionHeight * S);
        y += kCaptionHeight * S;
        // A negative band height counts as zero, so the next band never overlaps this one.
        place.area = QRectF(left, y, width, std::max(band.height, 0.0) * S);
        y += place.area.height();
        bands_.push_back(place);
    }
    // The drawn page grows past the paper when the bands need more room. Bands ending at 300 mm
    // with a 10 mm bottom margin give 310 mm on 297 mm paper.
    const double pageHeight = std::max(y + page.bottomMargin * S, page.height() * S);
    s->addRect(QRectF(0, 0, page.width() * S, pageHeight), QPen(Qt::black), Qt::white)
        ->setZValue(-2);
    // The margins, as thin lines.
    QPen margin(QColor(180, 200, 230), 0, Qt::DashLine);
    s->addRect(QRectF(left, page.topMargin * S, width,
                      pageHeight - page.topMargin * S - page.bottomMargin * S),
               margin)
        ->setZValue(-1);

    QFont captionFont;
    captionFont.setPixelSize(int(3 * S));
    for (const BandPlace& place : bands_) {
        // The caption of the document's selected band is tinted blue.
        const bool current = doc_.selectedBand() == place.ref;
        s->addRect(place.caption, Qt::NoPen,
                   current ? QColor(190, 215, 245) : QColor(225, 225, 225))
            ->setZValue(-1);
        QString text = TemplateDocument::caption(place.ref.kind);
        if (place.ref.kind == BandKind::GroupHeader || place.ref.kind == BandKind::GroupFooter)
            text += QStringLiteral(": ") + report.groups[size_t(place.ref.group)].condition;
        auto* label = s->addSimpleText(text, captionFont);
        label->setPos(place.caption.topLeft() + QPointF(S, 0.5 * S));
        label->setZValue(-1);
        s->addLine(QLineF(place.area.bottomLeft(), place.area.bottomRight()),
                   QPen(QColor(160, 160, 160), 0, Qt::DashLine))
            ->setZValue(-1);

        const ReportBand& band = *doc_.band(place.ref);
        for (int i = 0; i < int(band.items.size()); ++i) {
            const ReportItem& item = band.items[size_t(i)];
            // With no styles defined, a default ReportStyle is used. Otherwise styleIndex picks
            // the entry for the item's style name.
            const ReportStyle style = report.styles.empty()
                                          ? ReportStyle()
                                          : report.styles[size_t(report.styleIndex(item.style))];
            // The ref pairs the band with the item's position in band.items. The document
            // selection and the handlers identify items by this ref.
            const ItemRef ref{place.ref, i};
            auto* graphic = new DesignItemGraphic(ref, item, style, doc_.isSelected(ref), sample_);
            graphic->setPos(place.area.topLeft());
            s->addItem(graphic);
            graphics_.push_back(graphic);
        }
    }
    // The scene extends kPageGap beyond the page on every side, so the grey background frames it.
    s->setSceneRect(
        QRectF(-kPageGap, -kPageGap, page.width() * S + 2 * kPageGap, pageHeight + 2 * kPageGap));
}

void DesignCanvas::setSampleValues(SampleValues values) {
    // All four sample fields are compared. Equal values skip the rebuild, which would otherwise
    // reload every picture and re-encode every barcode.
    if (values.variables == sample_.variables && values.fieldNames == sample_.fieldNames &&
        values.row == sample_.row && values.printDate == sample_.printDate)
        return;
    sample_ = std::move(values);
    rebuild();
}

void DesignCanvas::setZoom(double zoom) {
    // An explicit zoom ends fit-to-width, so later resizes keep this scale. The zoom is held
    // between 0.25 and 4.
    fitWidth_ = false;
    setTransform(QTransform::fromScale(std::clamp(zoom, 0.25, 4.0), std::clamp(zoom, 0.25, 4.0)));
}

void DesignCanvas::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (fitWidth_ && sceneRect().width() > 0) {
        // In fit-to-width mode the scale fills the viewport less 4 pixels, held between 0.25 and
        // 2. An 800-pixel viewport over a 1000-unit scene gives 0.796.
        const double z = std::clamp((viewport()->width() - 4) / sceneRect().width(), 0.25, 2.0);
        setTransform(QTransform::fromScale(z, z));
    }
}

void DesignCanvas::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Each Ctrl+wheel notch multiplies the zoom by 1.15 or divides it by 1.15, still clamped
        // by setZoom.
        setZoom(zoom() * (event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15));
        return;
    }
    QGraphicsView::wheelEvent(event);
}

QStringList DesignCanvas::bandCaptions() const {
    QStringList captions;
    // The captions are listed in layout order, as built by the last rebuild.
    for (const BandPlace& place : bands_)
        captions << TemplateDocument::caption(place.ref.kind);
    return captions;
}

// A linear search over the laid-out bands. Returns null for a band not laid out in the last
// rebuild.
const DesignCanvas::BandPlace* DesignCanvas::placeOf(const BandRef& band) const {
    for (const BandPlace& place : bands_) {
        if (place.ref == band)
            return &place;
    }
    return nullptr;
}

QRectF DesignCanvas::itemSceneRect(const ItemRef& ref) const {
    const DesignItemGraphic* graphic = graphicOf(ref);
    // Returns an empty rectangle when the ref has no graphic.
    return graphic ? graphic->mapRectToScene(graphic->itemRect()) : QRectF();
}

QPointF DesignCanvas::bandScenePoint(const BandRef& band, QPointF mm) const {
    const BandPlace* place = placeOf(band);
    // Converts millimetres from the band's top-left corner to scene coordinates. Returns a null
    // point for an unknown band.
    return place ? place->area.topLeft() + mm * S : QPointF();
}

std::optional<BandRef> DesignCanvas::bandAt(QPointF scenePos) const {
    for (const BandPlace& place : bands_) {
        // The caption strip counts as part of the band, so clicking it selects the band.
        if (place.area.united(place.caption).contains(scenePos))
            return place.ref;
    }
    return std::nullopt;
}

QPointF DesignCanvas::toBand(const BandPlace& place, QPointF scenePos) const {
    // The inverse of bandScenePoint: scene position back to millimetres from the band's corner,
    // possibly negative over the caption.
    return (scenePos - place.area.topLeft()) / S;
}

DesignItemGraphic* DesignCanvas::graphicAt(QPointF scenePos) const {
    // The last drawn is on top; an item of the band under the pointer first.
    const std::optional<BandRef> band = bandAt(scenePos);
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
        if ((!band || (*it)->ref().band == *band) && (*it)->hits(scenePos))
            return *it;
    }
    return nullptr;
}

DesignItemGraphic* DesignCanvas::graphicOf(const ItemRef& ref) const {
    for (DesignItemGraphic* graphic : graphics_) {
        if (graphic->ref() == ref)
            return graphic;
    }
    return nullptr;
}

// Other buttons are left to QGraphicsView. For the left button, the press is tried in order: a
// handle of the single selected item, then an item, then a band's rubber band, and otherwise the
// selection is cleared.
void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    setFocus();
    // dragStart_ is the scene point that later moves and the release measure from.
    const QPointF p = mapToScene(event->position().toPoint());
    dragStart_ = p;
    drag_ = Drag::None;
    // A handle of the one selected item resizes it.
    if (doc_.selection().size() == 1) {
        if (DesignItemGraphic* g = graphicOf(doc_.selection().front()); g && g->handleAt(p) >= 0) {
            drag_ = Drag::Resize;
            handle_ = g->handleAt(p);
            resized_ = g->ref();
            // The resize works from the item's normalized box in millimetres as it was at the
            // press.
            resizeStartMm_ = mmRect(g->item());
            // A dashed rectangle above the items shows the new size during the drag. The item
            // itself stays unchanged until release.
            feedback_ = scene()->addRect(g->mapRectToScene(g->itemRect()),
                                         QPen(QColor(0, 110, 220), 0, Qt::DashLine));
            feedback_->setZValue(5);
            return;
        }
    }
    if (DesignItemGraphic* g = graphicAt(p)) {
        // With Ctrl, select is called with true and no drag starts.
        if (event->modifiers() & Qt::ControlModifier) {
            doc_.select(g->ref(), true);
            return;
        }
        // Clicking an item that is already selected keeps the whole selection, so a multi-item
        // selection can be dragged together.
        if (!doc_.isSelected(g->ref()))
            doc_.select(g->ref());
        drag_ = Drag::Move;
        return;
    }
    if (const std::optional<BandRef> band = bandAt(p)) {
        // An empty spot in a band selects that band and starts a rubber band limited to it.
        doc_.selectBand(*band);
        drag_ = Drag::Rubber;
        rubberBand_ = *band;
        feedback_ = scene()->addRect(QRectF(p, p), QPen(QColor(0, 110, 220), 0, Qt::DashLine),
                                     QColor(0, 110, 220, 30));
        feedback_->setZValue(5);
        return;
    }
    doc_.clearSelection();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    const QPointF delta = p - dragStart_;
    switch (drag_) {
    case Drag::Move:
        // The move preview shifts only the selected graphics from their band corners. The document
        // stays unchanged until release.
        for (DesignItemGraphic* g : graphics_) {
            if (g->selected())
                g->setPos(placeOf(g->ref().band)->area.topLeft() + delta);
        }
        break;
    case Drag::Resize: {
        if (!feedback_)
            break;
        QRectF r = resizeStartMm_;
        const QPointF d = delta / S;
        // Handles 0, 6 and 7 move the left edge, 2 to 4 the right, 0 to 2 the top, and 4 to 6 the
        // bottom. Dragging handle 4 by (5, 3) mm makes the item 5 mm wider and 3 mm taller.
        if (handle_ == 0 || handle_ == 6 || handle_ == 7)
            r.setLeft(r.left() + d.x());
        if (handle_ >= 2 && handle_ <= 4)
            r.setRight(r.right() + d.x());
        if (handle_ <= 2)
            r.setTop(r.top() + d.y());
        if (handle_ >= 4 && handle_ <= 6)
            r.setBottom(r.bottom() + d.y());
        const QPointF corner = placeOf(resized_.band)->area.topLeft();
        // Normalizing lets an edge dragged past the opposite one flip the box instead of giving it
        // a negative size.
        feedback_->setRect(QRectF(corner + r.topLeft() * S, r.size() * S).normalized());
        break;
    }
    case Drag::Rubber:
        if (feedback_)
            feedback_->setRect(QRectF(dragStart_, p).normalized());
        break;
    case Drag::None:
        QGraphicsView::mouseMoveEvent(event);
        break;
    }
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    const QPointF delta = (p - dragStart_) / S;
    // drag_ is cleared before the document is changed. The document's signals rebuild the scene,
    // and that rebuild then never sees a drag in progress.
    const Drag drag = std::exchange(drag_, Drag::None);
    switch (drag) {
    case Drag::Move: {
        // A click that barely moved is a selection, not a drag.
        if (doc_.selection().empty() || (std::abs(delta.x()) < 0.5 && std::abs(delta.y()) < 0.5)) {
            rebuild();
            break;
        }
        // Let go over another band, the selection moves into it.
        const BandRef source = doc_.selection().front().band;
        const std::optional<BandRef> target = bandAt(p);
        if (target && !(*target == source)) {
            // The offset is re-based onto the target band. An item at y 3, dragged 35 mm into a
            // band whose area starts 30 mm lower, lands at y 8 there.
            const double shift = (placeOf(*target)->area.top() - placeOf(source)->area.top()) / S;
            doc_.moveSelectionToBand(*target, delta.x(), delta.y() - shift);
        } else {
            doc_.moveSelection(delta.x(), delta.y());
        }
        break;
    }
    case Drag::Resize: {
        const BandPlace* place = placeOf(resized_.band);
        if (!feedback_ || !place)
            break;
        const QRectF r = feedback_->rect();
        // The feedback rectangle in scene units is converted back to millimetres from the band
        // corner. The rebuild afterwards removes the feedback rectangle.
        doc_.setItemRect(resized_, QRectF(toBand(*place, r.topLeft()), r.size() / S));
        rebuild();
        break;
    }
    case Drag::Rubber: {
        if (!feedback_)
            break;
        const QRectF area = feedback_->rect();
        std::vector<int> hit;
        for (DesignItemGraphic* g : graphics_) {
            if (g->ref().band == rubberBand_ &&
                area.intersects(g->mapRectToScene(g->itemRect()).adjusted(-0.5, -0.5, 0.5, 0.5)))
                hit.push_back(g->ref().index);
        }
        // A rubber band no more than 2 scene units in both directions counts as a click. It keeps
        // the band selection, and the rebuild removes the rectangle.
        if (area.width() > 2 || area.height() > 2)
            doc_.selectItems(rubberBand_, hit);
        else
            rebuild();
        break;
    }
    case Drag::None:
        QGraphicsView::mouseReleaseEvent(event);
        break;
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    // Arrow keys step by the document's grid. With Shift held they resize the selection instead of
    // moving it.
    const double step = doc_.grid();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        doc_.deleteSelection();
        return;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // With nothing selected, the arrows go to QGraphicsView, which scrolls.
    if (doc_.selection().empty()) {
        QGraphicsView::keyPressEvent(event); // scrolls the page
        return;
    }
    if (shift)
        doc_.resizeSelection(dx, dy);
    else
        doc_.moveSelection(dx, dy);
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry an expression are accepted.
    if (event->mimeData()->hasFormat(expressionMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    // The drop is offered only while the pointer is over a band or its caption.
    if (event->mimeData()->hasFormat(expressionMimeType()) && bandAt(p))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent* event) {
    const QPointF p = mapToScene(event->position().toPoint());
    const std::optional<BandRef> band = bandAt(p);
    if (!band || !event->mimeData()->hasFormat(expressionMimeType())) {
        event->ignore();
        return;
    }
    const QString expression = QString::fromUtf8(event->mimeData()->data(expressionMimeType()));
    // y is clamped to 0, so an expression dropped on a band's caption lands at the top of its
    // area. x is used as it comes.
    const QPointF at = toBand(*placeOf(*band), p);
    doc_.addItem(*band, ItemKind::Text, QPointF(at.x(), std::max(0.0, at.y())), expression);
    event->acceptProposedAction();
    // Taking focus lets arrow keys act on the new item right away.
    setFocus();
}

} // namespace kelvo
