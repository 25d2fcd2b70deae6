#pragma once

#include "db/query.h"
#include "depreciation/planengine.h"

#include <vector>

namespace kelvo {

// AccountingMode 1: writes `prorated` (proratedPlan of the yearly rows the plan
// generation has just written) over the rows of card `cardId`: the prorated
// accounting amounts, an extra row after the plan's last year for the rest of
// the first year, and the running accounting and tax sums and the accounting
// residual values in hundredths. The saved yearly copies (korun_or, opravka_up,
// zh_p) stay as they were.
//
// Runs through `work`, row by row in year order. A card without rows is left alone.
void ProrateAccountingPlan(Query& work, const QString& cardId,
                           const std::vector<PlanRow>& prorated);

} // namespace kelvo
