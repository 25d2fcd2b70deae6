#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <utility>
#include <vector>

namespace kelvo {

// What the designer knows of a print before it runs: the report's variables
// (name, expression), one row of the data set and the print date.
struct SampleValues {
    std::vector<std::pair<QString, QString>> variables;
    QStringList fieldNames;
    QVariantList row; // empty: every field is empty
    QDate printDate;
};

// An item's text with its expressions worked out over `values` as the engine
// does, on page 1 of 1, line 1, sums 0. An expression that does not read, or
// names an unknown field, gives an empty piece: a sample never fails.
QString sampleText(const QString& text, const SampleValues& values);

} // namespace kelvo
