#pragma once

#include "db/query.h"
#include "reports/dataexport.h"

#include <vector>

namespace kelvo {

// A column of a list as its grid shows it: the field and the caption above it.
struct ShownColumn {
    QString field;
    QString title;
};

// The list as shown, for the spreadsheet exports: one row per row of `list` in
// its shown order (the sort and the filter of its statement as they are), one
// cell per column in the given order. Cells keep the field's own type, so
// amounts stay numbers and dates dates; an amount's display format gives its
// decimals. A column whose field the list lacks stays empty.
ReportTable shownListTable(const Query& list, const std::vector<ShownColumn>& columns);

} // namespace kelvo
