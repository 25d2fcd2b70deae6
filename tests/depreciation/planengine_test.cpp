#include "depreciation/planengine.h"
#include "plantext.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {

const auto kStraight = DepreciationMethod::StraightLine;
const auto kAccelerated = DepreciationMethod::Accelerated;

struct BaseCase {
    const char* name;
    PlanInput input;
    // rok|koef_o|procento_o|korun_do|opravka_d|zh_d|korun_o|opravka_u|zh|
    // korun_or|opravka_up|zh_p|korun_op
    QStringList rows;
};

class BasePlanTest : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BasePlanTest, GivesEveryColumnOfEveryRow) {
    EXPECT_EQ(rowTexts(basePlan(GetParam().input), true), GetParam().rows);
}

const BaseCase kBaseCases[] = {
    // Straight-line, group 2 (5 years, first year 11 %): 100000 x 11 / 100 =
    // 11000; later rate (100 - 11) / 4 = 22.25 %, 100000 x 22.25 / 100 = 22250.
    {"StraightLine",
     seededInput(kStraight, 2, 100000, QDate(2014, 3, 15)),
     {"2014||11|11000|11000|89000|11000|11000|89000|11000|11000|89000|0",
      "2015||22.25|22250|33250|66750|22250|33250|66750|22250|33250|66750|0",
      "2016||22.25|22250|55500|44500|22250|55500|44500|22250|55500|44500|0",
      "2017||22.25|22250|77750|22250|22250|77750|22250|22250|77750|22250|0",
      "2018||22.25|22250|100000|0|22250|100000|0|22250|100000|0|0"}},
    // 99999: 99999 x 11 / 100 = 10999.89 rounds up to 11000, residual 88999;
    // 99999 x 22.25 / 100 = 22249.7775 to the nearest crown 22250, leaving
    // 66749, 44499, 22249; the last year takes the 22249 that is left.
    {"LastYearSettlesTheRest",
     seededInput(kStraight, 2, 99999, QDate(2014, 3, 15)),
     {"2014||11|11000|11000|88999|11000|11000|88999|11000|11000|88999|0",
      "2015||22.25|22250|33250|66749|22250|33250|66749|22250|33250|66749|0",
      "2016||22.25|22250|55500|44499|22250|55500|44499|22250|55500|44499|0",
      "2017||22.25|22250|77750|22249|22250|77750|22249|22250|77750|22249|0",
      "2018||22.25|22249|99999|0|22249|99999|0|22249|99999|0|0"}},
    // Accelerated, group 2 (coefficient 5): 100000 / 5 = 20000; then
    // 2 x 80000 / 5 = 32000, 2 x 48000 / 4 = 24000, 2 x 24000 / 3 = 16000,
    // 2 x 8000 / 2 = 8000.
    {"Accelerated",
     seededInput(kAccelerated, 2, 100000, QDate(2014, 6, 1)),
     {"2014|5|20|20000|20000|80000|20000|20000|80000|20000|20000|80000|0",
      "2015|5|20|32000|52000|48000|32000|52000|48000|32000|52000|48000|0",
      "2016|4|25|24000|76000|24000|24000|76000|24000|24000|76000|24000|0",
      "2017|3|33.33|16000|92000|8000|16000|92000|8000|16000|92000|8000|0",
      "2018|2|50|8000|100000|0|8000|100000|0|8000|100000|0|0"}},
    // Group 1 (coefficient 3): 100 / 3 = 33.33 %, 100000 x 33.33 / 100 = 33330;
    // 2 x 66670 / 3 = 44446.67 up to 44447; 2 x 22223 / 2 = 22223.
    {"AcceleratedRoundedPercentage",
     seededInput(kAccelerated, 1, 100000, QDate(2014, 6, 1)),
     {"2014|3|33.33|33330|33330|66670|33330|33330|66670|33330|33330|66670|0",
      "2015|3|33.33|44447|77777|22223|44447|77777|22223|44447|77777|22223|0",
      "2016|2|50|22223|100000|0|22223|100000|0|22223|100000|0|0"}},
    // By months from March: 11000 / 12 x 10 = 9166.67 in 2014, the rest
    // 11000 - 9166.67 = 1833.33 in the extra year 2019; residuals 100000 minus
    // the running sum. The extra row carries no tax.
    {"StraightLineByMonths",
     seededInput(kStraight, 2, 100000, QDate(2014, 3, 15), 1),
     {"2014||11|11000|11000|89000|9166.67|9166.67|90833.33|11000|11000|89000|9166.67",
      "2015||22.25|22250|33250|66750|22250|31416.67|68583.33|22250|33250|66750|22250",
      "2016||22.25|22250|55500|44500|22250|53666.67|46333.33|22250|55500|44500|22250",
      "2017||22.25|22250|77750|22250|22250|75916.67|24083.33|22250|77750|22250|22250",
      "2018||22.25|22250|100000|0|22250|98166.67|1833.33|22250|100000|0|22250",
      "2019||22.25|0|0|0|1833.33|100000|0|22250|100000|0|1833.33"}},
    // From October: 33330 / 12 x 3 = 8332.5, the rest 24997.5 in 2017.
    {"AcceleratedByMonths",
     seededInput(kAccelerated, 1, 100000, QDate(2014, 10, 1), 1),
     {"2014|3|33.33|33330|33330|66670|8332.5|8332.5|91667.5|33330|33330|66670|8332.5",
      "2015|3|33.33|44447|77777|22223|44447|52779.5|47220.5|44447|77777|22223|44447",
      "2016|2|50|22223|100000|0|22223|75002.5|24997.5|22223|100000|0|22223",
      "2017|2|50|0|0|0|24997.5|100000|0|22223|100000|0|24997.5"}},
};

INSTANTIATE_TEST_SUITE_P(WorkedExamples, BasePlanTest, ::testing::ValuesIn(kBaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BasePlanRefusal, NamesWhatTheRateTablesLack) {
    PlanInput input = seededInput(kStraight, 2, 100000, QDate(2014, 3, 15));
    EXPECT_EQ(basePlanRefusal(input), "");
    input.rate.found = false;
    EXPECT_EQ(basePlanRefusal(input),
              "Není vyplněn údaj pro výpočet odpisů - sazba pro skupinu 2!");
    input.years = 1;
    EXPECT_EQ(basePlanRefusal(input), "Chyba údaje pro výpočet odpisů - počet let odpisu!");

    input = seededInput(kAccelerated, 2, 100000, QDate(2014, 3, 15));
    input.rate.first = 0;
    EXPECT_EQ(basePlanRefusal(input), "Chyba údaje pro výpočet odpisů - koeficient prvního roku!");
    input.rate.found = false;
    EXPECT_EQ(basePlanRefusal(input),
              "Není vyplněn údaj pro výpočet odpisů - koeficient pro skupinu 2!");
}

} // namespace
