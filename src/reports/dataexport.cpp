/*
 * Turns a template's data band into a table of titled columns and value rows, and writes that
 * table as semicolon-separated CSV. buildReportTable first parses and binds every expression
 * through one RowScope: the variables, then each value item, then the band's condition. A bad name
 * therefore fails before any row is read. It then walks the data source once, evaluating each
 * column per row and adding to the SUM slots after the row. csvText formats the cells by each
 * column's format, and writeCsv saves the result through QSaveFile.
 */
#include "reports/dataexport.h"

#include "reports/expression.h"
#include "reports/reportengine.h"
#include "reports/templatexml.h"
#include "reports/valueformat.h"

#include <algorithm>
#include <QSaveFile>

namespace kelvo {

namespace {

constexpr double kRowTolerance = 0.5; // mm: items this close in height share a row

struct Column {
    const ReportItem* item = nullptr;
    std::vector<TextPart> parts;
    ExprPtr visible; // null: always shown
};

// Evaluates data-band expressions row by row, as the layout does in the data
// band: LINE counts from 1, COUNT() and SUM() see the rows before this one.
class RowScope final : public EvalScope {
  public:
    // Null leaves fields unbound and unread; buildReportTable then yields the columns without
    // rows.
    ReportDataSource* source = nullptr;
    QDate printDate;
    qint64 line = 0;
    std::vector<std::pair<QString, ExprPtr>> variables;
    // The argument of each SUM node, indexed by the slot that bind() wrote into the node; a SUM
    // that appears twice gets two slots.
    std::vector<const Expr*> sumArguments;
    // Running total per slot, filled only after a row is evaluated, so a row's SUM excludes that
    // row.
    std::vector<double> sums;
    // How deep variables are evaluating each other; past 32 a variable yields an empty string
    // instead of recursing on.
    int depth = 0;

    QVariant field(int index) const override {
        return index < 0 || !source ? QVariant() : source->value(index);
    }
    QVariant variable(int index) override {
        const Expr* expr = variables[size_t(index)].second.get();
        if (!expr || depth > 32)
            return QString();
        ++depth;
        QVariant value = evaluate(*expr, *this);
        --depth;
        return value;
    }
    QVariant special(ExprKind kind) const override {
        switch (kind) {
        case ExprKind::Date:
            return printDate;
        case ExprKind::Line:
            return line;
        case ExprKind::Count:
            // LINE is already incremented for the current row, so 1 on the first row gives COUNT()
            // 0, the rows before it.
            return line - 1;
        default: // pages have no meaning outside the printed pages
            return {};
        }
    }
    QVariant sum(int slot) const override { return sums[size_t(slot)]; }

