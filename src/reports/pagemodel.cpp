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

TextMatch findText(const PageModel& model, const QString& needle, int fromPage, int fromRun,
                   int toPage) {
    if (needle.isEmpty())
        return {};
    const int shownCount = model.pageCountShown();
    const int end = std::min(toPage, model.pageCount());
    for (int index = std::max(0, fromPage); index < end; ++index) {
        const Page& page = model.pages[size_t(index)];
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
