#include "depreciation/lifeplan.h"

#include "depreciation/rounding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>

namespace kelvo {
namespace {

const QString kNoInUse = QStringLiteral("Chybí datum uvedení do používání.");
const QString kPriceNotPositive = QStringLiteral(
    "Technické zhodnocení, přerušení ani vyřazení nelze uplatnit, cena není kladná.");
const QString kBadImprovement =
    QStringLiteral("Technické zhodnocení musí mít platné datum a kladnou částku.");
const QString kImprovementBeforeUse =
    QStringLiteral("Technické zhodnocení ze dne %1 je dříve než rok uvedení do používání.");
const QString kImprovementAfterDisposal =
    QStringLiteral("Technické zhodnocení ze dne %1 je až po vyřazení majetku.");
const QString kNoIncreasedRate =
    QStringLiteral("Není vyplněna sazba pro zvýšenou vstupní cenu pro skupinu %1.");
const QString kNoIncreasedCoefficient =
    QStringLiteral("Není vyplněn koeficient pro zvýšenou zůstatkovou cenu pro skupinu %1.");
const QString kDisposalBeforeUse =
    QStringLiteral("Datum vyřazení je dříve než datum uvedení do používání.");
const QString kInterruptKept =
    QStringLiteral("Daňový odpis roku %1 nelze přerušit, rok je už zaúčtován.");
const QString kImprovementKept =
    QStringLiteral("Technické zhodnocení ze dne %1 spadá do zaúčtovaného roku %2.");
const QString kDisposalKept =
    QStringLiteral("Majetek nelze vyřadit v roce %1, po něm následují zaúčtované roky.");
const QString kNothingToInterrupt =
    QStringLiteral("V roce %1 se daňově neodpisuje, není co přerušit.");
const QString kTooLong = QStringLiteral("Odpisový plán by byl delší než %1 let.");

constexpr int kMaxYears = 200;
// Amounts are in hundredths at best; anything below half of one is noise.
constexpr double kNoise = 0.005;

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("d.M.yyyy"));
}

// One year of a schedule: what it depreciates, with its coefficient and
// percentage as the row shows them.
struct Year {
    double amount = 0;
    double koef = 0;
    double percent = 0;
    bool interrupted = false;
};
using Schedule = std::map<int, Year>; // by calendar year

// What every schedule of one plan starts from.
struct Law {
    explicit Law(const PlanInput& in) : input(in) {}

    const PlanInput& input;
    int first = 0;                      // the year of putting into use
    double price = 0;                   // with the improvements of that year
    std::vector<PlanRow> base;          // the yearly plan of that price
    std::map<int, double> improvements; // later years, the year's sum
    std::set<int> interruptions;
    QDate disposal;

    // The price and every improvement completed up to `year`.
    double depreciableIn(int year) const {
        long double sum = price;
        for (const auto& [y, amount] : improvements)
            if (y <= year)
                sum += amount;
        return double(sum);
    }
};

struct Simulation {
    Schedule years;
    QString refusal;
};