    int variableIndex(const QString& name) const {
        for (size_t i = 0; i < variables.size(); ++i) {
            if (variables[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    // Binds fields, variables and sums; a Czech reason when something is unknown.
    QString bind(Expr& root) {
        QString error;
        forEachNode(root, [&](Expr& node) {
            if (!error.isEmpty())
                return;
            if (node.kind == ExprKind::Field) {
                // Fields are checked by name only when the source reports fields; with no source
                // or zero fields the index is left as it was.
                if (node.dataSet.compare(kDataSetName, Qt::CaseInsensitive) != 0)
                    error = QStringLiteral("neznámá datová sada „%1“").arg(node.dataSet);
                else if (source && source->fieldCount() > 0 &&
                         (node.index = source->fieldIndex(node.name)) < 0)
                    error = QStringLiteral("datová sada %1 nemá pole „%2“")
                                .arg(kDataSetName, node.name);
            } else if (node.kind == ExprKind::Variable) {
                node.index = variableIndex(node.name);
                if (node.index < 0)
                    error = QStringLiteral("neznámá proměnná „%1“").arg(node.name);
            } else if (node.kind == ExprKind::Sum) {
                node.index = int(sumArguments.size());
                sumArguments.push_back(node.left.get());
            }
        });
        return error;
    }
};

// A text with no bracket holds no expression, so it is fixed text: a title candidate, never a
// column.
bool isPlainText(const ReportItem& item) {
    return item.kind == ItemKind::Text && !item.text.contains(QLatin1Char('['));
}

// Items grouped into rows by their top edge, each row from left to right.
std::vector<std::vector<const ReportItem*>> rowsOf(std::vector<const ReportItem*> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const ReportItem* a, const ReportItem* b) { return a->y < b->y; });
    std::vector<std::vector<const ReportItem*>> rows;
    for (const ReportItem* item : items) {
        // Compared with the row's first item, not the last, so rows do not drift: tops at 10, 10.4
        // and 10.8 give rows {10, 10.4} and {10.8}, since 10.8 − 10 = 0.8 > 0.5.
        if (rows.empty() || item->y - rows.back().front()->y > kRowTolerance)
            rows.emplace_back();
        rows.back().push_back(item);
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const ReportItem* a, const ReportItem* b) { return a->x < b->x; });
    return rows;
}

std::vector<const ReportItem*> plainTexts(const ReportBand& band) {
    std::vector<const ReportItem*> items;
    for (const ReportItem& item : band.items) {
        if (isPlainText(item) && !item.text.trimmed().isEmpty())
            items.push_back(&item);
    }
    return items;
}

// The header row item over most of `item`'s width, or null.
const ReportItem* titleOver(const ReportItem& item, const std::vector<const ReportItem*>& row) {
    const ReportItem* best = nullptr;
    double bestOverlap = 0;
    for (const ReportItem* header : row) {
        const double overlap =
            std::min(item.x + item.width, header->x + header->width) - std::max(item.x, header->x);
        const double narrower = std::min(item.width, header->width);
        // Needs overlap of at least half the narrower width. Example: item x 10 w 20 and header x
        // 25 w 30 overlap by min(30, 55) − max(10, 25) = 5, which is under 10, so that header is
        // not the title.
        if (narrower > 0 && overlap >= narrower / 2 && overlap > bestOverlap) {
            best = header;
            bestOverlap = overlap;
        }
    }
    return best;
}

// The field an item shows when it shows a single field, else empty.
QString singleFieldName(const Column& column) {
    if (column.parts.size() == 1 && column.parts[0].expr &&
        column.parts[0].expr->kind == ExprKind::Field)
        return column.parts[0].expr->name;
    return {};
}

int decimalsOf(const QString& format) {
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    // Counts every character after the first dot, so "# ##0.00" gives 2 and a format without a dot
    // gives 0.
    return point < 0 ? 0 : int(format.size() - point - 1);
}

bool isNumberFormat(const QString& format) {
    if (format.isEmpty())
        return false;
    // Only digit placeholders, spaces, dots and commas make a number format; anything else falls
    // back to 15 significant digits.
    return std::all_of(format.begin(), format.end(), [](QChar c) {
        return c == u'#' || c == u'0' || c == u' ' || c == u'.' || c == u',';
    });
}

QString csvCell(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull())
        return {};
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        text = isNumberFormat(format) ? QString::number(number, 'f', decimalsOf(format))
                                      : QString::number(number, 'g', 15);
        // Decimal comma, matching the semicolon separator. No thousands grouping is written, so "#
        // ##0.00" turns 1234.5 into "1234,50".
        text.replace(QLatin1Char('.'), QLatin1Char(','));
        break;
    }
    case QMetaType::QDate:
        text = value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A midnight time is taken to be a bare date and written without the time.
        text = dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy")
                                                    : QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        break;
    }
    default:
        text = value.toString();
    }
    // A cell holding the separator, a quote or a line break is quoted, with its quotes doubled:
    // a"b becomes "a""b".
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace

