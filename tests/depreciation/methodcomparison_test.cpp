#include "depreciation/methodcomparison.h"
#include "support/cardwindowsets.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {

// The seeded rows (src/db/seed.sql) of groups 1 (3 years) and 2 (5 years).
ComparisonInput seeded(int group, double price, QDate inUse) {
    ComparisonInput input;
    input.price = price;
    input.groupNumber = group;
    input.years = group == 1 ? 3 : 5;
    input.inUse = inUse;
    input.straightLineRate =
        group == 1 ? RateRow{true, 20, 40, 33.3} : RateRow{true, 11, 22.25, 20};
    input.acceleratedRate = group == 1 ? RateRow{true, 3, 4, 3} : RateRow{true, 5, 6, 5};
    return input;
}

QString amount(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', 15) : QString();
}

// year|straight-line|accelerated|difference|cumulative|deferred tax|year's tax
QString rowText(const MethodComparisonRow& row) {
    return QStringList{QString::number(row.year), amount(row.straightLine), amount(row.accelerated),
                       amount(row.difference),    amount(row.cumulative),   amount(row.deferredTax),
                       amount(row.yearTax)}
        .join(QLatin1Char('|'));
}

struct ComparisonCase {
    const char* name;
    ComparisonInput input;
    double taxRate;
    QStringList years;
    QString total; // as a row of year 0
    QString straightLineNote;
    QString acceleratedNote;
};

class MethodComparisonTest : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(MethodComparisonTest, ComparesTheTaxPlansYearByYear) {
    const ComparisonCase& c = GetParam();
    const MethodPlan straightLine = taxPlan(c.input, DepreciationMethod::StraightLine);
    const MethodPlan accelerated = taxPlan(c.input, DepreciationMethod::Accelerated);
    EXPECT_EQ(straightLine.note, c.straightLineNote);
    EXPECT_EQ(accelerated.note, c.acceleratedNote);
    const MethodComparison comparison = compareMethods(straightLine, accelerated, c.taxRate);
    QStringList years;
    for (const MethodComparisonRow& row : comparison.years)
        years << rowText(row);
    EXPECT_EQ(years, c.years);
    EXPECT_EQ(rowText(comparison.total), c.total);
}

ComparisonCase withRates(ComparisonCase c, std::optional<RateRow> straightLine,
                         std::optional<RateRow> accelerated, int years) {
    if (straightLine)
        c.input.straightLineRate = *straightLine;
    if (accelerated)
        c.input.acceleratedRate = *accelerated;
    c.input.years = years;
    return c;
}

const ComparisonCase kCases[] = {
    // Price 100000, group 2 (5 years). Straight-line: 11 % = 11000, then
    // (100 - 11) / 4 = 22.25 % = 22250 four times. Accelerated (coefficient 5):
    // 100000 / 5 = 20000, 2 x 80000 / 5 = 32000, 2 x 48000 / 4 = 24000,
    // 2 x 24000 / 3 = 16000, 2 x 8000 / 2 = 8000.
    // Differences 20000 - 11000 = 9000, 32000 - 22250 = 9750, 1750, -6250,
    // -14250; cumulative 9000, 18750, 20500, 14250, 0. At 21 %: 9000 x 0.21 =
    // 1890, 18750 x 0.21 = 3937.50, 20500 x 0.21 = 4305, 14250 x 0.21 = 2992.50,
    // 0; the years' effects 1890, 3937.50 - 1890 = 2047.50, 4305 - 3937.50 =
    // 367.50, 2992.50 - 4305 = -1312.50, 0 - 2992.50 = -2992.50, together 0.
    {"Group2At21Percent",
     seeded(2, 100000, QDate(2014, 3, 15)),
     21,
     {"2014|11000|20000|9000|9000|1890|1890", "2015|22250|32000|9750|18750|3937.5|2047.5",
      "2016|22250|24000|1750|20500|4305|367.5", "2017|22250|16000|-6250|14250|2992.5|-1312.5",
      "2018|22250|8000|-14250|0|0|-2992.5"},
     "0|100000|100000|0|||0",
     {},
     {}},
    // Price 100000, group 1 (3 years), in use 2023. Straight-line: 20 % =
    // 20000, then (100 - 20) / 2 = 40 % = 40000 twice. Accelerated
    // (coefficient 3): 100 / 3 = 33.33 %, 33330; 2 x 66670 / 3 = 44446.67 up to
    // 44447; the last year the 22223 left. Differences 13330, 4447, -17777;
    // cumulative 13330, 17777, 0. At 19.5 %: 13330 x 0.195 = 2599.35;
    // 17777 x 0.195 = 3466.515, a half haller, away from zero 3466.52; 0.
    // Years: 2599.35, 3466.52 - 2599.35 = 867.17, -3466.52.
    {"Group1AtAHalfHallerRate",
     seeded(1, 100000, QDate(2023, 12, 31)),
     19.5,
     {"2023|20000|33330|13330|13330|2599.35|2599.35", "2024|40000|44447|4447|17777|3466.52|867.17",
      "2025|40000|22223|-17777|0|0|-3466.52"},
     "0|100000|100000|0|||0",
     {},
     {}},
    // No straight-line row for the group: the accelerated plan alone, nothing
    // compared, and a note for the straight-line method.
    withRates({"NoStraightLineRow",
               seeded(1, 100000, QDate(2023, 5, 1)),
               21,
               {"2023||33330||||", "2024||44447||||", "2025||22223||||"},
               "0||100000||||",
               "Tabulka rovnoměrných odpisů nemá řádek pro skupinu 1: rovnoměrný odpis nelze "
               "spočítat.",
               {}},
              RateRow{}, std::nullopt, 3),
    // No accelerated row: the straight-line plan alone.
    withRates({"NoAcceleratedRow",
               seeded(1, 90000, QDate(2023, 5, 1)),
               21,
               {"2023|18000|||||", "2024|36000|||||", "2025|36000|||||"},
               "0|90000|||||",
               {},
               "Tabulka zrychlených odpisů nemá řádek pro skupinu 1: zrychlený odpis nelze "
               "spočítat."},
              std::nullopt, RateRow{}, 3),
    // A group of one year cannot be depreciated straight-line (the later rate
    // divides by the years less one); an accelerated coefficient of 1 takes it
    // all in the one year.
    withRates({"OneYearGroup",
               seeded(1, 50000, QDate(2023, 5, 1)),
               21,
               {"2023||50000||||"},
               "0||50000||||",
               "Rovnoměrný odpis nelze spočítat: Chyba údaje pro výpočet odpisů - počet let "
               "odpisu!",
               {}},
              std::nullopt, RateRow{true, 1, 2, 1}, 1),
    // A first-year coefficient of 0 in the accelerated row.
    withRates({"AcceleratedCoefficientZero",
               seeded(2, 100000, QDate(2014, 3, 15)),
               21,
               {"2014|11000|||||", "2015|22250|||||", "2016|22250|||||", "2017|22250|||||",
                "2018|22250|||||"},
               "0|100000|||||",
               {},
               "Zrychlený odpis nelze spočítat: Chyba údaje pro výpočet odpisů - koeficient "
               "prvního roku!"},
              std::nullopt, RateRow{true, 0, 6, 5}, 5),
};

