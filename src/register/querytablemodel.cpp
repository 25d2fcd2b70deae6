/*
 * Presents a Query to Qt's item views: each QueryColumn maps to a data-set field whose position is
 * looked up by name and cached, and rows_ holds the row count the views were last told, compared
 * with expectedRows whenever the data set signals a change. Edits arrive through setData, which
 * turns the typed text into a value for the field's type and writes it through the Query inside
 * runCommand, so a failure reaches the error box instead of the editor. goToRow writes a pending
 * edit before the current row moves. An editable grid may show one blank row after the last one
 * for appending.
 */
#include "register/querytablemodel.h"

#include "register/commandguard.h"

#include "db/dberror.h"

#include <exception>

namespace kelvo {

QueryTableModel::QueryTableModel(Query& query, std::vector<QueryColumn> columns,
                                 const DateFormat& dateFormat, MessageService& messages,
                                 QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns)),
      dateFormat_(dateFormat), messages_(messages) {
    // Field positions and the row count must be set before any view asks for data; the connections
    // then keep them in step with the data set.
    resolveFields();
    rows_ = expectedRows();
    // A reset of the data set may bring other fields, so the positions are looked up again there,
    // not only the row count.
    connect(&query_, &Query::reset, this, &QueryTableModel::resetFromQuery);
    connect(&query_, &Query::rowChanged, this, &QueryTableModel::onRowChanged);
    // An appended row takes the same path as a changed one, because while appending the blank row
    // is hidden and the count stays as it was.
    connect(&query_, &Query::rowAppended, this, &QueryTableModel::onRowChanged);
    connect(&query_, &Query::rowRemoved, this, &QueryTableModel::onRowRemoved);
}

int QueryTableModel::columnOf(const QString& field) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void QueryTableModel::setEditable(bool editable) {
    // Each setter resets the whole model, since editability, the blank row and locking change
    // flags and colours of every row.
    editable_ = editable;
    resetFromQuery();
}

void QueryTableModel::setAppendAllowed(bool allowed) {
    appendAllowed_ = allowed;
    resetFromQuery();
}

void QueryTableModel::setLockedRows(RowTest isLocked, QString reason, QVariant background) {
    isLocked_ = std::move(isLocked);
    lockedReason_ = std::move(reason);
    lockedBackground_ = std::move(background);
    resetFromQuery();
}

bool QueryTableModel::isLocked(int row) const {
    // The range check comes first, so the predicate never sees the blank row or a row the data set
    // no longer holds.
    return isLocked_ && row >= 0 && row < query_.rowCount() && isLocked_(query_, row);
}

int QueryTableModel::appendRow() const {
    // While a row is being appended it is itself the last row; the blank row
    // comes back once it is written or dropped.
    if (!editable_ || !appendAllowed_ || !query_.isOpen() || query_.isAppending())
        return -1;
    // The blank row sits just past the data: with 5 rows it is row 5.
    return query_.rowCount();
}

int QueryTableModel::expectedRows() const {
    return query_.rowCount() + (appendRow() >= 0 ? 1 : 0);
}

void QueryTableModel::resolveFields() {
    fieldIndexes_.clear();
    for (const QueryColumn& column : columns_)
        fieldIndexes_.push_back(query_.fieldIndex(column.field));
}

void QueryTableModel::resetFromQuery() {
    beginResetModel();
    resolveFields();
    rows_ = expectedRows();
    endResetModel();
}

