/*
 * Runs an SQL statement and holds its result as a data set that can be walked, edited and sorted.
 * The statement is kept as text and split into lines only when lines are asked for; changing the
 * text closes the set. Opening reads the rows through Connection into rows_, either at once or,
 * through openStreamed, in growing batches that fetchMore appends. order_ maps each shown position
 * to a stored row index and applySort rebuilds it, while current_ indexes order_. edit, setValue
 * and append fill an edit buffer that post turns into one insert or update of a single table, and
 * views follow through the reset, currentChanged, rowChanged, rowAppended and rowRemoved signals.
 */
#include "db/query.h"

#include "core/formats.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace kelvo {
namespace {

const QVariant kNull;

// The shortest text that reads back as the same double, e.g. 0.1 gives "0.1" rather than
// "0.10000000000000001". post and asString rely on this, so a Float written to the server keeps
// its exact value.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Float;
}

// Whether `value` rounds to a number that a decimal column with these digits
// holds. The server reads the shortest decimal text the value is written as and
// rounds it half away from zero, so the same text is examined here.
bool fitsDecimal(double value, int integerDigits, int decimals)
{
    // Example: 99.995 with integerDigits 2 and decimals 2 gives whole "99" and fraction "995". The
    // third fraction digit is '5', so it rounds up, and the kept digits "9999" are all 9s. That
    // makes three whole digits, and the value does not fit.
    const QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Leading zeros are stripped so that "0.5" counts no whole digits. With decimals 0 it still
    // rounds up to 1, since an empty kept string counts as all 9s.
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    qsizetype wholeDigits = whole.size();
    if (fraction.size() > decimals && fraction.at(decimals) >= QLatin1Char('5')) {
        // Rounding up carries into a new leading digit only when every kept digit is 9.
        const QString kept = whole + fraction.left(decimals);
        if (kept.count(QLatin1Char('9')) == kept.size())
            ++wholeDigits;
    }
    return wholeDigits <= integerDigits;
}

} // namespace

// The connection is held by reference, so it must outlive the query.
Query::Query(Connection& connection, QObject* parent) : QObject(parent), connection_(connection) {}

Query::~Query() = default;

// --- Text ---------------------------------------------------------------

void Query::clearText()
{
    // Closing first keeps the held rows from belonging to text other than the current one. An
    // empty list counts as already split.
    close();
    lines_.clear();
    linesSplit_ = true;
    text_.clear();
}

void Query::addLine(const QString& line)
{
    close();
    // Forces the split of text given by setText, so that the new line is appended to the lines it
    // already had.
    lines();
    lines_.append(line);
    text_ = lines_.join(QLatin1Char('\n'));
}

void Query::setLine(int index, const QString& line)
{
    close();
    lines();
    // Pads with empty lines: setLine(3, ...) on a one-line text gives four lines, the middle two
    // empty.
    while (lines_.size() <= index)
        lines_.append(QString());
    lines_[index] = line;
    text_ = lines_.join(QLatin1Char('\n'));
}

void Query::setText(const QString& text)
{
    close();
    text_ = text;
    lines_.clear();
    // Splitting is deferred: lines() splits text_ on '\n' the first time lines are asked for.
    linesSplit_ = false;
}

const QStringList& Query::lines() const
{
    // lines() is const but fills the cached list on demand, so lines_ and linesSplit_ are changed
    // through a const call.
    if (!linesSplit_) {
        lines_ = text_.split(QLatin1Char('\n'));
        linesSplit_ = true;
    }
    return lines_;
}

// --- Running ------------------------------------------------------------

void Query::open()
{
    if (open_)
        return;
    // readRows throws before open_ is set, so a failed statement leaves the set closed.
    readRows();
    startReading();
}

