#include "depreciation/lifeplan.h"
#include "plantext.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {

const auto kStraight = DepreciationMethod::StraightLine;
const auto kAccelerated = DepreciationMethod::Accelerated;
const QDate kInUse(2024, 3, 15);

// Group 2 of the seed: straight-line 11 % in the first year, (100 - 11) / 4 =
// 22.25 % later, 20 % of an increased input price; accelerated coefficient 5
// in the first year, 5, 4, 3, 2 later, k' = 5 for an increased residual.
PlanInput straight(double price, int mode = 0) {
    return seededInput(kStraight, 2, price, kInUse, mode);
}
PlanInput accelerated(double price, int mode = 0) {
    return seededInput(kAccelerated, 2, price, kInUse, mode);
}

// Rows of the two base plans of 500000 from 2024, worked out by hand:
// straight-line 500000 x 11 % = 55000, then 500000 x 22.25 % = 111250 a year;
// accelerated 500000 / 5 = 100000, 2 x 400000 / 5 = 160000,
// 2 x 240000 / 4 = 120000, 2 x 120000 / 3 = 80000, 2 x 40000 / 2 = 40000.
const QString kSl2024 = "2024||11|55000|55000|445000|55000|55000|445000";
const QString kSl2025 = "2025||22.25|111250|166250|333750|111250|166250|333750";
const QString kAc2024 = "2024|5|20|100000|100000|400000|100000|100000|400000";
const QString kAc2025 = "2025|5|20|160000|260000|240000|160000|260000|240000";

struct LifeCase {
    const char* name;
    PlanInput input;
    LifeEvents events;
    QStringList rows; // rok|koef_o|procento_o|korun_do|opravka_d|zh_d|korun_o|opravka_u|zh
};

class LifePlanTest : public ::testing::TestWithParam<LifeCase> {};

TEST_P(LifePlanTest, FollowsTheLawYearByYear) {
    const LifePlan plan = lifePlan(GetParam().input, GetParam().events);
    ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
    EXPECT_EQ(rowTexts(plan.rows), GetParam().rows);
}

// The rows of the improvement of 100000 on 1.5.2026 over 500000 straight-line:
// the increased input price 600000 x 20 % = 120000 a year from 2026 until
// 600000 is depreciated: 286250, 406250, 526250, and 2029 takes the 73750 left.
const QStringList kSlImproved{
    kSl2024,
    kSl2025,
    "2026||20|120000|286250|313750|120000|286250|313750",
    "2027||20|120000|406250|193750|120000|406250|193750",
    "2028||20|120000|526250|73750|120000|526250|73750",
    "2029||20|73750|600000|0|73750|600000|0",
};
// The same over 500000 accelerated: residual 240000 + 100000 = 340000,
// 2 x 340000 / 5 = 136000 (residual 204000); 2 x 204000 / (5 - 1) = 102000;
// 2 x 102000 / (5 - 2) = 68000; 2 x 34000 / (5 - 3) = 34000.
const QStringList kAcImproved{
    kAc2024,
    kAc2025,
    "2026|5|20|136000|396000|204000|136000|396000|204000",
    "2027|4|25|102000|498000|102000|102000|498000|102000",
    "2028|3|33.33|68000|566000|34000|68000|566000|34000",
    "2029|2|50|34000|600000|0|34000|600000|0",
};
// Interrupted in 2026 (AccountingMode 0: accounting goes on as planned).
// Straight-line: 2026 claims 0 and 2027 to 2029 take 111250 each; the last
// one settles 500000 - 55000 - 3 x 111250 = 111250.
const QStringList kSlInterrupted{
    kSl2024,
    kSl2025,
    "2026||0|0|166250|333750|111250|277500|222500",
    "2027||22.25|111250|277500|222500|111250|388750|111250",
    "2028||22.25|111250|388750|111250|111250|500000|0",
    "2029||22.25|111250|500000|0|0|500000|0",
};
// Accelerated: 2026 claims 0, the residual 240000 stays; 2027 goes on with
// 2 x 240000 / 4 = 120000, 2028 2 x 120000 / 3 = 80000, 2029 40000.
const QStringList kAcInterrupted{
    kAc2024,
    kAc2025,
    "2026||0|0|260000|240000|120000|380000|120000",
    "2027|4|25|120000|380000|120000|80000|460000|40000",
    "2028|3|33.33|80000|460000|40000|40000|500000|0",
    "2029|2|50|40000|500000|0|0|500000|0",
};