INSTANTIATE_TEST_SUITE_P(Cases, MethodComparisonTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The tax rate changes the tax columns only; a rate of 0 defers nothing.
TEST(MethodComparisonRateTest, TheRateChangesTheTaxColumnsOnly) {
    const ComparisonInput input = seeded(2, 100000, QDate(2014, 3, 15));
    const MethodPlan straightLine = taxPlan(input, DepreciationMethod::StraightLine);
    const MethodPlan accelerated = taxPlan(input, DepreciationMethod::Accelerated);
    const MethodComparison at21 = compareMethods(straightLine, accelerated, 21);
    const MethodComparison at0 = compareMethods(straightLine, accelerated, 0);
    ASSERT_EQ(at0.years.size(), at21.years.size());
    for (size_t i = 0; i < at0.years.size(); ++i) {
        EXPECT_EQ(at0.years[i].cumulative, at21.years[i].cumulative);
        EXPECT_EQ(at0.years[i].deferredTax, 0.0);
        EXPECT_EQ(at0.years[i].yearTax, 0.0);
    }
}

// The card's price, date and group, and the rate rows of both methods; the
// card's own method plays no part. Only selects are sent.
TEST(ComparisonInputOfCardTest, ReadsBothRateRowsAndRefusesAsThePlanGenerationDoes) {
    TestDatabase db{QStringLiteral("compare")};
    Connection connection{db.params()};
    CardWindowSets window{connection};
    window.open(insertCard(connection, 250000, QDate(2024, 3, 15), "2", ""));

    StatementLog log(connection);
    const CardComparisonInput read = comparisonInputOfCard(window.sets());
    ASSERT_EQ(read.refusal, "");
    EXPECT_EQ(read.groupLabel, "2");
    EXPECT_EQ(read.input.price, 250000);
    EXPECT_EQ(read.input.inUse, QDate(2024, 3, 15));
    EXPECT_EQ(read.input.groupNumber, 2);
    EXPECT_EQ(read.input.years, 5);
    EXPECT_TRUE(read.input.straightLineRate.found);
    EXPECT_EQ(read.input.straightLineRate.first, 11);
    EXPECT_TRUE(read.input.acceleratedRate.found);
    EXPECT_EQ(read.input.acceleratedRate.first, 5);
    EXPECT_EQ(log.statements, QStringList({"select * from def_odpisr where skupina=2\n",
                                           "select * from def_odpisz where skupina=2\n"}));

    // Without an accelerated row for group 4 the straight-line one is still read.
    db.admin().execute("delete from def_odpisz where skupina=4");
    window.card.setString("sk_odpisu", "4");
    const CardComparisonInput group4 = comparisonInputOfCard(window.sets());
    EXPECT_EQ(group4.refusal, "");
    EXPECT_EQ(group4.input.years, 20);
    EXPECT_TRUE(group4.input.straightLineRate.found);
    EXPECT_FALSE(group4.input.acceleratedRate.found);

    log.statements.clear();
    const struct {
        const char* column;
        QVariant value;
        const char* refusal;
    } refusals[] = {
        {"sk_odpisu", QStringLiteral("9"),
         "Není vyplněn údaj pro výpočet odpisů - skupina odpisu!"},
        {"sk_odpisu", QString(), "Není vyplněn údaj pro výpočet odpisů - skupina odpisu!"},
        {"do_pouziti", QVariant(), "Není vyplněn údaj pro výpočet odpisů - datum!"},
        {"cena", 0.0, "Není vyplněn údaj pro výpočet odpisů - cena!"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.column);
        window.card.setValue(QLatin1String(r.column), r.value);
        EXPECT_EQ(comparisonInputOfCard(window.sets()).refusal, QString::fromUtf8(r.refusal));
    }
    EXPECT_EQ(log.statements, QStringList());
}

} // namespace