void Query::openStreamed()
{
    if (open_)
        return;
    // A pending edit is dropped, not posted, before the stream replaces the rows.
    clearEdit();
    try {
        stream_ = connection_.selectStream(text(), rows_);
    } catch (...) {
        // A failed start leaves the store empty, matching the closed state, before the error goes
        // on to the caller.
        rows_.clear();
        throw;
    }
    fields_ = stream_->fields();
    // -1 marks a field whose first case-insensitive namesake is not yet known (see
    // firstFieldNamedLike).
    firstNamedLike_.assign(fields_.size(), -1);
    order_.clear();
    // The first batch is read before startReading, so a first row exists when currentChanged is
    // emitted.
    fetchMore();
    // A sort needs every row before the first one is known.
    if (!sortField_.isEmpty() && sortOrder_ != SortOrder::None)
        fetchAll();
    startReading();
}

void Query::startReading()
{
    open_ = true;
    // reset is emitted with current_ at -1, so views rebuild before setCurrent names the first
    // row.
    applySort();
    current_ = -1;
    emit reset();
    setCurrent(order_.empty() ? -1 : 0);
}

bool Query::fetchMore()
{
    if (!stream_)
        return false;
    // A page or two of a print at first, then larger steps, so that the first
    // rows come at once and the rest without a call per row. A step waits for
    // its rows to arrive: a window laying out pages meanwhile stays answering
    // when one takes a few tens of milliseconds at most (the server sends some
    // 40 000 rows a second of the largest print).
    const int batch = std::clamp(rows_.rowCount(), 256, 2048);
    const int before = rows_.rowCount();
    // The rows read stay shown even when the rest cannot be read. (A result
    // read at once holds every row before the first fetch.)
    const auto showArrived = [&] {
        // Extends order_ with the stored indices of the new rows, unsorted. A sort has already
        // read every row (see openStreamed and sortBy), so it never meets a partial stream here.
        const int shown = int(order_.size());
        order_.resize(size_t(rows_.rowCount()));
        std::iota(order_.begin() + shown, order_.end(), shown);
    };
    try {
        // false means the result has ended; a null stream_ therefore means every row is held.
        if (!stream_->fetch(batch))
            stream_.reset();
    } catch (...) {
        // On failure the stream is dropped, the rows that arrived are still shown, and the error
        // is rethrown.
        stream_.reset();
        showArrived();
        throw;
    }
    showArrived();
    // Reports whether any row arrived; moveTo stops its loop on false.
    return rows_.rowCount() > before;
}

void Query::fetchAll()
{
    // Stops when the stream ends or fetchMore throws, which also resets stream_.
    while (stream_)
        fetchMore();
}

void Query::close()
{
    if (!open_)
        return;
    // A pending edit is discarded here, not written.
    clearEdit();
    open_ = false;
    stream_.reset();
    fields_.clear();
    firstNamedLike_.clear();
    rows_.clear();
    order_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    // reset is emitted only once the set is empty, so views read no stale rows.
    emit reset();
}

void Query::execute()
{
    // Runs the text as a statement without rows; rows already held are left untouched.
    connection_.execute(text());
}

void Query::executeText(const QString& sql)
{
    setText(sql);
    execute();
}

void Query::openText(const QString& sql)
{
    setText(sql);
    open();
}

void Query::refresh()
{
    if (!open_) {
        open();
        return;
    }
    // A pending edit is posted first, so the rows read again include it.
    if (editing_)
        post();

    // Remember the current row by its key, so that it stays current when the
    // rows come back in another order.
    QVariant key;
    // The first primary-key field of any table identifies the current row.
    int keyField = -1;
    for (int i = 0; i < fieldCount(); ++i) {
        if (fields_[i].primaryKey) {
            keyField = i;
            break;
        }
    }
    const int oldPosition = current_;
    // When the set has no key field, position falls back to the old index, clamped: old position 7
    // with 5 new rows gives 4.
    if (keyField >= 0 && current_ >= 0)
        key = cell(order_[current_], keyField);

    readRows();
    applySort();
    int position = order_.empty() ? -1 : std::clamp(oldPosition, 0, int(order_.size()) - 1);
    // A row with the remembered key overrides that position, wherever the sort put it.
    if (key.isValid()) {
        for (int row = 0; row < rowCount(); ++row) {
            if (cell(order_[row], keyField) == key) {
                position = row;
                break;
            }
        }
    }
    // current_ is set to -1 before reset so setCurrent always reports a change.
    current_ = -1;
    emit reset();
    setCurrent(position);
}