const LifeCase kCases[] = {
    {"StraightLineImprovement",
     straight(500000),
     {{{QDate(2026, 5, 1), 100000}}, {}, {}},
     kSlImproved},
    {"AcceleratedImprovement",
     accelerated(500000),
     {{{QDate(2026, 5, 1), 100000}}, {}, {}},
     kAcImproved},
    // Two in one year add up to one increase of 100000.
    {"TwoImprovementsInOneYear",
     straight(500000),
     {{{QDate(2026, 10, 1), 40000}, {QDate(2026, 5, 1), 60000}}, {}, {}},
     kSlImproved},
    // A second one of 50000 in 2028: 650000 x 20 % = 130000 in 2028
    // (536250), and 2029 takes 650000 - 536250 = 113750.
    {"StraightLineTwoImprovements",
     straight(500000),
     {{{QDate(2026, 5, 1), 100000}, {QDate(2028, 3, 1), 50000}}, {}, {}},
     {kSl2024, kSl2025, "2026||20|120000|286250|313750|120000|286250|313750",
      "2027||20|120000|406250|193750|120000|406250|193750",
      "2028||20|130000|536250|113750|130000|536250|113750",
      "2029||20|113750|650000|0|113750|650000|0"}},
    // The second one starts k' again: 102000 + 50000 = 152000 in 2028,
    // 2 x 152000 / 5 = 60800 (91200 left); 2 x 91200 / 4 = 45600;
    // 2 x 45600 / 3 = 30400; 2 x 15200 / 2 = 15200.
    {"AcceleratedTwoImprovements",
     accelerated(500000),
     {{{QDate(2026, 5, 1), 100000}, {QDate(2028, 3, 1), 50000}}, {}, {}},
     {kAc2024, kAc2025, "2026|5|20|136000|396000|204000|136000|396000|204000",
      "2027|4|25|102000|498000|102000|102000|498000|102000",
      "2028|5|20|60800|558800|91200|60800|558800|91200",
      "2029|4|25|45600|604400|45600|45600|604400|45600",
      "2030|3|33.33|30400|634800|15200|30400|634800|15200",
      "2031|2|50|15200|650000|0|15200|650000|0"}},
    // Completed in the year of putting into use, it is part of the input
    // price: 600000 x 11 % = 66000, then 600000 x 22.25 % = 133500.
    {"ImprovementInTheFirstYear",
     straight(500000),
     {{{QDate(2024, 10, 1), 100000}}, {}, {}},
     {"2024||11|66000|66000|534000|66000|66000|534000",
      "2025||22.25|133500|199500|400500|133500|199500|400500",
      "2026||22.25|133500|333000|267000|133500|333000|267000",
      "2027||22.25|133500|466500|133500|133500|466500|133500",
      "2028||22.25|133500|600000|0|133500|600000|0"}},
    // After the plan of 100000 from 2014 has ended in 2018, 30000 in 2020
    // starts it again: 130000 x 20 % = 26000, then the 4000 left. 2019 has
    // nothing to depreciate and no row.
    {"StraightLineImprovementAfterThePlanEnded",
     seededInput(kStraight, 2, 100000, QDate(2014, 3, 15)),
     {{{QDate(2020, 6, 1), 30000}}, {}, {}},
     {"2014||11|11000|11000|89000|11000|11000|89000",
      "2015||22.25|22250|33250|66750|22250|33250|66750",
      "2016||22.25|22250|55500|44500|22250|55500|44500",
      "2017||22.25|22250|77750|22250|22250|77750|22250",
      "2018||22.25|22250|100000|0|22250|100000|0", "2020||20|26000|126000|4000|26000|126000|4000",
      "2021||20|4000|130000|0|4000|130000|0"}},
    // Accelerated: 2 x 30000 / 5 = 12000, 2 x 18000 / 4 = 9000,
    // 2 x 9000 / 3 = 6000, and the 3000 left.
    {"AcceleratedImprovementAfterThePlanEnded",
     seededInput(kAccelerated, 2, 100000, QDate(2014, 6, 1)),
     {{{QDate(2020, 6, 1), 30000}}, {}, {}},
     {"2014|5|20|20000|20000|80000|20000|20000|80000",
      "2015|5|20|32000|52000|48000|32000|52000|48000",
      "2016|4|25|24000|76000|24000|24000|76000|24000",
      "2017|3|33.33|16000|92000|8000|16000|92000|8000", "2018|2|50|8000|100000|0|8000|100000|0",
      "2020|5|20|12000|112000|18000|12000|112000|18000",
      "2021|4|25|9000|121000|9000|9000|121000|9000",
      "2022|3|33.33|6000|127000|3000|6000|127000|3000", "2023|2|50|3000|130000|0|3000|130000|0"}},
    {"StraightLineInterruption", straight(500000), {{}, {2026}, {}}, kSlInterrupted},
    {"AcceleratedInterruption", accelerated(500000), {{}, {2026}, {}}, kAcInterrupted},
    // Interrupted in the year of the improvement: 2027 claims what 2026 would
    // have, 2 x (240000 + 100000) / 5 = 136000, and so on one year later.
    {"ImprovementInAnInterruptedYear",
     accelerated(500000),
     {{{QDate(2026, 5, 1), 100000}}, {2026}, {}},
     {kAc2024, kAc2025, "2026||0|0|260000|340000|136000|396000|204000",
      "2027|5|20|136000|396000|204000|102000|498000|102000",
      "2028|4|25|102000|498000|102000|68000|566000|34000",
      "2029|3|33.33|68000|566000|34000|34000|600000|0", "2030|2|50|34000|600000|0|0|600000|0"}},
    // Disposed of in the first year: half of 500001 x 11 % = 55000.11, rounded
    // up 55001; half of it is 27500.5, rounded up 27501; 472500 remains.
    {"StraightLineDisposalInTheFirstYear",
     straight(500001),
     {{}, {}, QDate(2024, 9, 30)},
     {"2024||11|27501|27501|472500|27501|27501|472500"}},
    // Half of 100000 = 50000; 450000 remains.
    {"AcceleratedDisposalInTheFirstYear",
     accelerated(500000),
     {{}, {}, QDate(2024, 9, 30)},
     {"2024|5|20|50000|50000|450000|50000|50000|450000"}},
    // 500003: 55000.33 up to 55001, then 111250.6675 to the nearest 111251;
    // the last year 2028 would settle 500003 - 55001 - 3 x 111251 = 111249,
    // half of it 55624.5 rounds up to 55625; 55624 remains.
    {"StraightLineDisposalInTheLastYear",
     straight(500003),
     {{}, {}, QDate(2028, 2, 1)},
     {"2024||11|55001|55001|445002|55001|55001|445002",
      "2025||22.25|111251|166252|333751|111251|166252|333751",
      "2026||22.25|111251|277503|222500|111251|277503|222500",
      "2027||22.25|111251|388754|111249|111251|388754|111249",
      "2028||22.25|55625|444379|55624|55625|444379|55624"}},
    // Half of the last year's 40000 = 20000; 20000 remains.
    {"AcceleratedDisposalInTheLastYear",
     accelerated(500000),
     {{}, {}, QDate(2028, 2, 1)},
     {kAc2024, kAc2025, "2026|4|25|120000|380000|120000|120000|380000|120000",
      "2027|3|33.33|80000|460000|40000|80000|460000|40000",
      "2028|2|50|20000|480000|20000|20000|480000|20000"}},
    // AccountingMode 1: from March 55000 / 12 x 10 = 45833.33 in 2024; the
    // rest 9166.67 goes to the first year without a yearly amount, 2029,
    // which the interruption has made a tax year.
    {"InterruptionByMonths",
     straight(500000, 1),
     {{}, {2026}, {}},
     {"2024||11|55000|55000|445000|45833.33|45833.33|454166.67",
      "2025||22.25|111250|166250|333750|111250|157083.33|342916.67",
      "2026||0|0|166250|333750|111250|268333.33|231666.67",
      "2027||22.25|111250|277500|222500|111250|379583.33|120416.67",
      "2028||22.25|111250|388750|111250|111250|490833.33|9166.67",
      "2029||22.25|111250|500000|0|9166.67|500000|0"}},
    // By months the improved plan keeps its yearly amounts; 100000 / 12 x 10
    // is replaced by 45833.33 and the rest 9166.67 makes the extra year 2030
    // (no tax, the coefficient and rate of 2029). Residuals from 600000 after
    // 2026.
    {"ImprovementByMonths",
     straight(500000, 1),
     {{{QDate(2026, 5, 1), 100000}}, {}, {}},
     {"2024||11|55000|55000|445000|45833.33|45833.33|454166.67",
      "2025||22.25|111250|166250|333750|111250|157083.33|342916.67",
      "2026||20|120000|286250|313750|120000|277083.33|322916.67",
      "2027||20|120000|406250|193750|120000|397083.33|202916.67",
      "2028||20|120000|526250|73750|120000|517083.33|82916.67",
      "2029||20|73750|600000|0|73750|590833.33|9166.67", "2030||20|0|0|0|9166.67|600000|0"}},
    // Disposed of on 31.8.2027: tax half of 80000 = 40000; accounting the
    // months January to August, 80000 / 12 x 8 = 53333.33; 500000 -
    // (83333.33 + 160000 + 120000 + 53333.33) = 83333.34 remains.
    {"DisposalByMonths",
     accelerated(500000, 1),
     {{}, {}, QDate(2027, 8, 31)},
     {"2024|5|20|100000|100000|400000|83333.33|83333.33|416666.67",
      "2025|5|20|160000|260000|240000|160000|243333.33|256666.67",
      "2026|4|25|120000|380000|120000|120000|363333.33|136666.67",
      "2027|3|33.33|40000|420000|80000|53333.33|416666.66|83333.34"}},
    // Put into use in April: 100000 / 12 x 9 = 75000 in 2024, the rest 25000
    // stands for January to March of the extra year 2029. Disposed of on
    // 28.2.2029: two of its three months, 25000 / 3 x 2 = 16666.67.
    {"DisposalInTheExtraYear",
     seededInput(kAccelerated, 2, 500000, QDate(2024, 4, 1), 1),
     {{}, {}, QDate(2029, 2, 28)},
     {"2024|5|20|100000|100000|400000|75000|75000|425000",
      "2025|5|20|160000|260000|240000|160000|235000|265000",
      "2026|4|25|120000|380000|120000|120000|355000|145000",
      "2027|3|33.33|80000|460000|40000|80000|435000|65000",
      "2028|2|50|40000|500000|0|40000|475000|25000", "2029|2|50|0|0|0|16666.67|491666.67|8333.33"}},
};

