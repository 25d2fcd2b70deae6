#pragma once

#include "reports/datasource.h"
#include "reports/reporttemplate.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace kelvo {

class ReportEngine;

// One column of a report taken to a spreadsheet: a text item of the data band
// that shows a value.
struct TableColumn {
    QString title;  // the header text above the item, else the field's name
    QString format; // the item's display format ("## ### ##0.00", "dd.MM.yyyy", ...)
};

// A report's rows as a table: one row per data row, one cell per column. A cell
// whose item shows a single expression keeps that value's type (double or
// qlonglong for numbers, QDate/QDateTime for dates, QString for text, invalid
// for NULL); an item that mixes text and values gives the text as printed.
struct ReportTable {
    std::vector<TableColumn> columns;
    std::vector<QVariantList> rows;
};

// The data band's text items that show a value, in reading order (top to
// bottom, left to right), evaluated over every row of `source` from the first.
// Titles come from the plain texts of the band that heads the data: the
// innermost group header that has such texts, else the page header. Its last
// rows of texts stand over the data band's rows, and an item takes the text of
// its row that covers most of its width (at least half of the narrower one).
// False with *error (Czech) when an expression names an unknown field or
// variable.
bool buildReportTable(const ReportTemplate& report, ReportDataSource* source,
                      const std::vector<std::pair<QString, QString>>& variables,
                      const QDate& printDate, ReportTable& table, QString* error);

// The engine's template and variables over its bound rows, dated by its clock.
bool buildReportTable(const ReportEngine& engine, ReportTable& table, QString* error);

// The table as CSV for a Czech spreadsheet: UTF-8 with a byte-order mark, ';'
// between cells, CRLF line ends, the titles in the first line. Numbers have a
// decimal comma and no group separator (the decimals of the item's number
// format when it has one); dates are dd.MM.yyyy. A cell with ';', '"' or a line
// break is quoted, its quotes doubled.
QByteArray csvText(const ReportTable& table);
bool writeCsv(const ReportTable& table, const QString& path, QString* error);

} // namespace kelvo
