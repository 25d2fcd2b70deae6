#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace kelvo {

class Query;

// The amounts of one depreciation row that the card window's totals line reads.
struct PlanRowAmounts {
    int year = 0;
    double accounting = 0;            // korun_o, "KČ"
    double accountingAccumulated = 0; // opravka_u, "Oprávka_U"
    double accountingResidual = 0;    // zh, "ZH"
    double tax = 0;                   // korun_do, "DO"
    double taxAccumulated = 0;        // opravka_d, "Oprávka_D"
    double taxResidual = 0;           // zh_d, "ZH_D"
};

// What the plan adds up to: the sums of the yearly amounts, and where the last
// year leaves the accumulated depreciation and the residual values.
struct RowTotals {
    int rows = 0;
    double accounting = 0;
    double tax = 0;
    PlanRowAmounts last; // the row of the latest year (the later one of equal years)
};

// Sums are added up in hundredths, so that many rows of two decimals add up
// exactly.
RowTotals totalsOf(const std::vector<PlanRowAmounts>& rows);
// The rows of a card's depreciation data set, in the order shown.
std::vector<PlanRowAmounts> planRowAmounts(const Query& rows);

// The totals in a sentence (the line's tooltip).
QString totalsText(const RowTotals& totals);
// The totals line's cells under the rows grid's columns, by field: the sums
// under korun_o and korun_do, the last year's values under the other amounts.
// Empty without rows.
QHash<QString, QString> totalsCells(const RowTotals& totals);

} // namespace kelvo
