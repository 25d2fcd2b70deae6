/*
 * Implements the case-insensitive field lookup shared by all sources and the memory source's walk,
 * whose current index runs from 0 to the row count, where it stands at eof.
 */
#include "reports/datasource.h"

#include <algorithm>

namespace kelvo {

int ReportDataSource::fieldIndex(const QString& name) const {
    const int count = fieldCount();
    for (int i = 0; i < count; ++i) {
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void MemoryDataSource::addRow(QVariantList values) {
    values.resize(names_.size());
    rows_.push_back(std::move(values));
}

void MemoryDataSource::next() {
    if (current_ < int(rows_.size()))
        ++current_;
}

void MemoryDataSource::seek(int position) {
    // Clamping puts a position past the end on eof and a negative one on the first row.
    current_ = std::clamp(position, 0, int(rows_.size()));
}

QVariant MemoryDataSource::value(int field) const {
    if (eof() || field < 0 || field >= int(names_.size()))
        return {};
    return rows_[size_t(current_)][field];
}

} // namespace kelvo
