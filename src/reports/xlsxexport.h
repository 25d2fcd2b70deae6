#pragma once

#include "reports/dataexport.h"

#include <QString>

namespace kelvo {

// The table as an XLSX workbook of one sheet: the titles in bold in the first
// row, then one row per data row. Numbers are numeric cells (amounts in the
// "# ##0.00" format where the template prints them so), dates are date cells
// shown as dd.mm.yyyy (with the time when they have one), texts are text cells;
// NULLs leave the cell empty. False with *error (Czech) when the file cannot be
// written.
bool writeXlsx(const ReportTable& table, const QString& path, QString* error);

} // namespace kelvo