INSTANTIATE_TEST_SUITE_P(Law, LifePlanTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LifePlan, WithoutEventsIsTheBasePlan) {
    for (const int mode : {0, 1})
        for (const auto method : {kStraight, kAccelerated}) {
            const PlanInput input = seededInput(method, 1, 99999, kInUse, mode);
            EXPECT_EQ(lifePlan(input, {}).rows, basePlan(input));
        }
}

// By months the saved copies keep the yearly values that the shift restores:
// those of AccountingMode 0, half of 80000 = 40000 in the year of disposal
// (running 420000, residual 80000), while korun_op is the prorated amount.
TEST(LifePlan, ByMonthsTheSavedCopiesHoldTheYearlyValues) {
    const LifePlan plan = lifePlan(accelerated(500000, 1), {{}, {}, QDate(2027, 8, 31)});
    ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
    const QStringList rows = rowTexts(plan.rows, true);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].endsWith("|100000|100000|400000|83333.33")) << rows[0].toStdString();
    EXPECT_TRUE(rows[3].endsWith("|40000|420000|80000|53333.33")) << rows[3].toStdString();
}

// The card's posted years 2024 and 2025 are kept; the later years follow the
// law as if nothing had been posted.
TEST(LifePlan, PostedYearsStayAndLaterYearsFollowTheLaw) {
    const auto posted = [](const PlanInput& input) {
        std::vector<PlanRow> rows = basePlan(input);
        rows.resize(2);
        return rows;
    };
    const LifePlan improved = lifePlan(straight(500000), {{{QDate(2026, 5, 1), 100000}}, {}, {}},
                                       posted(straight(500000)));
    ASSERT_TRUE(improved.ok()) << improved.refusal.toStdString();
    EXPECT_EQ(rowTexts(improved.rows), kSlImproved);

    const LifePlan interrupted =
        lifePlan(accelerated(500000), {{}, {2026}, {}}, posted(accelerated(500000)));
    ASSERT_TRUE(interrupted.ok()) << interrupted.refusal.toStdString();
    EXPECT_EQ(rowTexts(interrupted.rows), kAcInterrupted);
}

