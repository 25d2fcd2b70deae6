/*
 * Turns a report value into the text printed for it, choosing by the value's type. A format made
 * only of '#', '0', blanks, '.' and ',' counts as a number pattern, which only numbers and numeric
 * text use. Any other non-empty format is a date pattern, which only dates and date-times use.
 */
#include "reports/valueformat.h"

#include "core/formats.h"

#include <QDate>
#include <QDateTime>

namespace kelvo {

namespace {

// True only for a non-empty format whose every character is '#', '0', a blank, '.' or ','. "## ###
// ##0.00" passes, while "dd.MM.yyyy" fails at its first 'd'.
bool isNumberPattern(const QString& format) {
    if (format.isEmpty())
        return false;
    for (const QChar c : format) {
        if (c != u'#' && c != u'0' && c != u' ' && c != u'.' && c != u',')
            return false;
    }
    return true;
}

QString dateText(const QDate& date, const QString& format) {
    // A number pattern given to a date is ignored: a QDate formatted with "0.00" still prints as
    // dd.MM.yyyy.
    return date.toString(format.isEmpty() || isNumberPattern(format) ? QStringLiteral("dd.MM.yyyy")
                                                                     : format);
}

} // namespace

QString formatValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: // a condition printed as it is
        return value.toBool() ? QStringLiteral("ano") : QStringLiteral("ne");
    case QMetaType::QDate:
        return dateText(value.toDate(), format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight with no format counts as a plain date. One with a time
        // prints it down to the seconds.
        if (format.isEmpty() && dt.time() != QTime(0, 0))
            return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        if (!format.isEmpty() && !isNumberPattern(format))
            return dt.toString(format);
        return dateText(dt.date(), QString());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(),
                            isNumberPattern(format) ? format : QStringLiteral("0.##########"));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // With no number pattern an integer prints in plain digits, so 42 with a date pattern
        // gives "42".
        return isNumberPattern(format) ? formatNumber(value.toDouble(), format) : value.toString();
    default:
        break;
    }
    const QString text = value.toString();
    if (isNumberPattern(format)) {
        // Amounts that reach us as text still print in the amount format.
        bool ok = false;
        // The text is trimmed and a decimal comma becomes a point before parsing, so " 12,50 " is
        // read as 12.5. Text that still fails to parse is returned unchanged.
        const double number =
            QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            return formatNumber(number, format);
    }
    return text;
}

} // namespace kelvo