// The data set has already changed when it signals, so the views are told of a
// grown row count as an insertion at the end and of anything else as a reset.
void QueryTableModel::onRowChanged(int row) {
    // Example: 5 rows plus the blank row make rows_ 6; after append() rowCount is 6 and the blank
    // row is hidden, so expectedRows is still 6 and only row 5 is reported as changed.
    const int expected = expectedRows();
    if (expected > rows_) {
        // Rows are inserted from the old end, rows_, to the new last row, expected - 1.
        beginInsertRows(QModelIndex(), rows_, expected - 1);
        rows_ = expected;
        endInsertRows();
    } else if (expected < rows_) {
        // A count that shrank cannot be placed as one removal here, so the views are reset
        // instead.
        resetFromQuery();
        return;
    }
    if (row >= 0 && row < rows_)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueryTableModel::onRowRemoved(int row) {
    // Example: with 5 stored rows, dropping the appended row 5 gives rowCount 5 plus the blank
    // row, 6, equal to rows_; deleting a stored row makes 5 and resets the views.
    if (expectedRows() != rows_ || row < 0 || row >= rows_) {
        resetFromQuery();
        return;
    }
    // A dropped appended row: its place is the blank row again.
    emit dataChanged(index(row, 0), index(rows_ - 1, columnCount() - 1));
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_)
        return QVariant();
    const QueryColumn& column = columns_[size_t(index.column())];
    if (role == Qt::TextAlignmentRole)
        return int(column.alignment);
    const int row = index.row();
    // The blank row shows empty text and has no colour, lock or tooltip.
    if (row >= query_.rowCount())
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(QString()) : QVariant();
    const int field = fieldIndexes_[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A column whose field is missing from the data set shows empty text instead of failing.
        return field < 0 ? QString() : query_.displayText(row, field, dateFormat_.pattern());
    case Qt::ForegroundRole:
        return rowColour_ ? rowColour_(query_, row) : QVariant();
    case Qt::BackgroundRole:
        return isLocked(row) ? lockedBackground_ : QVariant();
    case Qt::ToolTipRole:
        return isLocked(row) ? QVariant(lockedReason_) : QVariant();
    default:
        return QVariant();
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // The row indicator carries no numbers.
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (section < 0 || section >= columnCount())
        return QVariant();
    const QueryColumn& column = columns_[size_t(section)];
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == Qt::TextAlignmentRole)
        return int(column.titleAlignment);
    return QVariant();
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The blank row is never locked, since isLocked rejects rows past the data, so it is editable
    // wherever its column has a field.
    if (editable_ && fieldIndexes_[size_t(index.column())] >= 0 && !isLocked(index.row()))
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant QueryTableModel::parsedValue(const QString& typed, int fieldIndex) const {
    const FieldInfo& field = query_.field(fieldIndex);
    const QString text = typed.trimmed();
    // Text fields keep the typed value untrimmed, blanks included; for other types an empty entry
    // becomes a null QVariant.
    if (field.type == FieldType::Text)
        return typed;
    if (text.isEmpty())
        return QVariant();
    if (field.type == FieldType::Date || field.type == FieldType::DateTime) {
        // An unreadable date throws DbError, which runCommand in setData turns into the error box.
        const QDate date = dateFormat_.parse(text);
        if (!date.isValid())
            throw DbError(QStringLiteral("„%1“ není platné datum.").arg(text));
        return date;
    }
    // Numbers are typed as they are shown: a decimal comma, blanks between groups.
    QString number = text;
    // Example: "1 234,50" becomes "1234.50", handed to Query::setValue as text.
    number.remove(QLatin1Char(' '))
        .remove(QChar(0x00A0))
        .replace(QLatin1Char(','), QLatin1Char('.'));
    return number;
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!editable_ || role != Qt::EditRole || !index.isValid() || index.row() >= rows_)
        return false;
    const int field = fieldIndexes_[size_t(index.column())];
    if (field < 0)
        return false;
    const int row = index.row();
    // Typing nothing into the blank row appends nothing.
    if (isLocked(row) || (row == appendRow() && value.toString().trimmed().isEmpty()))
        return false;
    return runCommand(messages_, [&] {
        if (row == appendRow()) {
            // The new row becomes the current one, so the setValue below fills it.
            query_.append();
        } else {
            // An editor closed without a change leaves the row alone.
            if (value.toString() == query_.displayText(row, field, dateFormat_.pattern()))
                return;
            // setValue names no row and writes the current one, so the data set is moved to the
            // edited row first.
            if (row != query_.currentRow())
                query_.moveTo(row);
        }
        query_.setValue(query_.field(field).name, parsedValue(value.toString(), field));
    });
}

bool QueryTableModel::goToRow(int row) {
    return runCommand(messages_, [&] {
        // If this write fails, runCommand returns false before moveTo, so the data set stays on
        // the edited row with its typed values.
        if (query_.isEditing() && row != query_.currentRow())
            query_.post();
        if (row >= 0 && row < query_.rowCount())
            query_.moveTo(row);
    });
}

bool QueryTableModel::deleteRowAt(int row) {
    // Deleting the blank row of a non-empty table does nothing and reports success; on an empty
    // table the call goes on to deleteRow, whose refusal is shown.
    if (row >= 0 && row == appendRow() && !query_.isEmpty())
        return true;
    // The row is made current first; if the pending write of the row being left fails, nothing is
    // deleted.
    if (row >= 0 && row < query_.rowCount() && row != query_.currentRow() && !goToRow(row))
        return false;
    return runCommand(messages_, [&] { query_.deleteRow(); });
}

} // namespace kelvo
