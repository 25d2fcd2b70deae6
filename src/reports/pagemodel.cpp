/*
 * Reads a prepared page's text back out and places pictures in item boxes. A run's text is a slice
 * of its page's pool. The page-count mark in that slice is replaced by the count, or by an
 * ellipsis while the count is unknown. plainText and findText both go through Page::text, so what
 * they read matches what prints.
 */
#include "reports/pagemodel.h"

#include <algorithm>
#include <QStringList>

namespace kelvo {

QString Page::text(const TextRun& run, int pageCount) const {
    QString text = pool.mid(run.offset, run.length);
    if (run.hasPageCount)
        text.replace(kPageCountMark, pageCount == kPageCountUnknown ? QStringLiteral("…")
                                                                    : QString::number(pageCount));
    return text;
}

QString Page::plainText(int pageCount) const {
    QStringList lines;
    lines.reserve(qsizetype(texts.size()));
    for (const TextRun& run : texts)
        lines << text(run, pageCount);
    return lines.join(QLatin1Char('\n'));
}

QRectF pictureBox(const QSizeF& picture, const QRectF& box, HAlign align) {
    // A zero or negative size gives an empty rectangle instead of dividing by zero.
    if (picture.width() <= 0 || picture.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return {};
    // Example: a 200×100 picture in a 50×50 box gives scale min(0.25, 0.5) = 0.25. That makes it
    // 50×25, with 12.5 left above it.
    const double scale = std::min(box.width() / picture.width(), box.height() / picture.height());
    const double width = picture.width() * scale;
    const double height = picture.height() * scale;
    double x = box.x();
    if (align == HAlign::Center)
        x += (box.width() - width) / 2;
    else if (align == HAlign::Right)
        x += box.width() - width;
    return QRectF(x, box.y() + (box.height() - height) / 2, width, height);
}

TextMatch findText(const PageModel& model, const QString& needle, int fromPage, int fromRun,
                   int toPage) {
    if (needle.isEmpty())
        return {};
    // While layout is incomplete, a page-count mark searches as the ellipsis, not a number.
    const int shownCount = model.pageCountShown();
    const int end = std::min(toPage, model.pageCount());
    for (int index = std::max(0, fromPage); index < end; ++index) {
        const Page& page = model.pages[size_t(index)];
        // Only the starting page begins at fromRun; later pages, and a negative fromPage, start at
        // run 0.
        const int first = index == fromPage ? std::max(0, fromRun) : 0;
        for (int run = first; run < int(page.texts.size()); ++run) {
            if (page.text(page.texts[size_t(run)], shownCount)
                    .contains(needle, Qt::CaseInsensitive))
                return {index, run};
        }
    }
    return {};
}

} // namespace kelvo