void Query::readRows() {
    // Read aside first: a failed statement leaves the rows held as they were.
    // A stream still arriving runs on a session of its own, so it goes on
    // meanwhile; its rest is dropped unread once the new rows are in.
    RowStore fresh;
    // selectInto throws before anything below runs, so the old rows, fields and stream stay as
    // they were.
    std::vector<FieldInfo> fields = connection_.selectInto(text(), fresh);
    stream_.reset();
    clearEdit();
    fields_ = std::move(fields);
    firstNamedLike_.assign(fields_.size(), -1);
    rows_ = std::move(fresh);
    // order_ is left in storage order; the callers apply the sort afterwards.
    order_.resize(size_t(rows_.rowCount()));
    std::iota(order_.begin(), order_.end(), 0);
}

// --- Navigation ---------------------------------------------------------

void Query::setCurrent(int row)
{
    current_ = row;
    // eof_ and bof_ are both set only for an empty set; first and last set theirs afterwards, as
    // setCurrent clears them otherwise.
    eof_ = bof_ = order_.empty();
    emit currentChanged(current_);
}

void Query::first()
{
    if (editing_)
        post();
    setCurrent(order_.empty() ? -1 : 0);
    bof_ = true;
}

void Query::last()
{
    if (editing_)
        post();
    // Every row is read first, so the position reached is the result's true last row.
    fetchAll();
    setCurrent(int(order_.size()) - 1);
    eof_ = true;
}

void Query::next()
{
    // A pending edit is written even when there is no next row: walking off the
    // end must not leave the last row's changes unposted.
    if (editing_)
        post();
    // At the last shown row, more rows are fetched before deciding that the end has been reached.
    if (current_ >= int(order_.size()) - 1)
        fetchMore();
    if (order_.empty() || current_ >= int(order_.size()) - 1) {
        eof_ = true;
        return;
    }
    setCurrent(current_ + 1);
}

void Query::prior()
{
    if (editing_)
        post();
    if (order_.empty() || current_ <= 0) {
        bof_ = true;
        return;
    }
    setCurrent(current_ - 1);
}

void Query::moveTo(int row)
{
    // Fetches until the wanted row is shown or the stream ends. The row is then clamped:
    // moveTo(1000) with 300 rows goes to 299, and a negative row goes to 0.
    while (row >= int(order_.size()) && fetchMore()) {
    }
    if (order_.empty())
        return;
    row = std::clamp(row, 0, int(order_.size()) - 1);
    // Moving to the current row posts nothing.
    if (row == current_)
        return;
    if (editing_)
        post();
    setCurrent(row);
}

// --- Fields -------------------------------------------------------------

