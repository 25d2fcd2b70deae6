#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// The depreciation plan as pure computation: no database, no messages. The plan
// generation of the card window writes what these functions return, and every
// other command and tool that shows or writes a plan computes it here, so that
// a plan is computed one way only.

namespace kelvo {

// The position of a card's method text `zp_odpisu` in the method list; the
// plan generation branches on it.
enum class DepreciationMethod {
    StraightLine = 0, // "rovnoměrně"
    Accelerated = 1,  // "zrychleně"
    Increased10 = 2,  // "zvýšený odpis o 10%"
    Increased15 = 3,  // "zvýšený odpis o 15%"
    Increased20 = 4,  // "zvýšený odpis o 20%"
};

// The five method texts in list order.
const QStringList& depreciationMethodNames();
// The position of `text` in that list, or -1 for a text that is none of them.
int depreciationMethodIndex(const QString& text);

// One row of a rate table for the card's group. Without a row every value is 0.
struct RateRow {
    bool found = false;   // the table has a row for the group
    double first = 0;     // prvnirok: first-year rate (straight-line) or coefficient (accelerated)
    double later = 0;     // dalsi (the plan derives the later years itself)
    double increased = 0; // zvyseny_vstup: rate for an increased input price, or the
                          // coefficient for an increased residual value
};

// What a plan is computed from.
struct PlanInput {
    double price = 0;    // the input price `cena`
    int groupNumber = 0; // the group's `skupina`, named in messages
    int years = 0;       // the group's `rokyodpisu`
    RateRow rate;        // the method's rate row for the group
    DepreciationMethod method = DepreciationMethod::StraightLine;
    QDate inUse;            // `do_pouziti`: its year is the plan's first, its month
                            // prorates the first year in AccountingMode 1
    int accountingMode = 0; // 1: accounting by the date of putting into use; any
                            // other value computes as 0 (yearly)
};

// One year of a plan: the columns of a depreciation row that the plan fills.
// Values are held as the plan generation writes them into the row; where it
// reads a row back it goes on with what the decimal(12,2) column kept
// (ColumnHundredths), and so does every function here.
struct PlanRow {
    int rok = 0;
    double koef_o = 0; // the year's coefficient; 0 for none (the column is empty)
    double procento_o = 0;
    // Tax: the year's depreciation, its running sum, the residual value.
    double korun_do = 0;
    double opravka_d = 0;
    double zh_d = 0;
    // Accounting: the same three.
    double korun_o = 0;
    double opravka_u = 0;
    double zh = 0;
    // The yearly accounting values kept beside prorated ones (AccountingMode 1
    // rewrites korun_o, opravka_u and zh; the shift restores them from these).
    double korun_or = 0;
    double opravka_up = 0;
    double zh_p = 0;
    double korun_op = 0; // the prorated accounting amount, AccountingMode 1 only

    bool operator==(const PlanRow&) const = default;
};

// The text of the coefficient column: empty for none, else SqlNumber.
QString coefficientText(double koef_o);

// Why no plan can be computed for the input, in the card window's words, or an
// empty text. yearsRefusal needs the group only and comes before the rate row is
// read; rateRefusal judges the rate row; basePlanRefusal is both.
QString yearsRefusal(DepreciationMethod method, int years);
QString rateRefusal(DepreciationMethod method, const RateRow& rate, int groupNumber);
QString basePlanRefusal(const PlanInput& input);

// The yearly plan (AccountingMode 0) with its running sums and saved copies:
// the tax and the accounting depreciation are equal, the first row in the year
// of putting into use. Straight-line for methods 0 and 2 to 4, accelerated for
// method 1. Expects an input that basePlanRefusal accepts.
std::vector<PlanRow> yearlyPlan(const PlanInput& input);

// Running sums in year order (opravka_u of korun_o, opravka_d of korun_do) and
// the saved copies korun_or, opravka_up and zh_p, over rows as their columns
// hold them. yearlyPlan ends with it; the plan generation also runs it over the
// rows of a card whose method computes no rows.
void addRunningSums(std::vector<PlanRow>& rows);

// AccountingMode 1 over a yearly plan: the first year keeps the months from the
// month of putting into use (1 to 12) to the year's end, the rest of its amount
// moves to an extra row after the last year; accounting sums and residual values
// in hundredths. The tax columns and the saved copies stay; the extra row copies
// the last row except for its year, its amounts and its residual values. No
// rows give no rows.
std::vector<PlanRow> proratedPlan(std::vector<PlanRow> yearly, double price, int inUseMonth);

// The plan the card window generates: the yearly plan, prorated in
// AccountingMode 1.
std::vector<PlanRow> basePlan(const PlanInput& input);

} // namespace kelvo