// A posted 2025 that claimed 100000 where the plan has 111250 (typed into the
// grid) stays; 2026, the first open year, takes up the 11250 on top of
// 600000 x 20 % = 120000, i.e. 131250, and from 2027 on the plan is the law's.
TEST(LifePlan, FirstOpenYearTakesUpWhatThePostedYearsMissed) {
    std::vector<PlanRow> posted = basePlan(straight(500000));
    posted.resize(2);
    PlanRow& typed = posted[1];
    typed.korun_do = typed.korun_o = typed.korun_or = 100000;
    typed.opravka_d = typed.opravka_u = typed.opravka_up = 155000;
    typed.zh_d = typed.zh = typed.zh_p = 345000;

    const LifePlan plan =
        lifePlan(straight(500000), {{{QDate(2026, 5, 1), 100000}}, {}, {}}, posted);
    ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
    EXPECT_EQ(plan.rows[1], typed);
    EXPECT_EQ(rowTexts(plan.rows),
              QStringList({kSl2024, "2025||22.25|100000|155000|345000|100000|155000|345000",
                           "2026||20|131250|286250|313750|131250|286250|313750",
                           "2027||20|120000|406250|193750|120000|406250|193750",
                           "2028||20|120000|526250|73750|120000|526250|73750",
                           "2029||20|73750|600000|0|73750|600000|0"}));
}

