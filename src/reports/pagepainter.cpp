#include "reports/pagepainter.h"

#include "reports/textmeasurer.h"

#include <cmath>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPen>

namespace kelvo {

PagePainter::PagePainter(const PageModel& model) : model_(model) {
    fonts_.resize(model.styles.size());
    for (size_t i = 0; i < model.styles.size(); ++i)
        fonts_[i].font = fontOf(model.styles[i]);
}

void PagePainter::prepareFonts(double dpiY) {
    if (fontDpi_ == dpiY)
        return;
    fontDpi_ = dpiY;
    for (size_t i = 0; i < fonts_.size(); ++i) {
        StyleFont& f = fonts_[i];
        f.raw = QRawFont::fromFont(f.font);
        if (f.raw.isValid()) {
            f.raw.setPixelSize(model_.styles[i].size * dpiY / 72.0);
            f.ascent = f.raw.ascent();
            f.height = f.raw.ascent() + f.raw.descent();
            f.advances.clear();
        }
    }
}

// A list prints hundreds of thousands of short texts. They are drawn as glyph
// runs straight from the font, skipping the text layout that drawText() does for
// each one, and the texts of one style on one line go out as a single run: a
// long PDF is written several times faster. Texts the font cannot show glyph by
// glyph fall back to drawText().
QColor PagePainter::colorOf(quint16 index) const {
    return index < model_.colors.size() ? QColor(model_.colors[index]) : QColor(Qt::black);
}

void PagePainter::drawRun(QPainter& painter, int styleIndex, quint16 color, const QRectF& box,
                          HAlign align, const QString& text) {
    StyleFont& style = fonts_[size_t(styleIndex)];
    if (style.raw.isValid())
        glyphs_ = style.raw.glyphIndexesForString(text);
    if (!style.raw.isValid() || glyphs_.contains(0u)) {
        flush(painter);
        int flags = Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine;
        flags |= align == HAlign::Right    ? Qt::AlignRight
                 : align == HAlign::Center ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
        painter.setFont(style.font);
        painter.setPen(colorOf(color));
        painter.drawText(box, flags, text);
        return;
    }
    // Asking the font for advances is the costliest step left; a page repeats
    // the same few dozen glyphs, so they are asked once.
    unknown_.clear();
    for (quint32 g : glyphs_) {
        if (g >= style.advances.size())
            style.advances.resize(g + 1, -1.0f);
        if (style.advances[g] < 0)
            unknown_.append(g);
    }
    if (!unknown_.isEmpty()) {
        const QVector<QPointF> measured = style.raw.advancesForGlyphIndexes(unknown_);
        for (qsizetype i = 0; i < unknown_.size(); ++i)
            style.advances[unknown_[i]] = float(measured[i].x());
    }
    double width = 0;
    for (quint32 g : glyphs_)
        width += style.advances[g];
    double x = box.left();
    if (align == HAlign::Right)
        x = box.right() - width;
    else if (align == HAlign::Center)
        x = box.left() + (box.width() - width) / 2;
    const double baseline = box.top() + (box.height() - style.height) / 2 + style.ascent;
    if (batchStyle_ != styleIndex || batchColor_ != color ||
        std::abs(batchBaseline_ - baseline) > 0.01)
        flush(painter);
    batchStyle_ = styleIndex;
    batchColor_ = color;
    batchBaseline_ = baseline;
    batchGlyphs_ += glyphs_;
    for (quint32 g : glyphs_) {
        batchPositions_.append(QPointF(x, 0));
        x += style.advances[g];
    }
}

void PagePainter::flush(QPainter& painter) {
    if (batchGlyphs_.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(fonts_[size_t(batchStyle_)].raw);
    run.setGlyphIndexes(batchGlyphs_);
    run.setPositions(batchPositions_);
    painter.setPen(colorOf(batchColor_));
    painter.drawGlyphRun(QPointF(0, batchBaseline_), run);
    batchGlyphs_.clear();
    batchPositions_.clear();
    batchStyle_ = -1;
}

// Bars are filled rectangles, so a PDF keeps them as sharp as its printer can
// print. On a raster device their edges are put on whole pixels: a bar smeared
// over two pixels by antialiasing can make a scanner read a wrong width.
void paintBarcodeSymbol(QPainter& painter, const BarcodeSymbol& symbol, const QRectF& box) {
    const QRectF place = symbolPlacement(symbol, box);
    const double mx = place.width() / symbol.width;
    const double my = place.height() / symbol.height;
    const int device = painter.device() ? painter.device()->devType() : QInternal::UnknownDevice;
    const bool raster = (device == QInternal::Image || device == QInternal::Pixmap ||
                         device == QInternal::Widget) &&
                        painter.transform().type() <= QTransform::TxTranslate;
    auto edge = [raster](double v) { return raster ? std::round(v) : v; };
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : symbol.bars) {
        const double left = edge(place.x() + bar.left() * mx);
        const double right = edge(place.x() + bar.right() * mx);
        const double top = edge(place.y() + bar.top() * my);
        const double bottom = edge(place.y() + bar.bottom() * my);
        painter.drawRect(QRectF(left, top, right - left, bottom - top));
    }
    painter.restore();
}

void PagePainter::paintBarcode(QPainter& painter, const BarcodeRun& run, double sx, double sy) {
    paintBarcodeSymbol(painter, *run.symbol,
                       QRectF(run.x * sx, run.y * sy, run.width * sx, run.height * sy));
}

void PagePainter::paint(QPainter& painter, int index, double dpiX, double dpiY) {
    if (index < 0 || index >= model_.pageCount())
        return;
    prepareFonts(dpiY);
    const Page& page = model_.pages[size_t(index)];
    const double sx = dpiX / 25.4;
    const double sy = dpiY / 25.4;
    const int pageCount = model_.pageCountShown();

    painter.save();
    // Backgrounds first, then pictures, then lines and frames, then texts: a fill
    // never hides what its item shows.
    for (const RectRun& r : page.rects) {
        if (r.fill != kNoColor)
            painter.fillRect(QRectF(r.x * sx, r.y * sy, r.width * sx, r.height * sy),
                             colorOf(r.fill));
    }
    if (!page.images.empty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const ImageRun& i : page.images) {
            if (i.image < model_.images.size())
                painter.drawImage(QRectF(i.x * sx, i.y * sy, i.width * sx, i.height * sy),
                                  model_.images[i.image]);
        }
    }
    painter.setBrush(Qt::NoBrush);
    QPen pen(Qt::black);
    pen.setCapStyle(Qt::FlatCap);
    for (const LineRun& l : page.lines) {
        pen.setWidthF(std::max(1.0, l.width * sx));
        pen.setColor(colorOf(l.color));
        painter.setPen(pen);
        painter.drawLine(QPointF(l.x1 * sx, l.y1 * sy), QPointF(l.x2 * sx, l.y2 * sy));
    }
    for (const RectRun& r : page.rects) {
        if (r.sides == FrameNone)
            continue;
        pen.setWidthF(std::max(1.0, r.lineWidth * sx));
        pen.setColor(colorOf(r.color));
        painter.setPen(pen);
        const QRectF box(r.x * sx, r.y * sy, r.width * sx, r.height * sy);
        if ((r.sides & FrameAll) == FrameAll) {
            painter.drawRect(box);
            continue;
        }
        // Square caps close the corners where two sides meet.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        if (r.sides & FrameLeft)
            painter.drawLine(box.topLeft(), box.bottomLeft());
        if (r.sides & FrameTop)
            painter.drawLine(box.topLeft(), box.topRight());
        if (r.sides & FrameRight)
            painter.drawLine(box.topRight(), box.bottomRight());
        if (r.sides & FrameBottom)
            painter.drawLine(box.bottomLeft(), box.bottomRight());
        pen.setCapStyle(Qt::FlatCap);
    }
    for (const BarcodeRun& b : page.barcodes)
        paintBarcode(painter, b, sx, sy);
    for (const TextRun& run : page.texts) {
        const QRectF box(run.x * sx, run.y * sy, run.width * sx, run.height * sy);
        const QString text = run.hasPageCount
                                 ? page.text(run, pageCount)
                                 : QStringView(page.pool).mid(run.offset, run.length).toString();
        drawRun(painter, run.style, run.color, box, run.align, text);
    }
    flush(painter);
    painter.restore();
}

} // namespace kelvo
