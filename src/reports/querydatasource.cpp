#include "reports/querydatasource.h"

namespace kelvo {

QString QueryDataSource::fieldName(int index) const {
    if (index < 0 || index >= fieldCount())
        return {};
    return query_->field(index).name;
}

void QueryDataSource::first() {
    error_.clear();
    eof_ = !query_ || !query_->isOpen() || query_->isEmpty();
    if (!eof_)
        query_->first();
}

void QueryDataSource::next() {
    if (eof_)
        return;
    // The data set stays on its last row at the end; only the walk is over.
    const int row = query_->currentRow();
    try {
        if (row < query_->rowCount() - 1 || query_->isFetching())
            query_->next(); // reads further rows of a streamed result
    } catch (const DbError& failure) {
        error_ = failure.message();
    }
    eof_ = query_->currentRow() == row;
}

QVariant QueryDataSource::value(int field) const {
    if (eof_ || field < 0 || field >= fieldCount())
        return {};
    return query_->valueAt(query_->currentRow(), field);
}

int QueryDataSource::position() const {
    if (!query_ || !query_->isOpen())
        return -1;
    // At the end the data set stays on its last row: the walk is one past it.
    return eof_ ? query_->rowCount() : query_->currentRow();
}

void QueryDataSource::seek(int position) {
    if (!query_ || !query_->isOpen())
        return;
    eof_ = position < 0 || position >= query_->rowCount();
    if (!eof_)
        query_->moveTo(position);
}

} // namespace kelvo