// Applying the same events again over the rows posted since gives the same
// rows: an improvement or an interruption in a posted year that the posted
// rows show is no change.
TEST(LifePlan, ApplyingTheSameEventsAgainGivesTheSameRows) {
    const LifeEvents events{{{QDate(2026, 5, 1), 100000}}, {2027}, {}};
    for (const int mode : {0, 1})
        for (const PlanInput& input : {straight(500000, mode), accelerated(500000, mode)}) {
            const LifePlan first = lifePlan(input, events);
            ASSERT_TRUE(first.ok()) << first.refusal.toStdString();
            std::vector<PlanRow> posted(first.rows.begin(), first.rows.begin() + 4);
            const LifePlan again = lifePlan(input, events, posted);
            ASSERT_TRUE(again.ok()) << again.refusal.toStdString();
            EXPECT_EQ(rowTexts(again.rows, true), rowTexts(first.rows, true));
        }
}

TEST(LifePlan, DisposalInTheLastPostedYearKeepsThePostedRows) {
    std::vector<PlanRow> posted = basePlan(straight(500000));
    posted.resize(2);
    const LifePlan plan = lifePlan(straight(500000), {{}, {}, QDate(2025, 12, 31)}, posted);
    ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
    EXPECT_EQ(plan.rows, posted);
}

