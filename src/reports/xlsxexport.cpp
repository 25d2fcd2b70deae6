/*
 * Writes a ReportTable to an XLSX file with libxlsxwriter. The first row holds the bold column
 * titles and stays frozen while scrolling, and each table row follows it. Each column whose
 * template format is a number pattern gets its own spreadsheet number format, built once before
 * any row is written. Each cell is then written by its QVariant type: numbers, dates, date-times
 * and text. The file only becomes complete when workbook_close succeeds.
 */
#include "reports/xlsxexport.h"

#include <algorithm>
#include <QDateTime>
#include <QFile>
#include <xlsxwriter.h>

namespace kelvo {

namespace {

bool isNumberFormat(const QString& format) {
    if (format.isEmpty())
        return false;
    return std::all_of(format.begin(), format.end(), [](QChar c) {
        return c == u'#' || c == u'0' || c == u' ' || c == u'.' || c == u',';
    });
}

// A template's number pattern as a spreadsheet number format: a blank between
// digit places groups thousands, which the file writes as ',' (the spreadsheet
// shows its own group separator and decimal comma).
QByteArray numberFormat(const QString& pattern) {
    // Only two things carry over: whether the whole part has a blank, and how many characters
    // follow the point. "## ### ##0.00" splits into "## ### ##0" and "00", which gives "#,##0.00".
    // "0.###" gives "0.000", and a pattern without a blank, such as "#,##0", gives just "0".
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? pattern : pattern.left(point);
    const QString decimals = point < 0 ? QString() : pattern.mid(point + 1);
    QByteArray format = whole.contains(QLatin1Char(' ')) ? "#,##0" : "0";
    if (!decimals.isEmpty())
        format += "." + QByteArray(decimals.size(), '0');
    return format;
}

lxw_datetime toLxw(const QDateTime& dt) {
    // Milliseconds become a fraction of the seconds field, so 10:15:12.500 gives a second value of
    // 12.5.
    return {dt.date().year(), dt.date().month(),  dt.date().day(),
            dt.time().hour(), dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
}

} // namespace

// Returns false with the Czech message in *error either when the workbook cannot be created or
// when closing it fails. Formats must be added to the workbook before the cells that use them are
// written.
bool writeXlsx(const ReportTable& table, const QString& path, QString* error) {
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(fileName.constData());
    if (!workbook) {
        *error = QStringLiteral("Soubor „%1“ nelze zapsat.").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* title = workbook_add_format(workbook);
    format_set_bold(title);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");

    // Indexed by column number. A null entry writes numbers with the default cell format.
    std::vector<lxw_format*> numbers; // per column: its number format, or none
    for (size_t c = 0; c < table.columns.size(); ++c) {
        const TableColumn& column = table.columns[c];
        lxw_format* number = nullptr;
        if (isNumberFormat(column.format)) {
            number = workbook_add_format(workbook);
            format_set_num_format(number, numberFormat(column.format).constData());
        }
        numbers.push_back(number);
        worksheet_write_string(sheet, 0, lxw_col_t(c), column.title.toUtf8().constData(), title);
        // The width in characters is the title length plus 2, but never below 10. A 15-character
        // title gives 17, and a 3-character one gives 10.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             std::max<double>(10, column.title.size() + 2), nullptr);
    }
    // Splitting the sheet after row 0 keeps the titles in view while the data scrolls.
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_row_t row = 1;
    for (const QVariantList& cells : table.rows) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QVariant& value = cells[c];
            const auto column = lxw_col_t(c);
            // Invalid and null values are skipped, so the cell stays empty instead of holding an
            // empty string.
            if (!value.isValid() || value.isNull())
                continue;
            switch (value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                worksheet_write_number(sheet, row, column, value.toDouble(), numbers[size_t(c)]);
                break;
            case QMetaType::QDate: {
                // A plain date is written as midnight of that day and shown with the date-only
                // format.
                lxw_datetime dt = toLxw(value.toDate().startOfDay());
                worksheet_write_datetime(sheet, row, column, &dt, date);
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime moment = value.toDateTime();
                lxw_datetime dt = toLxw(moment);
                worksheet_write_datetime(sheet, row, column, &dt,
                                         moment.time() == QTime(0, 0) ? date : dateTime);
                break;
            }
            default: {
                const QString text = value.toString();
                // Empty text is not written, so the cell stays blank.
                if (!text.isEmpty())
                    worksheet_write_string(sheet, row, column, text.toUtf8().constData(), nullptr);
            }
            }
        }
        ++row;
    }
    // libxlsxwriter writes the file and frees the workbook here. Failures to write show up only in
    // this result.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("Soubor „%1“ nelze zapsat.").arg(path);
        return false;
    }
    return true;
}

} // namespace kelvo