int Query::fieldIndex(const QString& name) const
{
    // The program names fields as the server spells them, so an exact match is
    // tried first: it compares lengths and memory instead of folding the case
    // of every character of every field name on the way.
    for (int i = 0; i < fieldCount(); ++i) {
        // The exact match still returns the first case-insensitive namesake, so both passes agree.
        // With fields "Id" and "ID", asking for "ID" gives 0, as the second loop would.
        if (fields_[i].name == name)
            return firstFieldNamedLike(i);
    }
    for (int i = 0; i < fieldCount(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// What a search without regard to case finds for the name of field `index`.
int Query::firstFieldNamedLike(int index) const
{
    // The result is cached per field, since the same names are looked up again and again.
    int& first = firstNamedLike_[size_t(index)];
    if (first < 0) {
        first = index;
        for (int i = 0; i < index; ++i) {
            if (fields_[i].name.compare(fields_[index].name, Qt::CaseInsensitive) == 0) {
                first = i;
                break;
            }
        }
    }
    return first;
}

int Query::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Pole „%1“ v datové sadě neexistuje.").arg(name));
    return index;
}

QVariant Query::valueAt(int row, int fieldIndex) const
{
    // Out-of-range rows or fields give an invalid QVariant rather than throwing.
    if (row < 0 || row >= rowCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    // The row being edited shows its edit buffer, so views see values not yet posted.
    if (editing_ && row == current_)
        return editBuffer_[fieldIndex];
    return cell(order_[row], fieldIndex);
}

QVariant Query::currentValue(const QString& name) const {
    // A closed set gives an invalid value without checking the name; an open one throws for an
    // unknown name.
    if (!open_)
        return QVariant();
    const int index = requireField(name);
    if (current_ < 0 || current_ >= rowCount())
        return QVariant();
    if (editing_)
        return editBuffer_[index];
    return cell(order_[current_], index);
}

QVariant Query::value(const QString& name) const
{
    return currentValue(name);
}

QString Query::asString(const QString& name) const
{
    // NULL gives "", doubles their shortest text, dates ISO text, and date-times "yyyy-MM-dd
    // hh:mm:ss".
    const QVariant v = currentValue(name);
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return numberText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return v.toString();
    }
}

qint64 Query::asInteger(const QString& name) const
{
    const QVariant v = currentValue(name);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    bool ok = false;
    const qint64 number = v.toLongLong(&ok);
    // NULL and text that is not a number both give 0.
    return ok ? number : 0;
}

double Query::asFloat(const QString& name) const
{
    const QVariant v = currentValue(name);
    if (v.isNull())
        return 0;
    // Numeric columns hold doubles; only other types need the conversion.
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    bool ok = false;
    const double number = v.toDouble(&ok);
    return ok ? number : 0;
}

QDate Query::asDate(const QString& name) const
{
    const QVariant v = currentValue(name);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // Text is parsed as an ISO date; NULL or unparsable text gives an invalid QDate.
    return QDate::fromString(v.toString(), Qt::ISODate);
}

bool Query::isNull(const QString& name) const
{
    return value(name).isNull();
}

QVariant Query::normalized(const QVariant& value, const FieldInfo& field) const
{
    // Converts a value into its field's type or throws DbError naming the value and the field;
    // NULL passes through as an invalid QVariant.
    if (value.isNull())
        return QVariant();
    bool ok = true;
    QVariant result;
    switch (field.type) {
    case FieldType::Integer: {
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // A double is taken only when it is finite and whole: 3.0 becomes 3, while 3.5 is
            // refused.
            ok = std::isfinite(d) && d == std::trunc(d);
            result = qlonglong(d);
        } else {
            // Text is trimmed before parsing: " 42 " gives 42, while "4.2" is refused.
            result = value.toString().trimmed().toLongLong(&ok);
        }
        break;
    }
    case FieldType::Float: {
        const double d = value.typeId() == QMetaType::QString
                             ? value.toString().trimmed().toDouble(&ok)
                             : value.toDouble(&ok);
        ok = ok && std::isfinite(d);
        result = d;
        break;
    }
    case FieldType::Date:
        if (value.typeId() == QMetaType::QDateTime)
            result = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QDate)
            result = value;
        else
            result = QDate::fromString(value.toString(), Qt::ISODate);
        ok = result.toDate().isValid();
        break;
    case FieldType::DateTime:
        // A plain date becomes that day at midnight.
        result = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                    : value.toDateTime();
        ok = result.toDateTime().isValid();
        break;
    case FieldType::Text:
        // Text always passes here; its length and encoding are checked by refusal and quote.
        result = value.toString();
        break;
    }
    if (!ok) {
        throw DbError(QStringLiteral("„%1“ není platná hodnota pro pole %2.")
                          .arg(value.toString(), field.name));
    }
    return result;
}