struct Refusal {
    const char* name;
    PlanInput input;
    LifeEvents events;
    int postedYears; // of the base plan
    QString message;
};

class LifePlanRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(LifePlanRefusalTest, SaysWhyAndGivesNoRows) {
    const Refusal& r = GetParam();
    std::vector<PlanRow> posted = basePlan(r.input);
    posted.resize(size_t(r.postedYears));
    const LifePlan plan = lifePlan(r.input, r.events, posted);
    EXPECT_EQ(plan.refusal, r.message);
    EXPECT_TRUE(plan.rows.empty());
}

PlanInput withoutIncreasedRate(PlanInput input) {
    input.rate.increased = 0;
    return input;
}

const Refusal kRefusals[] = {
    {"InterruptionOfAPostedYear",
     accelerated(500000),
     {{}, {2025}, {}},
     2,
     "Daňový odpis roku 2025 nelze přerušit, rok je už zaúčtován."},
    {"ImprovementThePostedYearDoesNotShow",
     straight(500000),
     {{{QDate(2025, 5, 1), 100000}}, {}, {}},
     2,
     "Technické zhodnocení ze dne 1.5.2025 spadá do zaúčtovaného roku 2025."},
    {"DisposalBeforePostedYears",
     straight(500000),
     {{}, {}, QDate(2024, 6, 1)},
     2,
     "Majetek nelze vyřadit v roce 2024, po něm následují zaúčtované roky."},
    {"InterruptionAfterThePlanEnded",
     straight(500000),
     {{}, {2030}, {}},
     0,
     "V roce 2030 se daňově neodpisuje, není co přerušit."},
    {"InterruptionAfterTheDisposal",
     straight(500000),
     {{}, {2027}, QDate(2026, 3, 1)},
     0,
     "V roce 2027 se daňově neodpisuje, není co přerušit."},
    {"ImprovementBeforeTheYearOfUse",
     straight(500000),
     {{{QDate(2023, 12, 1), 1000}}, {}, {}},
     0,
     "Technické zhodnocení ze dne 1.12.2023 je dříve než rok uvedení do používání."},
    {"ImprovementAfterTheDisposal",
     accelerated(500000),
     {{{QDate(2027, 5, 1), 1000}}, {}, QDate(2027, 4, 30)},
     0,
     "Technické zhodnocení ze dne 1.5.2027 je až po vyřazení majetku."},
    {"ImprovementWithoutAmount",
     straight(500000),
     {{{QDate(2026, 5, 1), 0}}, {}, {}},
     0,
     "Technické zhodnocení musí mít platné datum a kladnou částku."},
    {"DisposalBeforeUse",
     straight(500000),
     {{}, {}, QDate(2024, 3, 1)},
     0,
     "Datum vyřazení je dříve než datum uvedení do používání."},
    {"NoRateForAnIncreasedPrice",
     withoutIncreasedRate(straight(500000)),
     {{{QDate(2026, 5, 1), 1000}}, {}, {}},
     0,
     "Není vyplněna sazba pro zvýšenou vstupní cenu pro skupinu 2."},
    {"NoCoefficientForAnIncreasedResidual",
     withoutIncreasedRate(accelerated(500000)),
     {{{QDate(2026, 5, 1), 1000}}, {}, {}},
     0,
     "Není vyplněn koeficient pro zvýšenou zůstatkovou cenu pro skupinu 2."},
    {"NegativePrice",
     straight(-500000),
     {{}, {2026}, {}},
     0,
     "Technické zhodnocení, přerušení ani vyřazení nelze uplatnit, cena není kladná."},
};

INSTANTIATE_TEST_SUITE_P(Law, LifePlanRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
