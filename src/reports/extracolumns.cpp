/*
 * Joins a second statement's rows to each row of a report data source by matching key values,
 * compared through a single text form of each key. With set() every further row is loaded at once;
 * with setReadAhead() nothing is read until first(), seek() or next() reaches a row whose key has
 * not been read yet, and each such read fetches a growing chunk of keys. value() passes the
 * source's own fields through and finds further fields through matchOfCurrentRow(), which hands
 * out the rows sharing a key in order and remembers each position's match. A chunk that fails sets
 * readError_, which makes eof() true and becomes error().
 */
#include "reports/extracolumns.h"

#include <algorithm>

namespace kelvo {
namespace {

// One text per key, telling NULL from an empty text.
QString keyText(const ExtraColumnsSource::Key& values) {
    // A valid value is written as '=' and its text, NULL as '~', each followed by a separator, so
    // (NULL, "") and ("", NULL) give different texts and never meet in rowsByKey_.
    QString key;
    for (const QVariant& value : values) {
        key += value.isValid() ? QLatin1Char('=') + value.toString() : QStringLiteral("~");
        key += QChar(0x1f);
    }
    return key;
}

// The first column whose name matches ignoring case, or -1; addExtra turns a -1 column into NULL
// cells.
int columnOf(const ResultSet& result, const QString& name) {
    for (size_t i = 0; i < result.fields.size(); ++i)
        if (result.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

// Resets every match and read-ahead state; currentMatch_ -2 means the current row was not yet
// asked for, and nextChunk_ starts small again.
void ExtraColumnsSource::clear(ReportDataSource& rows, const QStringList& keys) {
    rows_ = &rows;
    keyNames_ = keys;
    keyFields_.clear();
    for (const QString& key : keys)
        keyFields_.push_back(rows.fieldIndex(key));
    extraNames_.clear();
    extraCells_.clear();
    extraRows_ = 0;
    rowsByKey_.clear();
    handedOut_.clear();
    currentMatch_ = -2;
    matchAt_.clear();
    keysAhead_ = {};
    read_ = {};
    keysRead_.clear();
    nextChunk_ = kFirstChunk;
    readError_.clear();
}

// The further columns are extra's non-key fields in extra's own order.
void ExtraColumnsSource::set(ReportDataSource& rows, ResultSet extra, const QStringList& keys) {
    clear(rows, keys);
    for (const FieldInfo& field : extra.fields)
        if (!keys.contains(field.name, Qt::CaseInsensitive))
            extraNames_ << field.name;
    addExtra(extra);
}

void ExtraColumnsSource::setReadAhead(ReportDataSource& rows, const QStringList& keys,
                                      const QStringList& columns, KeysAhead keysAhead,
                                      ReadExtra read) {
    clear(rows, keys);
    // The columns are known before any row is read, so fieldCount() and fieldName() answer at
    // once.
    extraNames_ = columns;
    keysAhead_ = std::move(keysAhead);
    read_ = std::move(read);
}

void ExtraColumnsSource::addExtra(const ResultSet& extra) {
    std::vector<int> keyColumns, columns;
    for (const QString& key : keyNames_)
        keyColumns.push_back(columnOf(extra, key));
    for (const QString& name : extraNames_)
        columns.push_back(columnOf(extra, name));
    // extraCells_ grows by extraNames_.size() values per row and extraRows_ keeps counting across
    // chunks, so with 2 further columns the fourth row read (index 3) sits at cells 6 and 7.
    const size_t width = extra.fields.size();
    const auto cell = [&](int row, int column) {
        return column < 0 ? QVariant() : extra.cells[size_t(row) * width + size_t(column)];
    };
    for (int row = 0; row < extra.rowCount(); ++row) {
        Key key;
        for (int column : keyColumns)
            key.push_back(cell(row, column));
        rowsByKey_[keyText(key)].push_back(extraRows_++);
        for (int column : columns)
            extraCells_.push_back(cell(row, column));
    }
}

int ExtraColumnsSource::fieldCount() const {
    return rows_ ? rows_->fieldCount() + int(extraNames_.size()) : 0;
}

QString ExtraColumnsSource::fieldName(int index) const {
    if (!rows_ || index < 0)
        return {};
    const int own = rows_->fieldCount();
    if (index < own)
        return rows_->fieldName(index);
    return extraNames_.value(index - own);
}

QString ExtraColumnsSource::error() const {
    if (!rows_)
        return {};
    const QString own = rows_->error();
    return own.isEmpty() ? readError_ : own;
}

void ExtraColumnsSource::first() {
    currentMatch_ = -2;
    readError_.clear();
    if (!rows_)
        return;
    rows_->first();
    // The matches kept are those of the same rows: a walk again meets them as before.
    if (rows_->position() < 0)
        handedOut_.clear();
    readAhead();
}

void ExtraColumnsSource::seek(int position) {
    currentMatch_ = -2;
    if (!rows_)
        return;
    rows_->seek(position);
    readAhead();
}

void ExtraColumnsSource::next() {
    currentMatch_ = -2;
    // After a failed chunk the walk stays where it stopped.
    if (!rows_ || !readError_.isEmpty())
        return;
    rows_->next();
    readAhead();
}

void ExtraColumnsSource::readAhead() {
    // Read when the walk arrives at a row rather than when a value is asked
    // for: a chunk that fails must end the rows before this one is printed
    // without its columns.
    if (!read_ || !readError_.isEmpty() || rows_->eof())
        return;
    const QString current = keyText(keyOfCurrentRow());
    // A key read before needs no read, even when its rows are met again.
    if (keysRead_.contains(current))
        return;
    const int position = rows_->position();
    // Rows without a position get a chunk of just the current key.
    std::vector<Key> ahead =
        position >= 0 && keysAhead_ ? keysAhead_(position, nextChunk_) : std::vector<Key>();
    // The current row comes first whatever the rows ahead say.
    ahead.insert(ahead.begin(), keyOfCurrentRow());
    std::vector<Key> chunk;
    QSet<QString> texts;
    for (Key& key : ahead) {
        const QString text = keyText(key);
        // Keys already read and duplicates within this chunk are dropped, so each key is asked for
        // once.
        if (keysRead_.contains(text) || texts.contains(text))
            continue;
        texts.insert(text);
        chunk.push_back(std::move(key));
    }
    try {
        addExtra(read_(chunk));
    } catch (const DbError& failure) {
        // keysRead_ is left unchanged, so the failed keys count as unread.
        readError_ = failure.message();
        return;
    }
    keysRead_.unite(texts);
    // Chunk sizes run 150, 300, 600, 1200, 2400, then 4800 for every later chunk.
    nextChunk_ = std::min(nextChunk_ * 2, kLargestChunk);
}

ExtraColumnsSource::Key ExtraColumnsSource::keyOfCurrentRow() const {
    Key values;
    for (int field : keyFields_)
        values.push_back(rows_->value(field));
    return values;
}

// Order of lookup: the cached current match, then the match recorded for this position, then the
// next unused row of the key. Where a key has rows 4 and 9, its first row gets 4, its second 9 and
// a third -1, giving NULL.
int ExtraColumnsSource::matchOfCurrentRow() const {
    if (currentMatch_ != -2)
        return currentMatch_;
    const int position = rows_->position();
    if (position >= 0 && position < int(matchAt_.size()) && matchAt_[size_t(position)] != -2)
        return currentMatch_ = matchAt_[size_t(position)];
    const QString key = keyText(keyOfCurrentRow());
    const auto found = rowsByKey_.constFind(key);
    int& taken = handedOut_[key];
    currentMatch_ = found != rowsByKey_.constEnd() && taken < int(found->size())
                        ? (*found)[size_t(taken++)]
                        : -1;
    // Only positioned rows are recorded, so a walk resumed at a position gets the same match
    // without taking another row.
    if (position >= 0) {
        if (position >= int(matchAt_.size()))
            matchAt_.resize(size_t(position) + 1, -2);
        matchAt_[size_t(position)] = currentMatch_;
    }
    return currentMatch_;
}

QVariant ExtraColumnsSource::value(int field) const {
    if (eof() || field < 0)
        return {};
    const int own = rows_->fieldCount();
    if (field < own)
        return rows_->value(field);
    field -= own;
    if (field >= int(extraNames_.size()))
        return {};
    const int match = matchOfCurrentRow();
    if (match < 0)
        return {};
    // The match's row starts at match × extraNames_.size(); the field is the offset within it.
    return extraCells_[size_t(match) * size_t(extraNames_.size()) + size_t(field)];
}

} // namespace kelvo
