#include "db/rowstore.h"

#include <algorithm>
#include <cstring>

namespace kelvo {
namespace {

// A cell's length byte: a length below kNullMark is the length itself; longer
// texts put their length in the two or four bytes that follow.
constexpr unsigned char kNullMark = 250;
constexpr unsigned char kTwoByteLength = 251;
constexpr unsigned char kFourByteLength = 252;

size_t prefixSize(const char* data, size_t length) {
    if (data == nullptr || length < kNullMark)
        return 1;
    return length <= 0xFFFF ? 3 : 5;
}

char* writeCell(char* out, const char* data, size_t length) {
    if (data == nullptr) {
        *out++ = char(kNullMark);
        return out;
    }
    if (length < kNullMark) {
        *out++ = char(length);
    } else if (length <= 0xFFFF) {
        *out++ = char(kTwoByteLength);
        *out++ = char(length & 0xFF);
        *out++ = char(length >> 8);
    } else {
        *out++ = char(kFourByteLength);
        for (int shift = 0; shift < 32; shift += 8)
            *out++ = char((length >> shift) & 0xFF);
    }
    std::memcpy(out, data, length);
    return out + length;
}

// Reads the length byte at `p`; gives where the text starts, its length, and
// nullptr for NULL.
const char* readCell(const char* p, size_t& length) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (u[0] < kNullMark) {
        length = u[0];
        return p + 1;
    }
    if (u[0] == kNullMark) {
        length = 0;
        return nullptr;
    }
    if (u[0] == kTwoByteLength) {
        length = size_t(u[1]) | size_t(u[2]) << 8;
        return p + 3;
    }
    length = size_t(u[1]) | size_t(u[2]) << 8 | size_t(u[3]) << 16 | size_t(u[4]) << 24;
    return p + 5;
}

// The first blocks are small, so that a data set of one row does not hold a
// megabyte; they double up to the full block size.
constexpr size_t kFirstBlockSize = 4096;

} // namespace

void RowStore::reset(std::vector<FieldType> types) {
    types_ = std::move(types);
    blocks_.clear();
    rows_.clear();
    overrides_.clear();
}

void RowStore::appendServerRow(const char* const* cells, const unsigned long* lengths) {
    size_t size = 0;
    for (size_t i = 0; i < types_.size(); ++i)
        size += prefixSize(cells[i], lengths[i]) + (cells[i] ? lengths[i] : 0);

    // A row starts below the block size, so that its offset fits its bits.
    const bool fits =
        !blocks_.empty() && blocks_.back().size() < kBlockSize &&
        blocks_.back().capacity() - blocks_.back().size() >= std::max<size_t>(size, 1);
    if (!fits) {
        if (blocks_.size() >= kMaxBlocks)
            throw DbError(QStringLiteral(
                "Výsledek dotazu je příliš velký, než aby se vešel do paměti programu."));
        const size_t previous = blocks_.empty() ? kFirstBlockSize / 2 : blocks_.back().capacity();
        // A row longer than a block gets a block of its own (it starts at offset 0).
        std::vector<char> block;
        block.reserve(std::max(size, std::min(previous * 2, kBlockSize)));
        blocks_.push_back(std::move(block));
    }
    std::vector<char>& block = blocks_.back();
    const size_t offset = block.size();
    rows_.push_back(std::uint32_t((blocks_.size() - 1) << kBlockBits | offset));
    block.resize(offset + size);
    char* out = block.data() + offset;
    for (size_t i = 0; i < types_.size(); ++i)
        out = writeCell(out, cells[i], cells[i] ? lengths[i] : 0);
}

void RowStore::finish() {
    if (!blocks_.empty())
        blocks_.back().shrink_to_fit();
    rows_.shrink_to_fit();
}

const char* RowStore::rowStart(std::uint32_t reference) const {
    return blocks_[reference >> kBlockBits].data() + (reference & (kBlockSize - 1));
}

RowStore::Text RowStore::text(int row, int field) const {
    const char* p = rowStart(rows_[size_t(row)]);
    size_t length = 0;
    for (int i = 0;; ++i) {
        const char* data = readCell(p, length);
        if (i == field)
            return {data, length};
        // A NULL is only its mark.
        p = data ? data + length : p + 1;
    }
}

QVariant RowStore::value(int row, int field) const {
    const std::uint32_t reference = rows_[size_t(row)];
    if (reference & kOverride)
        return overrides_[reference & ~kOverride][size_t(field)];
    const Text t = text(row, field);
    return fieldValue(types_[size_t(field)], t.data, t.length);
}

std::vector<QVariant> RowStore::rowValues(int row) const {
    const std::uint32_t reference = rows_[size_t(row)];
    if (reference & kOverride)
        return overrides_[reference & ~kOverride];
    std::vector<QVariant> values;
    values.reserve(types_.size());
    const char* p = rowStart(reference);
    for (size_t i = 0; i < types_.size(); ++i) {
        size_t length = 0;
        const char* data = readCell(p, length);
        values.push_back(fieldValue(types_[i], data, length));
        p = data ? data + length : p + 1;
    }
    return values;
}

void RowStore::makeOverride(int row) {
    std::uint32_t& reference = rows_[size_t(row)];
    if (reference & kOverride)
        return;
    std::vector<QVariant> values = rowValues(row);
    overrides_.push_back(std::move(values));
    reference = std::uint32_t(overrides_.size() - 1) | kOverride;
}

void RowStore::setRow(int row, std::vector<QVariant> values) {
    values.resize(types_.size());
    std::uint32_t& reference = rows_[size_t(row)];
    if (reference & kOverride) {
        overrides_[reference & ~kOverride] = std::move(values);
        return;
    }
    overrides_.push_back(std::move(values));
    reference = std::uint32_t(overrides_.size() - 1) | kOverride;
}

void RowStore::setValue(int row, int field, const QVariant& value) {
    makeOverride(row);
    overrides_[rows_[size_t(row)] & ~kOverride][size_t(field)] = value;
}

int RowStore::appendRow(std::vector<QVariant> values) {
    values.resize(types_.size());
    overrides_.push_back(std::move(values));
    rows_.push_back(std::uint32_t(overrides_.size() - 1) | kOverride);
    return rowCount() - 1;
}

void RowStore::eraseRow(int row) {
    const std::uint32_t reference = rows_[size_t(row)];
    // An override's slot stays (the other rows refer to theirs by index), but
    // its values go; a row's bytes in its block stay until the rows are reset.
    if (reference & kOverride)
        std::vector<QVariant>().swap(overrides_[reference & ~kOverride]);
    rows_.erase(rows_.begin() + row);
}

} // namespace kelvo
