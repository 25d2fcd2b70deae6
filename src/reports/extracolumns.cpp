#include "reports/extracolumns.h"

namespace kelvo {
namespace {

// One text per key, telling NULL from an empty text.
QString keyText(const std::vector<QVariant>& values) {
    QString key;
    for (const QVariant& value : values) {
        key += value.isValid() ? QLatin1Char('=') + value.toString() : QStringLiteral("~");
        key += QChar(0x1f);
    }
    return key;
}

int columnOf(const ResultSet& result, const QString& name) {
    for (size_t i = 0; i < result.fields.size(); ++i)
        if (result.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

void ExtraColumnsSource::set(ReportDataSource& rows, ResultSet extra, const QStringList& keys) {
    rows_ = &rows;
    extra_ = std::move(extra);
    keyFields_.clear();
    extraFields_.clear();
    rowsByKey_.clear();
    handedOut_.clear();
    currentMatch_ = -2;
    matchAt_.clear();

    std::vector<int> extraKeys;
    for (const QString& key : keys) {
        keyFields_.push_back(rows.fieldIndex(key));
        extraKeys.push_back(columnOf(extra_, key));
    }
    for (int i = 0; i < int(extra_.fields.size()); ++i)
        if (std::find(extraKeys.begin(), extraKeys.end(), i) == extraKeys.end())
            extraFields_.push_back(i);

    const size_t width = extra_.fields.size();
    for (int row = 0; row < extra_.rowCount(); ++row) {
        std::vector<QVariant> values;
        for (int column : extraKeys)
            values.push_back(column < 0 ? QVariant() : extra_.cells[row * width + size_t(column)]);
        rowsByKey_[keyText(values)].push_back(row);
    }
}

int ExtraColumnsSource::fieldCount() const {
    return rows_ ? rows_->fieldCount() + int(extraFields_.size()) : 0;
}

QString ExtraColumnsSource::fieldName(int index) const {
    if (!rows_ || index < 0)
        return {};
    const int own = rows_->fieldCount();
    if (index < own)
        return rows_->fieldName(index);
    index -= own;
    return index < int(extraFields_.size()) ? extra_.fields[size_t(extraFields_[index])].name
                                            : QString();
}

void ExtraColumnsSource::first() {
    currentMatch_ = -2;
    if (!rows_)
        return;
    rows_->first();
    // The matches kept are those of the same rows: a walk again meets them as before.
    if (rows_->position() < 0)
        handedOut_.clear();
}

void ExtraColumnsSource::seek(int position) {
    currentMatch_ = -2;
    if (rows_)
        rows_->seek(position);
}

void ExtraColumnsSource::next() {
    currentMatch_ = -2;
    if (rows_)
        rows_->next();
}

QString ExtraColumnsSource::keyOfCurrentRow() const {
    std::vector<QVariant> values;
    for (int field : keyFields_)
        values.push_back(rows_->value(field));
    return keyText(values);
}

int ExtraColumnsSource::matchOfCurrentRow() const {
    if (currentMatch_ != -2)
        return currentMatch_;
    const int position = rows_->position();
    if (position >= 0 && position < int(matchAt_.size()) && matchAt_[size_t(position)] != -2)
        return currentMatch_ = matchAt_[size_t(position)];
    const QString key = keyOfCurrentRow();
    const auto found = rowsByKey_.constFind(key);
    int& taken = handedOut_[key];
    currentMatch_ = found != rowsByKey_.constEnd() && taken < int(found->size())
                        ? (*found)[size_t(taken++)]
                        : -1;
    if (position >= 0) {
        if (position >= int(matchAt_.size()))
            matchAt_.resize(size_t(position) + 1, -2);
        matchAt_[size_t(position)] = currentMatch_;
    }
    return currentMatch_;
}

QVariant ExtraColumnsSource::value(int field) const {
    if (!rows_ || rows_->eof() || field < 0)
        return {};
    const int own = rows_->fieldCount();
    if (field < own)
        return rows_->value(field);
    field -= own;
    if (field >= int(extraFields_.size()))
        return {};
    const int match = matchOfCurrentRow();
    if (match < 0)
        return {};
    return extra_.cells[size_t(match) * extra_.fields.size() + size_t(extraFields_[field])];
}

} // namespace kelvo
