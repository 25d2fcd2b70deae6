/*
 * Builds the straight-line and the accelerated tax plan of one card and sets them side by side.
 * comparisonInputOfCard reads the price, the in-use date and the group from the card data sets,
 * along with both methods' rate rows. taxPlan turns that input into one method's yearly plan
 * through the plan engine, or into a note saying why there is none. compareMethods then merges the
 * two plans by year in whole hallers and derives the differences, the cumulative difference and
 * the deferred tax.
 */
#include "depreciation/methodcomparison.h"

#include "depreciation/plan.h"

#include <cmath>
#include <map>

namespace kelvo {
namespace {

// Converts crowns to whole hallers, halves away from zero, so that sums and differences are exact
// integers; 1500.5 crowns gives 150050.
qint64 hallers(double amount) {
    return std::llround(static_cast<long double>(amount) * 100);
}

double crowns(qint64 hallers) {
    return double(static_cast<long double>(hallers) / 100);
}

// The tax at `ratePercent` of an amount in hallers, in whole hallers, halves
// away from zero.
qint64 taxOf(qint64 amount, double ratePercent) {
    return std::llround(static_cast<long double>(amount) * ratePercent / 100);
}

} // namespace

MethodPlan taxPlan(const ComparisonInput& input, DepreciationMethod method) {
    const bool accelerated = method == DepreciationMethod::Accelerated;
    PlanInput plan;
    plan.price = input.price;
    plan.groupNumber = input.groupNumber;
    plan.years = input.years;
    plan.rate = accelerated ? input.acceleratedRate : input.straightLineRate;
    plan.method = method;
    plan.inUse = input.inUse;
    // Mode 0 keeps basePlan from prorating, so the rows are the yearly plan whose korun_do column
    // holds the tax amounts.
    plan.accountingMode = 0;

    MethodPlan result;
    // A missing rate row is reported first, with method-specific wording naming the group; the
    // years and zero-coefficient checks come from basePlanRefusal.
    if (!plan.rate.found) {
        result.note = (accelerated ? QStringLiteral("Tabulka zrychlených odpisů nemá řádek pro "
                                                    "skupinu %1: zrychlený odpis nelze spočítat.")
                                   : QStringLiteral("Tabulka rovnoměrných odpisů nemá řádek pro "
                                                    "skupinu %1: rovnoměrný odpis nelze spočítat."))
                          .arg(input.groupNumber);
    } else if (const QString why = basePlanRefusal(plan); !why.isEmpty()) {
        result.note = (accelerated ? QStringLiteral("Zrychlený odpis nelze spočítat: %1")
                                   : QStringLiteral("Rovnoměrný odpis nelze spočítat: %1"))
                          .arg(why);
    } else {
        result.rows = basePlan(plan);
    }
    return result;
}

MethodComparison compareMethods(const MethodPlan& straightLine, const MethodPlan& accelerated,
                                double taxRatePercent) {
    const bool bothPlans = straightLine.note.isEmpty() && accelerated.note.isEmpty();
    // Year → tax depreciation in hallers of each plan that has the year.
    std::map<int, std::pair<std::optional<qint64>, std::optional<qint64>>> byYear;
    if (straightLine.note.isEmpty())
        for (const PlanRow& row : straightLine.rows)
            byYear[row.rok].first = byYear[row.rok].first.value_or(0) + hallers(row.korun_do);
    if (accelerated.note.isEmpty())
        for (const PlanRow& row : accelerated.rows)
            byYear[row.rok].second = byYear[row.rok].second.value_or(0) + hallers(row.korun_do);

    MethodComparison result;
    qint64 sumStraight = 0, sumAccelerated = 0, cumulative = 0, deferred = 0;
    // std::map iterates in ascending year order, which the cumulative and deferred columns depend
    // on.
    for (const auto& [year, amounts] : byYear) {
        MethodComparisonRow row;
        row.year = year;
        if (straightLine.note.isEmpty()) {
            sumStraight += amounts.first.value_or(0);
            row.straightLine = crowns(amounts.first.value_or(0));
        }
        if (accelerated.note.isEmpty()) {
            sumAccelerated += amounts.second.value_or(0);
            row.accelerated = crowns(amounts.second.value_or(0));
        }
        if (bothPlans) {
            const qint64 difference = amounts.second.value_or(0) - amounts.first.value_or(0);
            cumulative += difference;
            const qint64 deferredNow = taxOf(cumulative, taxRatePercent);
            row.difference = crowns(difference);
            row.cumulative = crowns(cumulative);
            row.deferredTax = crowns(deferredNow);
            // The year's tax is taken from consecutive rounded deferred amounts, so the years' tax
            // effects add up exactly to the last deferred tax.
            row.yearTax = crowns(deferredNow - deferred);
            deferred = deferredNow;
        }
        result.years.push_back(row);
    }

    if (straightLine.note.isEmpty())
        result.total.straightLine = crowns(sumStraight);
    if (accelerated.note.isEmpty())
        result.total.accelerated = crowns(sumAccelerated);
    if (bothPlans) {
        result.total.difference = crowns(sumAccelerated - sumStraight);
        // The total tax effect equals the final deferred tax; the cumulative and deferred columns
        // of the total stay empty.
        result.total.yearTax = crowns(deferred);
    }
    return result;
}

CardComparisonInput comparisonInputOfCard(CardDataSets sets) {
    CardComparisonInput result;
    Query& card = sets.card;
    Query& groups = sets.groups;
    ComparisonInput& input = result.input;
    input.price = card.asFloat(QStringLiteral("cena"));
    input.inUse = card.asDate(QStringLiteral("do_pouziti"));
    result.groupLabel = card.asString(QStringLiteral("sk_odpisu"));
    // The checks run in the plan generation's order and stop at the first failure, before the
    // group list is opened or anything is read.
    if (input.price == 0)
        result.refusal = kNoPrice;
    else if (!input.inUse.isValid())
        result.refusal = kNoDate;
    else if (result.groupLabel.isEmpty())
        result.refusal = kNoGroup;
    if (!result.refusal.isEmpty())
        return result;

    if (!groups.isOpen()) {
        if (groups.lines().isEmpty())
            groups.setText(QStringLiteral("select * from def_skupiny"));
        groups.open();
    }
    // A label that names no group would leave some unrelated group current.
    if (!groups.locate(QStringLiteral("sk_odpisu"), result.groupLabel)) {
        result.refusal = kNoGroup;
        return result;
    }
    // The group number is read as an integer for the input and as text for the rate-table query.
    input.groupNumber = int(groups.asInteger(QStringLiteral("skupina")));
    input.years = int(groups.asInteger(QStringLiteral("rokyodpisu")));
    const QString groupNumber = groups.asString(QStringLiteral("skupina"));
    // Both rate rows are read whatever the card's method is. Each readRateRow call reopens and
    // closes `work` on its own query.
    input.straightLineRate = readRateRow(sets.work, DepreciationMethod::StraightLine, groupNumber);
    input.acceleratedRate = readRateRow(sets.work, DepreciationMethod::Accelerated, groupNumber);
    return result;
}

} // namespace kelvo