void Query::setValue(const QString& name, const QVariant& value)
{
    if (!open_)
        throw DbError(QStringLiteral("Datová sada není otevřena."));
    const int index = requireField(name);
    // Setting a value starts an edit on its own. normalized throws after the edit has begun but
    // before the buffer changes.
    if (!editing_)
        edit();
    editBuffer_[index] = normalized(value, fields_[index]);
    modified_[index] = true;
    emit rowChanged(current_);
}

// --- Editing ------------------------------------------------------------

void Query::edit()
{
    if (editing_)
        return;
    if (!open_ || current_ < 0)
        throw DbError(QStringLiteral("Není vybrán žádný záznam k úpravě."));
    // The buffer starts as a copy of the stored row, so fields not set keep their stored values.
    editBuffer_ = rows_.rowValues(order_[current_]);
    modified_.assign(fields_.size(), false);
    editing_ = true;
}

void Query::append()
{
    if (!open_)
        throw DbError(QStringLiteral("Datová sada není otevřena."));
    if (editing_)
        post();
    // Every row is read first, so the new row is placed after the true last row.
    fetchAll(); // the new row goes after the last one
    if (fields_.empty())
        throw DbError(QStringLiteral("Datová sada nemá žádná pole."));
    // A row of invalid values is stored at once so views can show it. Its stored index goes at the
    // end of order_, even under a sort.
    order_.push_back(rows_.appendRow(std::vector<QVariant>(fields_.size())));
    editBuffer_.assign(fields_.size(), QVariant());
    modified_.assign(fields_.size(), false);
    editing_ = appending_ = true;
    const int row = int(order_.size()) - 1;
    emit rowAppended(row);
    setCurrent(row);
}

bool Query::isModified() const
{
    // An appended row counts as modified even before anything is typed into it.
    if (appending_)
        return true;
    if (!editing_)
        return false;
    const int stored = order_[current_];
    for (int i = 0; i < fieldCount(); ++i) {
        // A field set back to its stored value no longer counts as a change.
        if (modified_[i] && editBuffer_[i] != cell(stored, i))
            return true;
    }
    return false;
}

// Gives the message a value would be refused with, without sending anything; an empty string means
// it is accepted.
QString Query::refusal(const QString& name, const QVariant& value) const
{
    const FieldInfo& f = fields_[requireField(name)];
    QVariant typed;
    try {
        typed = normalized(value, f);
    } catch (const DbError& e) {
        return e.message();
    }
    if (typed.isNull())
        return {};
    if (f.type == FieldType::Text) {
        QByteArray bytes;
        try {
            bytes = encodeForServer(typed.toString());
        } catch (const DbError& e) {
            return e.message();
        }
        // One byte a character in cp1250: the column's length counts these bytes.
        if (f.maxLength > 0 && bytes.size() > f.maxLength)
            return kTextTooLongText;
    } else if (f.type == FieldType::Float && (f.integerDigits > 0 || f.decimals > 0)) {
        // Only fixed-point decimal columns have digit counts; other Float columns skip this check.
        if (!fitsDecimal(typed.toDouble(), f.integerDigits, f.decimals))
            return kNumberOutOfRangeText;
    }
    return {};
}

QString Query::tableOfField(int index) const
{
    return fields_[index].table;
}

// The first primary-key field that comes from `table`, or -1.
int Query::keyFieldOf(const QString& table) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (fields_[i].primaryKey && fields_[i].table == table)
            return i;
    }
    return -1;
}

// Dates go in double quotes; text is escaped and quoted by the connection, which throws for
// characters cp1250 lacks.
QString Query::sqlLiteral(const QVariant& value, const FieldInfo& field)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (field.type) {
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Float:
        return numberText(value.toDouble());
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("\"yyyy-MM-dd\""));
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("\"yyyy-MM-dd hh:mm:ss\""));
    case FieldType::Text:
        break;
    }
    return connection_.quote(value.toString());
}