bool buildReportTable(const ReportTemplate& report, ReportDataSource* source,
                      const std::vector<std::pair<QString, QString>>& variables,
                      const QDate& printDate, ReportTable& table, QString* error) {
    // Reset first, so a failure or a template without a data band leaves an empty table; the
    // missing band is not an error.
    table = {};
    if (!report.masterData)
        return true;
    RowScope scope;
    scope.source = source;
    scope.printDate = printDate;
    // A name given twice takes its last expression, as in the layout.
    for (const auto& [name, expression] : variables) {
        int index = scope.variableIndex(name);
        if (index < 0) {
            index = int(scope.variables.size());
            scope.variables.emplace_back(name, nullptr);
        }
        ExprPtr& expr = scope.variables[size_t(index)].second;
        // A later empty expression clears an earlier one of the same name; a variable without an
        // expression evaluates to an empty string.
        expr = nullptr;
        if (expression.trimmed().isEmpty())
            continue;
        QString message;
        expr = parseExpression(expression, &message);
        if (!expr) {
            *error = QStringLiteral("proměnná „%1“: %2").arg(name, message);
            return false;
        }
    }
    for (auto& [name, expr] : scope.variables) {
        if (expr) {
            if (const QString message = scope.bind(*expr); !message.isEmpty()) {
                *error = TemplateError{0, message}.text();
                return false;
            }
        }
    }

    // The columns: the data band's items that show a value.
    std::vector<const ReportItem*> valueItems;
    for (const ReportItem& item : report.masterData->items) {
        // Lines, rectangles, images and fixed texts are skipped; each text with an expression
        // becomes one column, ordered top row first, then left to right.
        if (item.kind == ItemKind::Text && !isPlainText(item))
            valueItems.push_back(&item);
    }
    const auto dataRows = rowsOf(valueItems);
    std::vector<Column> columns;
    for (const auto& row : dataRows) {
        for (const ReportItem* item : row) {
            Column column{item, {}, nullptr};
            QString message;
            column.parts = parseText(item->text, &message);
            for (TextPart& part : column.parts) {
                // Binding stops at the first error, so the message names the first unknown name in
                // the text.
                if (message.isEmpty() && part.expr)
                    message = scope.bind(*part.expr);
            }
            if (message.isEmpty() && !item->visibleIf.trimmed().isEmpty()) {
                column.visible = parseExpression(item->visibleIf, &message);
                if (column.visible)
                    message = scope.bind(*column.visible);
            }
            if (!message.isEmpty()) {
                *error = TemplateError{item->sourceLine, message}.text();
                return false;
            }
            columns.push_back(std::move(column));
        }
    }

    // Their titles: the band that heads the data.
    std::vector<const ReportItem*> headerTexts;
    // Groups are tried from the last back to the first, and the first header with non-empty fixed
    // texts wins; the page header is used only when none has any.
    for (auto group = report.groups.rbegin(); group != report.groups.rend() && headerTexts.empty();
         ++group)
        headerTexts = plainTexts(group->header);
    if (headerTexts.empty() && report.pageHeader)
        headerTexts = plainTexts(*report.pageHeader);
    const auto headerRows = rowsOf(headerTexts);
    // Header rows are matched to data rows from the bottom: 3 header rows over 2 data rows skip
    // the top one, pairing header rows 1 and 2 with data rows 0 and 1.
    const size_t skipped =
        headerRows.size() > dataRows.size() ? headerRows.size() - dataRows.size() : 0;
    size_t columnIndex = 0;
    for (size_t r = 0; r < dataRows.size(); ++r) {
        for (size_t i = 0; i < dataRows[r].size(); ++i, ++columnIndex) {
            const Column& column = columns[columnIndex];
            const ReportItem* header = skipped + r < headerRows.size()
                                           ? titleOver(*column.item, headerRows[skipped + r])
                                           : nullptr;
            // Without a header above it, a column is named after its lone field, and failing that
            // after its own text.
            QString title = header ? header->text.simplified() : singleFieldName(column);
            if (title.isEmpty())
                title = column.item->text.simplified();
            table.columns.push_back({title, column.item->format});
        }
    }

    // A row the data band's condition hides is not printed, so it is not
    // exported either; it still counts, as in the print's LINE and sums. An item
    // hidden in a row keeps its column (the other rows have values there) and
    // leaves the cell empty, as the paper shows nothing in its place.
    ExprPtr rowVisible;
    if (!report.masterData->visibleIf.trimmed().isEmpty()) {
        QString message;
        rowVisible = parseExpression(report.masterData->visibleIf, &message);
        if (rowVisible)
            message = scope.bind(*rowVisible);
        if (!message.isEmpty()) {
            *error = TemplateError{report.masterData->sourceLine, message}.text();
            return false;
        }
    }

    // Every expression has been bound by now, so the table has its columns even when there is
    // nothing to read.
    if (!source)
        return true;
    scope.sums.assign(scope.sumArguments.size(), 0.0);
    for (source->first(); !source->eof(); source->next()) {
        ++scope.line;
        // The band condition is evaluated after LINE is incremented and before the cells, with
        // sums still excluding this row.
        const bool rowShown = !rowVisible || toCondition(evaluate(*rowVisible, scope));
        QVariantList cells;
        cells.reserve(qsizetype(columns.size()));
        for (const Column& column : columns) {
            if (!rowShown)
                break;
            if (column.visible && !toCondition(evaluate(*column.visible, scope))) {
                cells.push_back(QVariant());
                continue;
            }
            // A lone expression keeps its value's type, so csvCell can format numbers and dates;
            // mixed text is formatted here with the item's format.
            if (column.parts.size() == 1 && column.parts[0].expr) {
                cells.push_back(evaluate(*column.parts[0].expr, scope));
                continue;
            }
            QString text;
            for (const TextPart& part : column.parts)
                text += part.expr ? formatValue(evaluate(*part.expr, scope), column.item->format)
                                  : part.literal;
            cells.push_back(text);
        }
        if (rowShown)
            table.rows.push_back(std::move(cells));
        // Sums grow for hidden rows too, as on the printed page, and only after the row, which
        // keeps SUM() to the rows before it.
        for (size_t slot = 0; slot < scope.sumArguments.size(); ++slot)
            scope.sums[slot] += toNumber(evaluate(*scope.sumArguments[slot], scope));
    }
    return true;
}

bool buildReportTable(const ReportEngine& engine, ReportTable& table, QString* error) {
    // The print date is the engine clock's today, so DATE matches what a print made now would
    // show.
    return buildReportTable(engine.reportTemplate(), engine.dataSet(), engine.variables(),
                            engine.clock().today(), table, error);
}

QByteArray csvText(const ReportTable& table) {
    QString text;
    QStringList cells;
    for (const TableColumn& column : table.columns)
        cells << csvCell(column.title, QString());
    // Semicolons between cells and CRLF after each line, the header line included.
    text += cells.join(QLatin1Char(';')) + QLatin1String("\r\n");
    for (const QVariantList& row : table.rows) {
        cells.clear();
        // Every exported row has one cell per column, because a hidden row is never added to the
        // table.
        for (qsizetype i = 0; i < row.size(); ++i)
            cells << csvCell(row[i], table.columns[size_t(i)].format);
        text += cells.join(QLatin1Char(';')) + QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool writeCsv(const ReportTable& table, const QString& path, QString* error) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(csvText(table)) < 0 || !file.commit()) {
        *error = QStringLiteral("Soubor „%1“ nelze zapsat.").arg(path);
        return false;
    }
    return true;
}

} // namespace kelvo