// One schedule by the law, year by year from the year of putting into use:
// the base plan's amounts until an improvement, the increased rules after it.
// `interrupt` applies the interruptions (tax does, accounting does not);
// `dispose` halves the year of disposal and ends there.
Simulation simulate(const Law& law, bool interrupt, bool dispose) {
    const bool accelerated = law.input.method == DepreciationMethod::Accelerated;
    const double increasedRate = law.input.rate.increased;
    const int lastImprovement = law.improvements.empty() ? 0 : law.improvements.rbegin()->first;
    const bool disposed = dispose && law.disposal.isValid();
    double depreciable = law.price;
    double residual = law.price;
    size_t step = 0;        // the next base year
    bool increased = false; // an improvement has raised the price
    int sinceIncrease = 0;  // years depreciated since the last improvement
    Simulation sim;
    for (int year = law.first; !disposed || year <= law.disposal.year(); ++year) {
        if (year >= law.first + kMaxYears) {
            sim.refusal = kTooLong.arg(kMaxYears);
            return sim;
        }
        if (const auto it = law.improvements.find(year); it != law.improvements.end()) {
            depreciable = double(static_cast<long double>(depreciable) + it->second);
            residual = double(static_cast<long double>(residual) + it->second);
            increased = true;
            sinceIncrease = 0;
        }
        const bool done = increased ? std::fabs(residual) < kNoise : step >= law.base.size();
        if (done && year >= lastImprovement)
            break;
        if (done)
            continue; // nothing to depreciate until the next improvement
        if (interrupt && law.interruptions.count(year)) {
            sim.years[year] = Year{0, 0, 0, true};
            continue;
        }
        Year y;
        if (!increased) {
            const PlanRow& row = law.base[step++];
            y = Year{row.korun_do, row.koef_o, row.procento_o, false};
        } else if (!accelerated) {
            y.amount = std::min(
                CeilCrowns(static_cast<long double>(depreciable) * increasedRate / 100), residual);
            y.percent = increasedRate;
        } else {
            // k' in the year of the improvement, k' - n after it; at 2 the
            // formula itself takes the whole residual.
            const double divisor = increasedRate - sinceIncrease;
            y.amount =
                divisor <= 2 ? residual : std::min(CeilCrowns(2.0L * residual / divisor), residual);
            y.koef = divisor;
            y.percent = RoundEven(double(100.0L / divisor), 2);
            ++sinceIncrease;
        }
        if (disposed && year == law.disposal.year())
            y.amount = std::min(CeilCrowns(static_cast<long double>(y.amount) / 2), y.amount);
        residual = double(static_cast<long double>(residual) - y.amount);
        sim.years[year] = y;
    }
    return sim;
}

// AccountingMode 1 over the yearly accounting schedule of the held asset: the
// first year by months from the month of putting into use, its rest in the
// first later year without a yearly amount, and the year of disposal by months
// up to and including the month of disposal.
Schedule prorated(const Law& law, const Schedule& yearly) {
    Schedule out = yearly;
    if (yearly.empty())
        return out;
    const int inUseMonth = law.input.inUse.month();
    const auto share = [](double amount, int months, int of) {
        return RoundDecimals(double(static_cast<long double>(amount) / of * months), 2);
    };
    const double firstYear = yearly.begin()->second.amount;
    const double first = share(firstYear, 13 - inUseMonth, 12);
    const double rest = RoundDecimals(double(static_cast<long double>(firstYear) - first), 2);
    out[law.first].amount = first;
    int restYear = law.first + 1;
    while (yearly.count(restYear))
        ++restYear;
    out[restYear] = Year{rest, 0, 0, false};

    if (law.disposal.isValid()) {
        const int year = law.disposal.year();
        const int month = law.disposal.month();
        out.erase(out.upper_bound(year), out.end());
        if (const auto it = out.find(year); it != out.end()) {
            if (year == law.first)
                it->second.amount = share(firstYear, month - inUseMonth + 1, 12);
            else if (year == restYear) // the rest stands for months 1 to inUseMonth - 1
                it->second.amount =
                    inUseMonth > 1 ? share(rest, std::min(month, inUseMonth - 1), inUseMonth - 1)
                                   : 0;
            else
                it->second.amount = share(yearly.at(year).amount, month, 12);
        }
    }
    return out;
}