void Query::post()
{
    if (!editing_)
        return;
    QString table;
    QString assignments;  // "a=1,b=2" of an update
    QString columns;      // "a,b" and "1,2" of an insert
    QString values;
    bool first = true;
    // Only modified fields are written, and all of them must come from one table and not be
    // computed.
    for (int i = 0; i < fieldCount(); ++i) {
        if (!modified_[i])
            continue;
        const FieldInfo& f = fields_[i];
        // E.g. editing columns of two joined tables, or a computed column, throws here before any
        // statement is sent.
        if (f.table.isEmpty() || (!table.isEmpty() && f.table != table))
            throw DbError(QStringLiteral("Pole %1 nelze zapsat do databáze.").arg(f.name));
        table = f.table;
        const QString literal = sqlLiteral(editBuffer_[i], f);
        if (!first) {
            assignments += QLatin1Char(',');
            columns += QLatin1Char(',');
            values += QLatin1Char(',');
        }
        first = false;
        if (appending_) {
            // originalName is the table's own column name, so an alias in the statement does not
            // reach the written SQL.
            columns += f.originalName;
            values += literal;
        } else {
            assignments += f.originalName;
            assignments += QLatin1Char('=');
            assignments += literal;
        }
    }

    const int stored = order_[current_];
    if (appending_) {
        // With no modified field, table stays empty.
        if (table.isEmpty()) {
            // Nothing typed into the new row: it is dropped, as an empty
            // appended row is in any grid.
            cancel();
            return;
        }
        connection_.execute(QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns +
                            QStringLiteral(") values (") + values + QLatin1Char(')'));
        const int keyField = keyFieldOf(table);
        // The auto-increment key is filled from lastInsertId before rereadRow, which needs the key
        // to find the new row.
        if (keyField >= 0 && fields_[keyField].autoIncrement)
            editBuffer_[keyField] = qlonglong(connection_.lastInsertId());
        rows_.setRow(stored, std::move(editBuffer_));
        clearEdit();
        if (keyField >= 0)
            rereadRow(table, keyField);
        emit rowChanged(current_);
        return;
    }

    // With nothing modified no statement is sent, and the edit simply ends.
    if (!table.isEmpty()) {
        const int keyField = keyFieldOf(table);
        if (keyField < 0)
            throw DbError(QStringLiteral("Záznam nelze zapsat: tabulka %1 nemá v datové sadě klíč.").arg(table));
        // The row is found by its stored key, not the edited one, so changing the key updates the
        // row under its old key.
        connection_.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + assignments +
                            QStringLiteral(" where ") + fields_[keyField].originalName + QLatin1Char('=') +
                            sqlLiteral(cell(stored, keyField), fields_[keyField]));
        // The edit buffer began as a copy of the row, so only what was set differs.
        rows_.setRow(stored, std::move(editBuffer_));
    }
    clearEdit();
    emit rowChanged(current_);
}

// Reads an inserted row back, so that it shows the defaults the server gave it.
void Query::rereadRow(const QString& table, int keyField)
{
    // Copies back only fields of `table`, matching columns by their names in that table,
    // case-insensitively. Anything but exactly one row leaves the stored row as it was.
    const int stored = order_[current_];
    const ResultSet fresh = connection_.select(
        QStringLiteral("select * from %1 where %2=%3")
            .arg(table, fields_[keyField].originalName, sqlLiteral(cell(stored, keyField), fields_[keyField])));
    if (fresh.rowCount() != 1)
        return;
    for (int i = 0; i < fieldCount(); ++i) {
        if (fields_[i].table != table)
            continue;
        for (size_t j = 0; j < fresh.fields.size(); ++j) {
            if (fresh.fields[j].originalName.compare(fields_[i].originalName, Qt::CaseInsensitive) == 0) {
                rows_.setValue(stored, i, fresh.cells[j]);
                break;
            }
        }
    }
}

