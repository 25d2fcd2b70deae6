#pragma once

#include "depreciation/carddatasets.h"
#include "depreciation/planengine.h"

#include <optional>

// The straight-line and the accelerated tax plan of one asset side by side, so
// that the accountant sees before choosing what accelerated depreciation means
// for tax over the years. Nothing here writes: the plans come from the plan
// engine and the comparison is pure arithmetic over their tax amounts.

namespace kelvo {

// What both plans are computed from: the card's price, group and year of
// putting into use, and the two methods' rate rows for the group.
struct ComparisonInput {
    double price = 0;
    int groupNumber = 0;
    int years = 0;
    QDate inUse;
    RateRow straightLineRate; // def_odpisr
    RateRow acceleratedRate;  // def_odpisz
};

// One method's tax plan, or why there is none (then `rows` is empty).
struct MethodPlan {
    std::vector<PlanRow> rows;
    QString note;
};

// The yearly tax plan (AccountingMode 0) of `method` for the input, from the
// plan engine; a missing rate row or another reason the engine refuses gives a
// note in place of the plan.
MethodPlan taxPlan(const ComparisonInput& input, DepreciationMethod method);

// One year of the comparison. The amounts of a method without a plan are
// empty, and so is everything compared when either plan is missing.
struct MethodComparisonRow {
    int year = 0;
    std::optional<double> straightLine; // the year's tax depreciation
    std::optional<double> accelerated;
    std::optional<double> difference; // accelerated − straight-line
    std::optional<double> cumulative; // the differences up to and including the year
    // The tax deferred at the year's end: the cumulative difference at the tax
    // rate, in hallers, halves away from zero. Positive: the firm has paid that
    // much less tax so far with the accelerated plan and pays it later.
    std::optional<double> deferredTax;
    // The year's tax effect: the change of the deferred tax in the year.
    // Positive: the firm pays that much less tax in the year; negative: that
    // much more. The years add up to the last year's deferred tax, so a plan
    // depreciated to the end saves nothing overall, it only defers.
    std::optional<double> yearTax;
};

struct MethodComparison {
    std::vector<MethodComparisonRow> years; // in year order
    // Sums of the amounts, the differences and the years' tax effects; the
    // cumulative columns have no total and stay empty.
    MethodComparisonRow total;
};

// Compares the tax columns (korun_do) of the two plans year by year at
// `taxRatePercent` (21 for 21 %). A year that only one plan has counts 0 in the
// other. Amounts are taken in hallers, so that sums and differences are exact.
MethodComparison compareMethods(const MethodPlan& straightLine, const MethodPlan& accelerated,
                                double taxRatePercent);

// The comparison input of the card that `sets.card` is on: its price, stored
// do_pouziti and group (located in `sets.groups`), and the rate rows of both
// methods, read through `sets.work`. The card's own method plays no part. A card
// without a price, date or group gets the plan generation's message in
// `refusal`, and nothing is read.
struct CardComparisonInput {
    ComparisonInput input;
    QString groupLabel;
    QString refusal;
};
CardComparisonInput comparisonInputOfCard(CardDataSets sets);

} // namespace kelvo
