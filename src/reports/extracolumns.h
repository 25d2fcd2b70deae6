#pragma once

#include "db/connection.h"
#include "reports/datasource.h"

#include <QHash>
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
    ExtraColumnsSource() = default;

    // `extra` holds the key columns (by name, ignoring case) and the further
    // ones; the further columns are those of `extra` that are no keys.
    void set(ReportDataSource& rows, ResultSet extra, const QStringList& keys);
    ReportDataSource* rows() const { return rows_; }

    int fieldCount() const override;
    QString fieldName(int index) const override;
    void first() override;
    void next() override;
    bool eof() const override { return !rows_ || rows_->eof(); }
    QVariant value(int field) const override;
    QString error() const override { return rows_ ? rows_->error() : QString(); }
    int position() const override { return rows_ ? rows_->position() : -1; }
    void seek(int position) override;

  private:
    QString keyOfCurrentRow() const;
    int matchOfCurrentRow() const;

    ReportDataSource* rows_ = nullptr;
    ResultSet extra_;
    std::vector<int> keyFields_;   // in the rows
    std::vector<int> extraFields_; // in `extra_`, the columns offered
    QHash<QString, std::vector<int>> rowsByKey_;
    // The walk so far: how many rows of each key were handed out, and the match
    // of the current row once it was asked for (-2 while not yet).
    mutable QHash<QString, int> handedOut_;
    mutable int currentMatch_ = -2;
    // The match of each row position made so far (-2 for a row not asked);
    // handedOut_ then counts what these rows took.
    mutable std::vector<int> matchAt_;
};

} // namespace kelvo