void Query::cancel()
{
    if (!editing_)
        return;
    if (appending_) {
        // The placeholder row is removed; the current row becomes the one now at that position, or
        // the last row.
        const int row = current_;
        const int stored = order_[row];
        clearEdit();
        eraseStoredRow(stored);
        emit rowRemoved(row);
        setCurrent(order_.empty() ? -1 : std::min(row, int(order_.size()) - 1));
        return;
    }
    clearEdit();
    emit rowChanged(current_);
}

void Query::clearEdit()
{
    editing_ = appending_ = false;
    editBuffer_.clear();
    modified_.clear();
}

void Query::eraseStoredRow(int stored)
{
    rows_.eraseRow(stored);
    // Stored indices above the erased one shift down: erasing 3 from [5,3,1] leaves [4,1].
    order_.erase(std::find(order_.begin(), order_.end(), stored));
    for (int& r : order_) {
        if (r > stored)
            --r;
    }
}

void Query::deleteRow()
{
    // An unsaved new row is only dropped; nothing is sent to the server.
    if (editing_ && appending_) {
        cancel();
        return;
    }
    if (!open_ || current_ < 0)
        throw DbError(QStringLiteral("Nelze smazat záznam: datová sada je prázdná."));
    // A pending edit is discarded, not posted, before the row is deleted.
    cancel();
    // The first primary-key field, of whatever table, names the row to delete.
    int keyField = -1;
    for (int i = 0; i < fieldCount(); ++i) {
        if (fields_[i].primaryKey) {
            keyField = i;
            break;
        }
    }
    if (keyField < 0)
        throw DbError(QStringLiteral("Záznam nelze smazat: datová sada nemá klíč."));
    const int row = current_;
    const int stored = order_[row];
    connection_.execute(QStringLiteral("delete from %1 where %2=%3")
                            .arg(fields_[keyField].table, fields_[keyField].originalName,
                                 sqlLiteral(cell(stored, keyField), fields_[keyField])));
    eraseStoredRow(stored);
    emit rowRemoved(row);
    setCurrent(order_.empty() ? -1 : std::min(row, int(order_.size()) - 1));
}

// --- Locate -------------------------------------------------------------

bool Query::locate(const QString& name, const QVariant& wanted, Qt::CaseSensitivity cs)
{
    if (!open_)
        return false;
    const int index = requireField(name);
    // Every row is read, then searched in shown order; the first match becomes current.
    fetchAll();
    const FieldInfo& f = fields_[index];
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant v = cell(order_[row], index);
        bool equal = false;
        if (v.isNull() || wanted.isNull()) {
            // NULL matches only a wanted NULL or empty text.
            equal = v.isNull() && (wanted.isNull() || wanted.toString().isEmpty());
        } else if (isNumeric(f.type)) {
            bool ok = false;
            // Numbers are compared as doubles, so a wanted "12" matches the integer 12.
            const double number = wanted.typeId() == QMetaType::QString
                                      ? wanted.toString().trimmed().toDouble(&ok)
                                      : wanted.toDouble(&ok);
            equal = ok && v.toDouble() == number;
        } else if (f.type == FieldType::Date) {
            const QDate date = wanted.typeId() == QMetaType::QDate ? wanted.toDate()
                                                                 : QDate::fromString(wanted.toString(), Qt::ISODate);
            equal = v.toDate() == date;
        } else {
            // Text and date-times are compared by their text, with the given case sensitivity.
            equal = v.toString().compare(wanted.toString(), cs) == 0;
        }
        if (equal) {
            if (row != current_) {
                // A pending edit is posted only when the match is another row.
                if (editing_)
                    post();
                setCurrent(row);
            }
            return true;
        }
    }
    return false;
}

// --- Sort ---------------------------------------------------------------