// The rows after `rows` (the kept rows or the base plan's rows before the
// first event), from the schedules. What the law's schedules claim for the
// years of `rows` beyond what those rows hold is taken up by the first open
// years; no amount goes below 0.
std::vector<PlanRow> assemble(const Law& law, const Schedule& tax, const Schedule& accounting,
                              const Schedule& held, std::vector<PlanRow> rows) {
    const bool byMonths = law.input.accountingMode == 1;
    const int lastFixed = rows.empty() ? law.first - 1 : rows.back().rok;
    const int lastTax = tax.empty() ? law.first - 1 : tax.rbegin()->first;
    // Sums go on in the plan's own steps: hundredths by months, plain otherwise.
    const auto add = [byMonths](double sum, double amount) {
        const long double s = static_cast<long double>(ColumnHundredths(amount)) + sum;
        return byMonths ? RoundDecimals(double(s), 2) : double(s);
    };
    double taxSum = 0, accountingSum = 0, heldSum = 0;
    long double taxOwed = 0, accountingOwed = 0;
    for (const PlanRow& row : rows) {
        taxSum = add(taxSum, row.korun_do);
        accountingSum = add(accountingSum, row.korun_o);
        heldSum = double(static_cast<long double>(heldSum) + row.korun_or);
        taxOwed -= ColumnHundredths(row.korun_do);
        accountingOwed -= ColumnHundredths(row.korun_o);
    }
    std::set<int> years;
    for (const auto& [year, y] : tax) {
        if (year <= lastFixed)
            taxOwed += y.amount;
        else
            years.insert(year);
    }
    for (const auto& [year, y] : accounting) {
        if (year <= lastFixed)
            accountingOwed += y.amount;
        else
            years.insert(year);
    }
    const auto takeUp = [](double amount, long double& owed) {
        if (std::fabs(owed) < kNoise)
            return amount;
        const long double taken = amount + owed;
        owed = taken < 0 ? taken : 0;
        return taken < 0 ? 0.0 : double(taken);
    };

    for (const int year : years) {
        const PlanRow previous = rows.empty() ? PlanRow{} : rows.back();
        const double depreciable = law.depreciableIn(year);
        PlanRow row;
        row.rok = year;
        if (const auto it = tax.find(year); it != tax.end()) {
            row.koef_o = it->second.koef;
            row.procento_o = it->second.percent;
            const double amount = it->second.interrupted ? 0 : takeUp(it->second.amount, taxOwed);
            row.korun_do = ColumnHundredths(amount);
        }
        // The extra year of AccountingMode 1 carries no tax and shows the
        // last tax year's coefficient, percentage and saved copies, as the
        // generated plan's extra row does.
        const bool extraYear = byMonths && year > lastTax;
        if (extraYear) {
            row.koef_o = previous.koef_o;
            row.procento_o = previous.procento_o;
        } else {
            taxSum = add(taxSum, row.korun_do);
            row.opravka_d = taxSum;
            row.zh_d = double(static_cast<long double>(depreciable) - taxSum);
        }

        const auto it = accounting.find(year);
        const double amount =
            takeUp(it == accounting.end() ? 0 : it->second.amount, accountingOwed);
        row.korun_o = ColumnHundredths(amount);
        accountingSum = add(accountingSum, row.korun_o);
        row.opravka_u = accountingSum;
        const double residual = double(static_cast<long double>(depreciable) - accountingSum);
        row.zh = byMonths ? RoundDecimals(residual, 2) : residual;
        if (!byMonths) {
            row.korun_or = row.korun_o;
            row.opravka_up = ColumnHundredths(row.opravka_u);
            row.zh_p = ColumnHundredths(row.zh);
        } else if (extraYear) {
            row.korun_op = amount;
            row.korun_or = previous.korun_or;
            row.opravka_up = previous.opravka_up;
            row.zh_p = previous.zh_p;
        } else {
            row.korun_op = amount;
            const auto yearly = held.find(year);
            row.korun_or = yearly == held.end() ? 0 : ColumnHundredths(yearly->second.amount);
            heldSum = double(static_cast<long double>(heldSum) + row.korun_or);
            row.opravka_up = ColumnHundredths(heldSum);
            row.zh_p = ColumnHundredths(double(static_cast<long double>(depreciable) - heldSum));
        }
        rows.push_back(row);
    }
    return rows;
}

const PlanRow* rowOf(const std::vector<PlanRow>& rows, int year) {
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [year](const PlanRow& row) { return row.rok == year; });
    return it == rows.end() ? nullptr : &*it;
}

// Whether the kept rows count the improvements of `year`: the depreciable base
// of its row (zh_d + opravka_d) exceeds that of the row before by their sum.
bool keptRowsCount(const std::vector<PlanRow>& kept, int year, double sum) {
    const PlanRow* row = rowOf(kept, year);
    if (!row)
        return false;
    double before = 0;
    for (const PlanRow& earlier : kept)
        // An extra row of AccountingMode 1 shows no tax base.
        if (earlier.rok < year && (earlier.zh_d != 0 || earlier.opravka_d != 0))
            before = earlier.zh_d + earlier.opravka_d;
    return std::fabs(row->zh_d + row->opravka_d - before - sum) < kNoise;
}

} // namespace

