#pragma once

#include "depreciation/planengine.h"

#include <QStringList>

namespace kelvo::test {

// The statutory rows of the seed (src/db/seed.sql) for the groups the plan
// tests use: years of def_skupiny, and prvnirok, dalsi, zvyseny_vstup of
// def_odpisr (straight-line) and def_odpisz (accelerated).
inline PlanInput seededInput(DepreciationMethod method, int group, double price, QDate inUse,
                             int accountingMode = 0) {
    struct Seed {
        int years;
        RateRow straightLine;
        RateRow accelerated;
    };
    static const Seed seed[] = {
        {3, {true, 20, 40, 33.3}, {true, 3, 4, 3}},
        {5, {true, 11, 22.25, 20}, {true, 5, 6, 5}},
        {10, {true, 5.5, 10.5, 10}, {true, 10, 11, 10}},
    };
    const Seed& s = seed[group - 1];
    PlanInput input;
    input.price = price;
    input.groupNumber = group;
    input.years = s.years;
    input.method = method;
    input.rate = method == DepreciationMethod::Accelerated ? s.accelerated : s.straightLine;
    input.inUse = inUse;
    input.accountingMode = accountingMode;
    return input;
}

// rok|koef_o|procento_o|korun_do|opravka_d|zh_d|korun_o|opravka_u|zh, numbers
// in their shortest form; `saved` adds |korun_or|opravka_up|zh_p|korun_op.
inline QStringList rowTexts(const std::vector<PlanRow>& rows, bool saved = false) {
    QStringList texts;
    for (const PlanRow& r : rows) {
        QStringList cells{QString::number(r.rok), coefficientText(r.koef_o)};
        std::vector<double> values{r.procento_o, r.korun_do,  r.opravka_d, r.zh_d,
                                   r.korun_o,    r.opravka_u, r.zh};
        if (saved)
            values.insert(values.end(), {r.korun_or, r.opravka_up, r.zh_p, r.korun_op});
        for (const double v : values)
            cells << QString::number(v, 'g', 15);
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

} // namespace kelvo::test