void Query::sortBy(const QString& name, SortOrder order)
{
    // The stored index is taken first; it stays valid through post, fetchAll and the sort, while
    // the position does not.
    const int keepStored = current_ >= 0 ? order_[current_] : -1;
    if (editing_)
        post();
    fetchAll();
    // An empty name clears the sort.
    sortOrder_ = name.isEmpty() ? SortOrder::None : order;
    sortField_ = sortOrder_ == SortOrder::None ? QString() : name;
    applySort();
    // On a closed set the sort is only remembered; startReading applies it at the next opening.
    if (!open_)
        return;
    int position = order_.empty() ? -1 : 0;
    if (keepStored >= 0)
        position = int(std::find(order_.begin(), order_.end(), keepStored) - order_.begin());
    current_ = -1;
    emit reset();
    setCurrent(position);
}

void Query::applySort()
{
    // Starting from storage order each time, the stable sort keeps equal keys in the order the
    // server sent them.
    std::iota(order_.begin(), order_.end(), 0);
    const int index = sortField_.isEmpty() ? -1 : fieldIndex(sortField_);
    if (index < 0 || sortOrder_ == SortOrder::None || order_.empty())
        return;
    const bool descending = sortOrder_ == SortOrder::Descending;
    const FieldType type = fields_[index].type;
    // Descending swaps the arguments instead of reversing the result, so equal keys keep storage
    // order in both directions.
    auto ordered = [descending](auto less) {
        return [less, descending](int a, int b) { return descending ? less(b, a) : less(a, b); };
    };

    if (type == FieldType::Text) {
        // Czech collation, computed once per row, so that a click sorts a
        // hundred thousand rows without comparing strings over and over.
        QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
        collator.setNumericMode(false);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        const int rows = rows_.rowCount();
        keys.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r)
            keys.push_back(collator.sortKey(cell(r, index).toString()));
        std::stable_sort(order_.begin(), order_.end(),
                         ordered([&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; }));
        return;
    }

    auto number = [this, index, type](int r) -> double {
        const QVariant v = cell(r, index);
        // NULL sorts before any number when ascending and after all of them when descending.
        if (v.isNull())
            return -HUGE_VAL;
        if (type == FieldType::Date)
            return double(v.toDate().toJulianDay());
        if (type == FieldType::DateTime)
            return double(v.toDateTime().toMSecsSinceEpoch());
        return v.toDouble();
    };
    std::vector<double> keys(size_t(rows_.rowCount()));
    for (size_t r = 0; r < keys.size(); ++r)
        keys[r] = number(int(r));
    std::stable_sort(order_.begin(), order_.end(), ordered([&keys](int a, int b) { return keys[a] < keys[b]; }));
}

// --- Display ------------------------------------------------------------

void Query::setDisplayFormat(const QString& name, const QString& format)
{
    // Names are lowercased, so formats are found whatever the case of the field name.
    displayFormats_.insert(name.toLower(), format);
}

QString Query::displayFormat(const QString& name) const
{
    return displayFormats_.value(name.toLower());
}

QString Query::displayText(int row, int index, const QString& datePattern) const
{
    const QVariant v = valueAt(row, index);
    if (v.isNull())
        return QString();
    const FieldInfo& f = fields_[index];
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::Float: {
        const QString format = displayFormat(f.name);
        // A display format set for the field wins over the default text.
        if (!format.isEmpty())
            return formatNumber(v.toDouble(), format);
        if (f.type == FieldType::Integer)
            return QString::number(v.toLongLong());
        // Fifteen significant digits with a decimal comma: 1234.5 shows as "1234,5".
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case FieldType::Date:
        return v.toDate().toString(datePattern);
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of midnight is not shown, as a desktop shows a plain date.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(datePattern);
        return dt.date().toString(datePattern) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("H:mm:ss"));
    }
    case FieldType::Text:
        break;
    }
    return v.toString();
}

} // namespace kelvo
