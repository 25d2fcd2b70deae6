#include "card/rowtotals.h"

#include <gtest/gtest.h>

using namespace kelvo;

namespace {

PlanRowAmounts row(int year, double accounting, double accumulated, double residual, double tax,
                   double taxAccumulated, double taxResidual) {
    return {year, accounting, accumulated, residual, tax, taxAccumulated, taxResidual};
}

// The straight-line plan of a price of 100 000 over five years (first year 11 %,
// then 22.25 %): 11 000 and four times 22 250, by hand.
TEST(RowTotals, SumsTheYearsAndTakesTheLastYearsBalances) {
    const RowTotals totals = totalsOf({
        row(2014, 11000, 11000, 89000, 11000, 11000, 89000),
        row(2015, 22250, 33250, 66750, 22250, 33250, 66750),
        row(2016, 22250, 55500, 44500, 22250, 55500, 44500),
        row(2017, 22250, 77750, 22250, 22250, 77750, 22250),
        row(2018, 22250, 100000, 0, 22250, 100000, 0),
    });
    EXPECT_EQ(totals.rows, 5);
    EXPECT_EQ(totalsText(totals),
              "Součet KČ: 100 000,00, DO: 100 000,00. Na konci roku 2018: Oprávka_U 100 000,00, "
              "ZH 0,00, Oprávka_D 100 000,00, ZH_D 0,00.");
    const QHash<QString, QString> cells = totalsCells(totals);
    EXPECT_EQ(cells.size(), 6);
    EXPECT_EQ(cells.value("korun_o"), "100 000,00");
    EXPECT_EQ(cells.value("korun_do"), "100 000,00");
    EXPECT_EQ(cells.value("opravka_u"), "100 000,00");
    EXPECT_EQ(cells.value("zh_d"), "0,00");
}

TEST(RowTotals, EdgeCases) {
    // Rows of a new card come in the order they were made: the latest year is
    // the last one, wherever it stands.
    const RowTotals unordered = totalsOf(
        {row(2016, 1, 3, 7, 2, 6, 4), row(2014, 1, 1, 9, 2, 2, 8), row(2015, 1, 2, 8, 2, 4, 6)});
    EXPECT_EQ(unordered.last.year, 2016);
    EXPECT_EQ(unordered.last.accountingResidual, 7);
    EXPECT_EQ(unordered.last.taxResidual, 4);

    // A thousand amounts of 0.10 are 100.00, not the sum of their binary approximations.
    const RowTotals cents =
        totalsOf(std::vector<PlanRowAmounts>(1000, row(2020, 0.1, 0, 0, 0.7, 0, 0)));
    EXPECT_EQ(cents.accounting, 100.0);
    EXPECT_EQ(cents.tax, 700.0);

    EXPECT_EQ(totalsText(totalsOf({})), "Karta nemá řádky odpisů.");
    EXPECT_TRUE(totalsCells(totalsOf({})).isEmpty());
}

} // namespace
