/*
 * Draws one page of the engine's prepared report, scaled by a zoom, and can lay a highlight over
 * an area of one chosen page. Millimetres become pixels through the screen's logical DPI, and
 * sizeHint follows the zoom, so a scroll area holding the widget resizes with it.
 */
#include "reportui/pageview.h"

#include "reports/reportengine.h"

#include <QPainter>

namespace kelvo {

PageView::PageView(const ReportEngine& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
    // paintEvent fills the whole widget white before painting, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageView::setPage(int index) {
    page_ = index;
    update();
}

void PageView::setZoom(double zoom) {
    zoom_ = zoom;
    // The widget's own size follows the zoom, so a scroll area around it gets new scroll ranges.
    resize(sizeHint());
    update();
}

void PageView::setMark(int index, const QRectF& area) {
    // An empty area sets the marked page to -1, which never equals a page index, so paintEvent
    // draws nothing.
    markPage_ = area.isEmpty() ? -1 : index;
    mark_ = area;
    update();
}

QRect PageView::markedRect() const {
    // Pixels per millimetre at this zoom: for example 96 DPI at zoom 1 gives about 3.78.
    const double x = zoom_ * logicalDpiX() / 25.4;
    const double y = zoom_ * logicalDpiY() / 25.4;
    return QRectF(mark_.x() * x, mark_.y() * y, mark_.width() * x, mark_.height() * y)
        .toAlignedRect();
}

QSizeF PageView::naturalSize() const {
    const auto& model = engine_.pageModel();
    return QSizeF(model.pageWidth * logicalDpiX() / 25.4, model.pageHeight * logicalDpiY() / 25.4);
}

QSize PageView::sizeHint() const {
    return (naturalSize() * zoom_).toSize();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The engine paints at zoom 1 in logical pixels; this scale applies the zoom to all of it.
    painter.scale(zoom_, zoom_);
    engine_.paintPage(painter, page_, logicalDpiX(), logicalDpiY());
    if (markPage_ == page_) {
        // Translucent, so the found text stays readable under it.
        painter.resetTransform();
        const QRect mark = markedRect().adjusted(-2, -2, 2, 2);
        painter.fillRect(mark, QColor(255, 200, 0, 90));
        painter.setPen(QPen(QColor(230, 120, 0), 2));
        painter.drawRect(mark);
    }
}

} // namespace kelvo
