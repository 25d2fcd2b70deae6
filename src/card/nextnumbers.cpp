/*
 * Works out the next free sequence and inventory numbers for a new card. offeredNumbers reads both
 * numbers of every card in one select and passes each list to numberAfterHighest. That function
 * finds the highest trailing run of digits and raises it by one in place. Sequence numbers count
 * only when they are all digits, while inventory numbers may have text around their run.
 */
#include "card/nextnumbers.h"

#include "db/query.h"

namespace kelvo {
namespace {

// Both numbers are varchar(12) in karta.
constexpr int kNumberLength = 12;
// More digits than this do not fit a 64-bit number; no card number has them.
constexpr qsizetype kMaxDigits = 18;

struct DigitRun {
    qsizetype start = -1;
    qsizetype length = 0;
};

// Only ASCII digits are numbers here; other scripts' digits are text.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Steps back over trailing non-digits, then back over the digits before them, so "A12B" gives
// start 1, length 2; text without a digit gives start -1.
DigitRun lastDigitRun(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && !isDigit(text[end - 1]))
        --end;
    qsizetype start = end;
    while (start > 0 && isDigit(text[start - 1]))
        --start;
    return start == end ? DigitRun{} : DigitRun{start, end - start};
}

} // namespace

QString numberAfterHighest(const QStringList& numbers, bool wholeNumbersOnly, int maxLength) {
    QString highest;
    DigitRun highestRun;
    qulonglong highestValue = 0;
    for (const QString& raw : numbers) {
        const QString number = raw.trimmed();
        const DigitRun run = lastDigitRun(number);
        // Runs over 18 digits are skipped, since their value could overflow the 64-bit number.
        if (run.start < 0 || run.length > kMaxDigits)
            continue;
        // "2024/099" is skipped here, because its run of 3 digits is shorter than its 8
        // characters.
        if (wholeNumbersOnly && run.length != number.size())
            continue;
        bool ok = false;
        const qulonglong value = number.mid(run.start, run.length).toULongLong(&ok);
        if (!ok)
            continue;
        // The >= lets the later of equal values win: of "A7" and "B07", "B07" is kept and gives
        // "B08".
        if (highest.isEmpty() || value >= highestValue) {
            highest = number;
            highestRun = run;
            highestValue = value;
        }
    }
    if (highest.isEmpty())
        return QString();
    // Zero-padded to the old run's width, growing only when the value needs more digits: 099 gives
    // 100, 999 gives 1000.
    const QString digits =
        QStringLiteral("%1").arg(highestValue + 1, int(highestRun.length), 10, QLatin1Char('0'));
    QString next = highest;
    next.replace(highestRun.start, highestRun.length, digits);
    // Twelve nines would become a 13-character number, so the result is empty rather than cut.
    return next.size() > maxLength ? QString() : next;
}

OfferedNumbers offeredNumbers(Connection& connection) {
    Query cards(connection);
    cards.openText(QStringLiteral("select pora_cislo, cislokarty from karta order by id"));
    QStringList sequenceNumbers;
    QStringList inventoryNumbers;
    const int sequence = cards.fieldIndex(QStringLiteral("pora_cislo"));
    const int inventory = cards.fieldIndex(QStringLiteral("cislokarty"));
    for (int row = 0; row < cards.rowCount(); ++row) {
        sequenceNumbers << cards.valueAt(row, sequence).toString();
        inventoryNumbers << cards.valueAt(row, inventory).toString();
    }
    return {numberAfterHighest(sequenceNumbers, true, kNumberLength),
            numberAfterHighest(inventoryNumbers, false, kNumberLength)};
}

} // namespace kelvo
