#pragma once

#include "db/connection.h"

#include <cstdint>
#include <QVariant>
#include <vector>

namespace kelvo {

// The rows of a data set, held as compactly as the server sent them: each
// row's cells as their text in the connection's code page, one after another,
// each behind a length byte (or a NULL mark), and one 32-bit reference per row.
// A cell becomes a QVariant only when it is read. A data set of a hundred
// thousand rows then takes about the bytes that came over the wire; a QVariant
// per cell would take six or seven times as much.
//
// A row that was edited or appended keeps its values as QVariants of its own
// (an override), since those no longer are the server's text.
class RowStore {
  public:
    // Drops every row and sets the fields the rows will have.
    void reset(std::vector<FieldType> types);
    void clear() { reset({}); }

    // Appends a row from the server's cells: `cells[i]` is the text of field i
    // (`lengths[i]` bytes), nullptr for NULL. Throws DbError when the rows do
    // not fit the store's address space.
    void appendServerRow(const char* const* cells, const unsigned long* lengths);
    // Gives back the room reserved for rows still to come; called after the last one.
    void finish();

    int rowCount() const { return int(rows_.size()); }
    int fieldCount() const { return int(types_.size()); }

    // The value of one cell in its field's type (see fieldValue()).
    QVariant value(int row, int field) const;
    std::vector<QVariant> rowValues(int row) const;

    // Replaces a row's values (the row is kept as an override from now on).
    void setRow(int row, std::vector<QVariant> values);
    void setValue(int row, int field, const QVariant& value);
    // Appends a row of values at the end; its position is the new last one.
    int appendRow(std::vector<QVariant> values);
    void eraseRow(int row);

  private:
    // A cell's text in place; `data` is nullptr for NULL.
    struct Text {
        const char* data;
        size_t length;
    };
    Text text(int row, int field) const;
    const char* rowStart(std::uint32_t reference) const;
    void makeOverride(int row);

    // A row reference: an override's index with kOverride set, otherwise the
    // block's index above kBlockBits and the row's offset in the block below.
    static constexpr std::uint32_t kOverride = 0x80000000u;
    static constexpr int kBlockBits = 20;
    static constexpr size_t kBlockSize = size_t(1) << kBlockBits;
    static constexpr size_t kMaxBlocks = size_t(1) << (31 - kBlockBits);

    std::vector<FieldType> types_;
    std::vector<std::vector<char>> blocks_;
    std::vector<std::uint32_t> rows_;
    std::vector<std::vector<QVariant>> overrides_;
};

} // namespace kelvo
