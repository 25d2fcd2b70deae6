#pragma once

#include "depreciation/planengine.h"

#include <QDate>
#include <QString>
#include <vector>

// The asset's whole life by the income tax law, on top of the base plan:
// technical improvements, years in which tax depreciation is interrupted, and
// a disposal. Pure computation like the base plan; the card window's commands
// and kelvo-plan show or write what it returns.

namespace kelvo {

// A technical improvement completed on `date` for `amount` crowns.
struct Improvement {
    QDate date;
    double amount = 0;
};

struct LifeEvents {
    std::vector<Improvement> improvements; // any order; those of one year add up
    std::vector<int> interruptions;        // years without tax depreciation
    QDate disposal;                        // invalid while the asset is held

    bool empty() const {
        return improvements.empty() && interruptions.empty() && !disposal.isValid();
    }
};

struct LifePlan {
    std::vector<PlanRow> rows;
    QString refusal; // why the events cannot be applied, a Czech sentence; no rows then
    bool ok() const { return refusal.isEmpty(); }
};

// The plan of `input` with `events` applied, one row per calendar year in which
// anything is depreciated. `kept` are the card's rows up to its last posted
// year (CardRows::kept()): they stay exactly as they are and the later years
// are recomputed. Whatever the kept years claimed more or less than the law's
// plan for them (a corrected price, a row typed into the grid) is taken up by
// the first open year; after it the plan is the law's plan.
//
// The rules, year by year from the year of putting into use:
// - Years before the first event are the base plan's rows (basePlan). Without
//   events and kept rows the result is the base plan itself.
// - Technical improvement. One completed in the year of putting into use is
//   part of the input price: the base plan is computed from the increased
//   price, as the first year's depreciation is claimed only after the year
//   ends. A later one counts in the year it is completed; improvements of one
//   year add up. Straight-line: from that year on the increased input price x
//   `zvyseny_vstup` / 100 each year until 100 % of it is depreciated, the last
//   year taking what is left. Accelerated: in that year 2 x (residual +
//   improvement) / k', later 2 x residual / (k' - n), k' = `zvyseny_vstup`, n =
//   the years depreciated since the last increase; the year whose divisor
//   reaches 2 takes the whole residual. An improvement after the plan has ended
//   starts it again in its year (the years between have no rows).
// - Interruption: the year claims no tax depreciation and the plan goes on the
//   next year where it stopped, so it ends one year later. A year in which
//   there is nothing to depreciate cannot be interrupted.
// - Disposal: its year claims half of that year's tax depreciation, and no
//   year after it has a row; the last row's zh_d is the tax residual value at
//   disposal. In the first year too, half of the first year's amount.
// - Amounts that these rules compute are whole crowns rounded up (CeilCrowns);
//   the amounts the base plan gives keep its rounding.
// - Accounting, AccountingMode 0: as tax, except that an interruption does not
//   interrupt it (the accounting plan is the life without interruptions).
// - Accounting, AccountingMode 1: the yearly amounts of the life without
//   interruptions, the first year prorated by months as the base plan does, its
//   rest in the first later year that has no yearly amount (the extra year,
//   which takes the last year's coefficient, percentage and saved copies and no
//   tax). In the year of disposal accounting claims the months up to and
//   including the month of disposal: of the yearly amount, of the first year's
//   (from the month of putting into use), or of the rest in the extra year,
//   which stands for the first months of that year. The saved copies
//   (korun_or, opravka_up, zh_p) hold the yearly values, those of
//   AccountingMode 0.
// - Kept years: an event dated in one of them must already show in its row.
//   An interruption of a kept year that claims tax depreciation is refused, and
//   so is an improvement that the kept row's depreciable base (zh_d + opravka_d)
//   does not count, and a disposal before the last kept year. A disposal in the
//   last kept year leaves the kept rows as the whole plan.
LifePlan lifePlan(const PlanInput& input, const LifeEvents& events,
                  const std::vector<PlanRow>& kept = {});

} // namespace kelvo
