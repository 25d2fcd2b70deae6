/*
 * Turns the rows the asset list already holds into the status bar's figures and texts, and turns
 * the grid's column layout into a comma list of "field:width" pairs and back. listStatus only
 * reads the open data set and sends nothing. parseListLayout accepts any text, including a
 * hand-edited one, and keeps only the pairs that name a known field once with a width in range.
 */
#include "register/liststatus.h"

#include "core/formats.h"
#include "register/assetlist.h"

#include <cmath>

namespace kelvo {
namespace {

// Narrower than this a column cannot be told apart; wider than this it is a
// file not written by the program.
constexpr int kMinWidth = 8;
constexpr int kMaxWidth = 4000;

} // namespace

ListStatus listStatus(const AssetList& list) {
    ListStatus status;
    // The filter text follows the list's own setting: discarded cards count as shown whenever the
    // list is not limited to current ones.
    status.discardedShown = !list.onlyCurrent();
    const Query& rows = list.query();
    if (!rows.isOpen())
        return status;
    // The count is taken before the price column is looked for, so a list without "cena" still
    // reports its cards, with a zero total.
    status.cards = rows.rowCount();
    const int price = rows.fieldIndex(QStringLiteral("cena"));
    if (price < 0)
        return status;
    // In hundredths, so that the sum of many prices of two decimals is exact.
    qint64 hundredths = 0;
    // Each price is rounded to whole hundredths on its own before adding, e.g. 0.1 and 0.2 add as
    // 10 + 20 = 30 and give 0.3 exactly; a price with a third decimal such as 12.346 counts as
    // 1235 hundredths.
    for (int row = 0; row < rows.rowCount(); ++row)
        hundredths +=
            std::llround(static_cast<long double>(rows.valueAt(row, price).toDouble()) * 100);
    status.inputPrice = double(hundredths) / 100;
    return status;
}

QStringList statusTexts(const ListStatus& status) {
    return {
        QStringLiteral("Karet: %1").arg(formatNumber(status.cards, QStringLiteral("### ### ##0"))),
        QStringLiteral("Vstupní cena celkem: %1 Kč")
            .arg(formatNumber(status.inputPrice, kAmountFormat)),
        status.discardedShown ? QStringLiteral("včetně vyřazených")
                              : QStringLiteral("bez vyřazených")};
}

QString listLayoutText(const std::vector<ListColumnLayout>& columns) {
    QStringList parts;
    for (const ListColumnLayout& column : columns)
        parts << QStringLiteral("%1:%2").arg(column.field).arg(column.width);
    return parts.join(QLatin1Char(','));
}

std::vector<ListColumnLayout> parseListLayout(const QString& text, const QStringList& fields) {
    std::vector<ListColumnLayout> columns;
    QStringList seen;
    // Empty pieces from doubled or trailing commas are skipped, so "cena:90,," reads as one pair.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = part.left(colon).trimmed();
        bool ok = false;
        // A width that is not a plain integer, such as "87px", is passed over like one outside 8
        // to 4000.
        const int width = part.mid(colon + 1).trimmed().toInt(&ok);
        if (!ok || width < kMinWidth || width > kMaxWidth)
            continue;
        // The match ignores letter case but the kept name is the spelling in `fields`, so
        // "CENA:90" comes back under the name the list uses.
        const auto known = std::find_if(fields.begin(), fields.end(), [&](const QString& f) {
            return f.compare(name, Qt::CaseInsensitive) == 0;
        });
        // Only a field's first pair counts: "cena:90,cena:120" keeps 90.
        if (known == fields.end() || seen.contains(*known))
            continue;
        seen << *known;
        columns.push_back({*known, width});
    }
    return columns;
}

} // namespace kelvo
