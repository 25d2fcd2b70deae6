/*
 * Copies a list's rows into a report table: a header of titles and display formats, then each
 * row's values read by the field's position in the list. A closed list gives the header alone.
 */
#include "reports/listexport.h"

namespace kelvo {

ReportTable shownListTable(const Query& list, const std::vector<ShownColumn>& columns) {
    ReportTable table;
    std::vector<int> fields;
    for (const ShownColumn& column : columns) {
        table.columns.push_back({column.title, list.displayFormat(column.field)});
        fields.push_back(list.fieldIndex(column.field));
    }
    if (!list.isOpen())
        return table;
    table.rows.reserve(size_t(list.rowCount()));
    for (int row = 0; row < list.rowCount(); ++row) {
        QVariantList cells;
        cells.reserve(qsizetype(fields.size()));
        for (int field : fields)
            cells.push_back(field < 0 ? QVariant() : list.valueAt(row, field));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

} // namespace kelvo
