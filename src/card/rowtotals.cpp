/*
 * Builds the card window's totals line from its depreciation rows. planRowAmounts reads each row
 * of the data set into PlanRowAmounts. totalsOf sums the yearly accounting and tax amounts and
 * keeps the latest year's row. totalsCells and totalsText format those totals for the grid's cells
 * and the tooltip.
 */
#include "card/rowtotals.h"

#include "core/formats.h"
#include "db/query.h"

#include <cmath>

namespace kelvo {
namespace {

qint64 hundredths(double amount) {
    return std::llround(static_cast<long double>(amount) * 100);
}

QString amount(double value) {
    return formatNumber(value, kAmountFormat);
}

} // namespace

RowTotals totalsOf(const std::vector<PlanRowAmounts>& rows) {
    RowTotals totals;
    qint64 accounting = 0;
    qint64 tax = 0;
    for (const PlanRowAmounts& row : rows) {
        accounting += hundredths(row.accounting);
        tax += hundredths(row.tax);
        // Rows need not be in year order; with >= the later of equal years becomes the last row.
        if (totals.rows == 0 || row.year >= totals.last.year)
            totals.last = row;
        ++totals.rows;
    }
    // Divided back only once, so 0.10 and 0.20 add up to 30 hundredths and give 0.3 rather than a
    // float sum's remainder.
    totals.accounting = double(accounting) / 100;
    totals.tax = double(tax) / 100;
    return totals;
}

std::vector<PlanRowAmounts> planRowAmounts(const Query& rows) {
    std::vector<PlanRowAmounts> amounts;
    // A closed data set yields no rows, which the formatters show as a card without rows.
    if (!rows.isOpen())
        return amounts;
    // A column missing from the data set gives a negative index; the reads below then give 0
    // instead of failing.
    const auto field = [&rows](const char* name) { return rows.fieldIndex(QLatin1String(name)); };
    const int year = field("rok");
    const int accounting = field("korun_o");
    const int accountingAccumulated = field("opravka_u");
    const int accountingResidual = field("zh");
    const int tax = field("korun_do");
    const int taxAccumulated = field("opravka_d");
    const int taxResidual = field("zh_d");
    const auto number = [&rows](int row, int index) {
        return index < 0 ? 0.0 : rows.valueAt(row, index).toDouble();
    };
    amounts.reserve(size_t(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row) {
        PlanRowAmounts a;
        // The year is read as trimmed text, so a value that is not a number gives year 0.
        a.year = year < 0 ? 0 : rows.valueAt(row, year).toString().trimmed().toInt();
        a.accounting = number(row, accounting);
        a.accountingAccumulated = number(row, accountingAccumulated);
        a.accountingResidual = number(row, accountingResidual);
        a.tax = number(row, tax);
        a.taxAccumulated = number(row, taxAccumulated);
        a.taxResidual = number(row, taxResidual);
        amounts.push_back(a);
    }
    return amounts;
}

QHash<QString, QString> totalsCells(const RowTotals& totals) {
    // Without rows the cells stay blank.
    if (totals.rows == 0)
        return {};
    const PlanRowAmounts& last = totals.last;
    // Only the yearly amounts are summed; accumulated depreciation and residual values are running
    // values, so the last year's figures stand under them.
    return {{QStringLiteral("korun_o"), amount(totals.accounting)},
            {QStringLiteral("opravka_u"), amount(last.accountingAccumulated)},
            {QStringLiteral("zh"), amount(last.accountingResidual)},
            {QStringLiteral("korun_do"), amount(totals.tax)},
            {QStringLiteral("opravka_d"), amount(last.taxAccumulated)},
            {QStringLiteral("zh_d"), amount(last.taxResidual)}};
}

QString totalsText(const RowTotals& totals) {
    if (totals.rows == 0)
        return QStringLiteral("Karta nemá řádky odpisů.");
    const PlanRowAmounts& last = totals.last;
    return QStringLiteral("Součet KČ: %1, DO: %2. Na konci roku %3: Oprávka_U %4, ZH %5, "
                          "Oprávka_D %6, ZH_D %7.")
        .arg(amount(totals.accounting), amount(totals.tax), QString::number(last.year),
             amount(last.accountingAccumulated), amount(last.accountingResidual),
             amount(last.taxAccumulated), amount(last.taxResidual));
}

} // namespace kelvo
