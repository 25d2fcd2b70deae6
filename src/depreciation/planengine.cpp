#include "depreciation/planengine.h"

#include "depreciation/rounding.h"

namespace kelvo {
namespace {

// Two cases the rate tables can produce that would otherwise divide by zero.
const QString kNoCoefficient =
    QStringLiteral("Chyba údaje pro výpočet odpisů - koeficient prvního roku!");
const QString kOneYear = QStringLiteral("Chyba údaje pro výpočet odpisů - počet let odpisu!");
// A rate table without a row for the card's group (the increased first-year
// methods exist for the first three groups only). Without it the plan would
// read every rate as 0 and still look plausible. %1 is the group number.
const QString kNoRate =
    QStringLiteral("Není vyplněn údaj pro výpočet odpisů - sazba pro skupinu %1!");
const QString kNoCoefficientRow =
    QStringLiteral("Není vyplněn údaj pro výpočet odpisů - koeficient pro skupinu %1!");

PlanRow firstRow(int year, double koef, double percent, double amount, double residual) {
    PlanRow row;
    row.rok = year;
    row.koef_o = koef;
    row.procento_o = percent;
    row.korun_o = amount;
    row.zh = residual;
    row.zh_d = residual;
    return row;
}

// Straight-line, also used for the methods with an increased first year: the
// first year at its own rate rounded up to whole crowns, the later years share
// the rest of 100 % evenly, and the last year settles whatever is left.
std::vector<PlanRow> straightLineRows(const PlanInput& in) {
    const double price = in.price;
    const double firstRate = in.rate.first;
    const int year = in.inUse.year();
    std::vector<PlanRow> rows;
    const double k1 = RoundUpCrowns(static_cast<long double>(price) * firstRate / 100);
    double residual = double(static_cast<long double>(price) - k1);
    rows.push_back(firstRow(year, 0, firstRate, k1, residual));

    const long double n = in.years;
    const double rate = RoundEven(double((100.0L - firstRate) / (n - 1)), 2);
    for (int i = 1; i <= in.years - 1; ++i) {
        // Only the first year rounds up; the later years go to the nearest crown.
        double k = RoundEven(double(static_cast<long double>(price) * rate / 100), 0);
        residual = double(static_cast<long double>(residual) - k);
        if (i == in.years - 1 && residual != 0) {
            k = double(static_cast<long double>(k) + residual);
            residual = 0;
        }
        rows.push_back(firstRow(year + i, 0, rate, k, residual));
    }
    // The tax amount is copied from the accounting one after each later year,
    // so a plan of a single row keeps the column's 0.
    if (rows.size() > 1)
        for (PlanRow& row : rows)
            row.korun_do = ColumnHundredths(row.korun_o);
    return rows;
}

// Accelerated: the first year at 100 / coefficient per cent, each later year
// twice the residual value divided by a coefficient counting down to 2.
std::vector<PlanRow> acceleratedRows(const PlanInput& in) {
    const double price = in.price;
    const double firstCoefficient = in.rate.first;
    int year = in.inUse.year();
    std::vector<PlanRow> rows;
    // The amount comes from the rounded percentage, not from price / coefficient.
    const double p1 = RoundEven(double(100.0L / firstCoefficient), 2);
    const double k1 = RoundUpCrowns(static_cast<long double>(price) * p1 / 100);
    double residual = double(static_cast<long double>(price) - k1);
    rows.push_back(firstRow(year, firstCoefficient, p1, k1, residual));

    for (int n = in.years; n >= 2; --n) {
        ++year;
        const double p = RoundEven(double(100.0L / n), 2);
        double k = RoundUpCrowns(static_cast<long double>(residual) * 2 / n);
        residual = double(static_cast<long double>(residual) - k);
        if (n == 2 && residual != 0) {
            k = double(static_cast<long double>(k) + residual);
            residual = 0;
        }
        rows.push_back(firstRow(year, n, p, k, residual));
    }
    for (PlanRow& row : rows)
        row.korun_do = ColumnHundredths(row.korun_o);
    return rows;
}

} // namespace

const QStringList& depreciationMethodNames() {
    static const QStringList names{
        QStringLiteral("rovnoměrně"),          QStringLiteral("zrychleně"),
        QStringLiteral("zvýšený odpis o 10%"), QStringLiteral("zvýšený odpis o 15%"),
        QStringLiteral("zvýšený odpis o 20%"),
    };
    return names;
}

int depreciationMethodIndex(const QString& text) {
    return int(depreciationMethodNames().indexOf(text));
}

QString coefficientText(double koef_o) {
    return koef_o == 0 ? QString() : SqlNumber(koef_o);
}

QString yearsRefusal(DepreciationMethod method, int years) {
    // The later-years rate of a straight-line plan divides by years - 1.
    if (method != DepreciationMethod::Accelerated && years == 1)
        return kOneYear;
    return {};
}

QString rateRefusal(DepreciationMethod method, const RateRow& rate, int groupNumber) {
    const bool accelerated = method == DepreciationMethod::Accelerated;
    if (!rate.found)
        return (accelerated ? kNoCoefficientRow : kNoRate).arg(groupNumber);
    if (accelerated && rate.first == 0)
        return kNoCoefficient;
    return {};
}

QString basePlanRefusal(const PlanInput& input) {
    const QString years = yearsRefusal(input.method, input.years);
    return years.isEmpty() ? rateRefusal(input.method, input.rate, input.groupNumber) : years;
}

std::vector<PlanRow> yearlyPlan(const PlanInput& input) {
    std::vector<PlanRow> rows = input.method == DepreciationMethod::Accelerated
                                    ? acceleratedRows(input)
                                    : straightLineRows(input);
    addRunningSums(rows);
    return rows;
}

void addRunningSums(std::vector<PlanRow>& rows) {
    double s = 0;
    for (PlanRow& row : rows) {
        s = double(static_cast<long double>(s) + ColumnHundredths(row.korun_o));
        row.opravka_u = s;
    }
    s = 0;
    for (PlanRow& row : rows) {
        s = double(static_cast<long double>(s) + ColumnHundredths(row.korun_do));
        row.opravka_d = s;
    }
    for (PlanRow& row : rows) {
        row.korun_or = ColumnHundredths(row.korun_o);
        row.opravka_up = ColumnHundredths(row.opravka_u);
        row.zh_p = ColumnHundredths(row.zh);
    }
}

std::vector<PlanRow> proratedPlan(std::vector<PlanRow> rows, double price, int inUseMonth) {
    if (rows.empty())
        return rows;
    // The first year keeps the months from the month of putting into use on;
    // the rest moves to an extra year.
    const int months = 13 - inUseMonth;
    const double yearly = ColumnHundredths(rows.front().korun_o);
    const double first = RoundDecimals(double(static_cast<long double>(yearly) / 12 * months), 2);
    const double rest = RoundDecimals(double(static_cast<long double>(yearly) - first), 2);
    rows.front().korun_op = RoundDecimals(first, 2);
    for (size_t i = 1; i < rows.size(); ++i)
        rows[i].korun_op = ColumnHundredths(rows[i].korun_o);

    PlanRow extra = rows.back();
    extra.rok += 1;
    extra.korun_op = rest;
    extra.zh = extra.korun_do = extra.opravka_d = extra.zh_d = 0;
    rows.push_back(extra);
    for (PlanRow& row : rows)
        row.korun_o = ColumnHundredths(row.korun_op);

    // Running sums in hundredths, halves away from zero.
    const auto runningSum = [&rows](double PlanRow::*amount, double PlanRow::*sum) {
        double s = 0;
        for (PlanRow& row : rows) {
            s = RoundDecimals(double(static_cast<long double>(row.*amount) + s), 2);
            row.*sum = RoundDecimals(s, 2);
            s = RoundDecimals(row.*sum, 2);
        }
    };
    runningSum(&PlanRow::korun_o, &PlanRow::opravka_u);
    runningSum(&PlanRow::korun_do, &PlanRow::opravka_d);
    // The extra row carries no tax, and its tax sum is not carried either.
    if (rows.back().korun_do == 0)
        rows.back().opravka_d = 0;

    double t = 0;
    for (PlanRow& row : rows) {
        t = RoundDecimals(double(static_cast<long double>(row.korun_o) + t), 2);
        row.zh = RoundDecimals(double(static_cast<long double>(price) - t), 2);
    }
    return rows;
}

std::vector<PlanRow> basePlan(const PlanInput& input) {
    std::vector<PlanRow> rows = yearlyPlan(input);
    if (input.accountingMode == 1)
        rows = proratedPlan(std::move(rows), input.price, input.inUse.month());
    return rows;
}

} // namespace kelvo
