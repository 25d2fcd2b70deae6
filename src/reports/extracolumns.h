#pragma once

#include "db/connection.h"
#include "reports/datasource.h"

#include <functional>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <vector>

namespace kelvo {

// The rows of a print's own data set with further columns beside them, taken
// from the rows of a second statement and matched to each row by the values of
// key columns that both have. Templates reach the further columns as if the
// data set had them, so a print can offer more than its own statement gives
// without changing that statement.
//
// The second statement's rows may come in any order. Where several rows share
// a key, they are handed out in their order, each once in a walk of the rows,
// so that every one of them is counted once in a total. A row without a match
// has NULL in the further columns. Over rows that can seek, the match of each
// row is kept once made, so that a walk taken up again in the middle (a page
// laid out again) meets the same rows beside it as the first walk did.
class ExtraColumnsSource final : public ReportDataSource {
  public:
    // The key values of one row, in the order of the key columns.
    using Key = std::vector<QVariant>;
    // The keys of up to `count` rows from the walk's position `position` on,
    // in the order the walk meets them (fewer at the end of the rows).
    using KeysAhead = std::function<std::vector<Key>(int position, int count)>;
    // The second statement's rows of these keys, key columns included. Throws
    // DbError when they cannot be read.
    using ReadExtra = std::function<ResultSet(const std::vector<Key>& keys)>;

    // The keys a walk asks for at once: few for the first pages, more as the
    // walk goes on, so that the first page is not kept waiting for the rest.
    static constexpr int kFirstChunk = 150;
    static constexpr int kLargestChunk = 4800;

    ExtraColumnsSource() = default;

    // `extra` holds the key columns (by name, ignoring case) and the further
    // ones; the further columns are those of `extra` that are no keys.
    void set(ReportDataSource& rows, ResultSet extra, const QStringList& keys);
    // The same with the second statement read a chunk of keys at a time as the
    // walk reaches them: the keys of the rows it will meet next, each key
    // once however often the rows are walked. `columns` names the further
    // columns, which templates see before any is read. A chunk that cannot be
    // read ends the rows there, with the reason as error().
    void setReadAhead(ReportDataSource& rows, const QStringList& keys, const QStringList& columns,
                      KeysAhead keysAhead, ReadExtra read);
    ReportDataSource* rows() const { return rows_; }

    int fieldCount() const override;
    QString fieldName(int index) const override;
    void first() override;
    void next() override;
    bool eof() const override { return !rows_ || rows_->eof() || !readError_.isEmpty(); }
    QVariant value(int field) const override;
    QString error() const override;
    int position() const override { return rows_ ? rows_->position() : -1; }
    void seek(int position) override;

  private:
    void clear(ReportDataSource& rows, const QStringList& keys);
    // Adds the rows of `extra` to those matched, their columns found by name.
    void addExtra(const ResultSet& extra);
    Key keyOfCurrentRow() const;
    int matchOfCurrentRow() const;
    // Reads the chunk of keys that holds the current row's, unless read before.
    void readAhead();

    ReportDataSource* rows_ = nullptr;
    QStringList keyNames_;
    std::vector<int> keyFields_;       // in the rows
    QStringList extraNames_;           // the further columns, as templates see them
    std::vector<QVariant> extraCells_; // row after row, extraNames_.size() values each
    int extraRows_ = 0;
    QHash<QString, std::vector<int>> rowsByKey_;
    // The walk so far: how many rows of each key were handed out, and the match
    // of the current row once it was asked for (-2 while not yet).
    mutable QHash<QString, int> handedOut_;
    mutable int currentMatch_ = -2;
    // The match of each row position made so far (-2 for a row not asked);
    // handedOut_ then counts what these rows took.
    mutable std::vector<int> matchAt_;

    // Reading ahead: the keys asked for so far, the size of the next chunk
    // and why the last one could not be read.
    KeysAhead keysAhead_;
    ReadExtra read_;
    QSet<QString> keysRead_;
    int nextChunk_ = kFirstChunk;
    QString readError_;
};

} // namespace kelvo