LifePlan lifePlan(const PlanInput& input, const LifeEvents& events,
                  const std::vector<PlanRow>& kept) {
    LifePlan result;
    const auto refuse = [&result](const QString& why) {
        result.refusal = why;
        return result;
    };
    if (const QString why = basePlanRefusal(input); !why.isEmpty())
        return refuse(why);
    if (!input.inUse.isValid())
        return refuse(kNoInUse);
    if (!events.empty() && !(input.price > 0))
        return refuse(kPriceNotPositive);

    const bool accelerated = input.method == DepreciationMethod::Accelerated;
    Law law{input};
    law.first = input.inUse.year();
    law.disposal = events.disposal;
    law.interruptions = {events.interruptions.begin(), events.interruptions.end()};
    long double price = input.price;
    for (const Improvement& improvement : events.improvements) {
        const QDate& date = improvement.date;
        if (!date.isValid() || !(improvement.amount > 0))
            return refuse(kBadImprovement);
        if (date.year() < law.first)
            return refuse(kImprovementBeforeUse.arg(dateText(date)));
        if (law.disposal.isValid() && date > law.disposal)
            return refuse(kImprovementAfterDisposal.arg(dateText(date)));
        if (date.year() == law.first) {
            price += improvement.amount;
            continue;
        }
        if (!(input.rate.increased > 0))
            return refuse(
                (accelerated ? kNoIncreasedCoefficient : kNoIncreasedRate).arg(input.groupNumber));
        law.improvements[date.year()] += improvement.amount;
    }
    if (law.disposal.isValid() && law.disposal < input.inUse)
        return refuse(kDisposalBeforeUse);
    law.price = double(price);
    PlanInput increased = input;
    increased.price = law.price;
    law.base = yearlyPlan(increased);

    std::vector<PlanRow> fixed;
    if (!kept.empty()) {
        const int lastKept = kept.back().rok;
        for (const int year : law.interruptions) {
            const PlanRow* row = rowOf(kept, year);
            if (year <= lastKept && (!row || row->korun_do != 0))
                return refuse(kInterruptKept.arg(year));
        }
        for (const Improvement& improvement : events.improvements) {
            const int year = improvement.date.year();
            if (year > law.first && year <= lastKept &&
                !keptRowsCount(kept, year, law.improvements[year]))
                return refuse(kImprovementKept.arg(dateText(improvement.date)).arg(year));
        }
        if (law.disposal.isValid() && law.disposal.year() < lastKept)
            return refuse(kDisposalKept.arg(law.disposal.year()));
        if (law.disposal.isValid() && law.disposal.year() == lastKept) {
            result.rows = kept;
            return result;
        }
        fixed = kept;
    } else {
        int firstEvent = law.disposal.isValid() ? law.disposal.year() : INT_MAX;
        if (!law.improvements.empty())
            firstEvent = std::min(firstEvent, law.improvements.begin()->first);
        if (!law.interruptions.empty())
            firstEvent = std::min(firstEvent, *law.interruptions.begin());
        const std::vector<PlanRow> base = basePlan(increased);
        if (firstEvent == INT_MAX) {
            result.rows = base;
            return result;
        }
        for (const PlanRow& row : base)
            if (row.rok < firstEvent)
                fixed.push_back(row);
    }

    const Simulation tax = simulate(law, true, true);
    if (!tax.refusal.isEmpty())
        return refuse(tax.refusal);
    for (const int year : law.interruptions)
        if (!tax.years.count(year))
            return refuse(kNothingToInterrupt.arg(year));
    const Simulation held = simulate(law, false, true);
    Schedule accounting = held.years;
    if (input.accountingMode == 1) {
        const Simulation yearly = simulate(law, false, false);
        if (!yearly.refusal.isEmpty())
            return refuse(yearly.refusal);
        accounting = prorated(law, yearly.years);
    }
    result.rows = assemble(law, tax.years, accounting, held.years, std::move(fixed));
    return result;
}

} // namespace kelvo
