#include "depreciation/plan.h"

#include "depreciation/proration.h"
#include "depreciation/rounding.h"
#include "depreciation/statements.h"

namespace kelvo {

const QString kNoPrice = QStringLiteral("Není vyplněn údaj pro výpočet odpisů - cena!");
const QString kNoDate = QStringLiteral("Není vyplněn údaj pro výpočet odpisů - datum!");
const QString kNoGroup = QStringLiteral("Není vyplněn údaj pro výpočet odpisů - skupina odpisu!");

namespace {

const QString kBadDate = QStringLiteral("Chyba údaje pro výpočet odpisů - datum!");
const QString kNoMethod = QStringLiteral("Není vyplněn údaj pro výpočet odpisů - způsob odpisu!");

const char* const kRateTables[] = {"def_odpisr", "def_odpisz", "def_odpis10", "def_odpis15",
                                   "def_odpis20"};

QString number(int value) {
    return QString::number(value);
}

QString rowsInYearOrder(const QString& id) {
    return statementOf({QStringLiteral("select * from odpisy where id_karta=") + id +
                        QStringLiteral(" order by rok")});
}

// Makes the card's group current in the group list, opening the list first
// when needed. The group input keeps the list on the card's group; a label
// that names no group would leave some unrelated group current.
bool locateGroup(Query& groups, const QString& label) {
    if (!groups.isOpen()) {
        if (groups.lines().isEmpty())
            groups.setText(QStringLiteral("select * from def_skupiny"));
        groups.open();
    }
    return groups.locate(QStringLiteral("sk_odpisu"), label);
}

QString insertStatement(const QString& id, const QStringList& assignments) {
    QStringList lines{QStringLiteral("insert into odpisy set"),
                      QStringLiteral("id_karta=") + id + QStringLiteral(",")};
    for (int i = 0; i < assignments.size(); ++i)
        lines << assignments[i] + (i + 1 < assignments.size() ? QStringLiteral(",") : QString());
    return statementOf(lines);
}

} // namespace

PlanGenerator::PlanGenerator(CardDataSets sets, MessageService& messages,
                             const DateFormat& dateFormat)
    : sets_(sets), messages_(messages), dateFormat_(dateFormat) {}

bool PlanGenerator::refuse(const QString& text) {
    messages_.show(Message{MessageIcon::Stop, {QStringLiteral("OK")}, text});
    return false;
}

bool PlanGenerator::GeneratePlan(int accountingMode) {
    const QDate stored = sets_.card.asDate(QStringLiteral("do_pouziti"));
    return GeneratePlan(stored.isValid() ? dateFormat_.format(stored) : QString(), accountingMode);
}

bool PlanGenerator::GeneratePlan(const QString& inUseText, int accountingMode) {
    Query& card = sets_.card;
    Query& groups = sets_.groups;
    Query& work = sets_.work;

    // Preconditions, in this order; only the first failure is shown.
    if (card.asFloat(QStringLiteral("cena")) == 0)
        return refuse(kNoPrice);
    if (inUseText.isEmpty())
        return refuse(kNoDate);
    const QDate inUse = dateFormat_.parse(inUseText);
    if (!inUse.isValid())
        return refuse(kBadDate);
    const QString groupLabel = card.asString(QStringLiteral("sk_odpisu"));
    if (groupLabel.isEmpty() || !locateGroup(groups, groupLabel))
        return refuse(kNoGroup);
    if (card.asString(QStringLiteral("zp_odpisu")).isEmpty())
        return refuse(kNoMethod);

    const int method = depreciationMethodIndex(card.asString(QStringLiteral("zp_odpisu")));
    const QString groupNumber = groups.asString(QStringLiteral("skupina"));
    PlanInput input;
    input.groupNumber = int(groups.asInteger(QStringLiteral("skupina")));
    input.years = groups.asString(QStringLiteral("rokyodpisu")).toInt();
    input.accountingMode = accountingMode;
    // The rate row must be known, and judged, before the card is touched.
    if (method >= 0) {
        input.method = DepreciationMethod(method);
        if (const QString why = yearsRefusal(input.method, input.years); !why.isEmpty())
            return refuse(why);
        input.rate = readRateRow(work, input.method, groupNumber);
        if (const QString why = rateRefusal(input.method, input.rate, input.groupNumber);
            !why.isEmpty())
            return refuse(why);
    }

    // The group into the card.
    card.setInteger(QStringLiteral("skupina"), groups.asInteger(QStringLiteral("skupina")));
    card.setInteger(QStringLiteral("rokyodpisu"), groups.asInteger(QStringLiteral("rokyodpisu")));
    const QString id = card.asString(QStringLiteral("id"));
    const QDate storedInUse = card.asDate(QStringLiteral("do_pouziti"));
    // The plan starts in the year of the stored date; the typed text gives the
    // month that AccountingMode 1 prorates by.
    input.inUse = QDate((storedInUse.isValid() ? storedInUse : inUse).year(), inUse.month(), 1);
    card.post();

    // The rate row into the card.
    input.price = card.asFloat(QStringLiteral("cena"));
    if (method >= 0) {
        card.setInteger(QStringLiteral("prvnirok"), WholeRate(input.rate.first));
        card.setInteger(QStringLiteral("dalsi"), WholeRate(input.rate.later));
        card.setInteger(QStringLiteral("zvyseny_vstup"), WholeRate(input.rate.increased));
        card.post();
    }

    std::vector<PlanRow> rows;
    if (method >= 0) {
        rows = yearlyPlan(input);
        writeYearlyRows(id, input.method, rows);
    }
    work.openText(rowsInYearOrder(id));
    // A method text outside the list generates nothing: the sums are taken over
    // the rows the card has.
    if (method < 0) {
        for (work.first(); !work.eof(); work.next())
            rows.push_back(planRowOf(work));
        addRunningSums(rows);
    }
    writeRunningSums(id, rows);
    // Only rows this run generated are yearly rows still to be prorated. A
    // method text outside the list keeps the rows the card has, which may have
    // been prorated, with their extra row, by an earlier run.
    if (accountingMode == 1 && method >= 0)
        ProrateAccountingPlan(work, id, proratedPlan(rows, input.price, input.inUse.month()));
    work.close();
    sets_.rows.refresh();
    return true;
}

// The rows as inserted one by one; the tax amount is then copied from the
// accounting one by the database, after each later year of a straight-line
// plan and once at the end of an accelerated one.
void PlanGenerator::writeYearlyRows(const QString& id, DepreciationMethod method,
                                    const std::vector<PlanRow>& rows) {
    Query& work = sets_.work;
    const bool accelerated = method == DepreciationMethod::Accelerated;
    const QString korunDo =
        statementOf({QStringLiteral("update odpisy set korun_do = korun_o where id_karta=") + id});
    work.executeText(statementOf({QStringLiteral("delete from odpisy where id_karta = ") + id}));
    for (size_t i = 0; i < rows.size(); ++i) {
        const PlanRow& row = rows[i];
        const QString year = QStringLiteral("rok=") + number(row.rok);
        const QString percent = QStringLiteral("procento_o=") + SqlNumber(row.procento_o);
        const QString coefficient = QStringLiteral("koef_o=") + coefficientText(row.koef_o);
        QStringList assignments{year};
        // The first accelerated row names its coefficient before its
        // percentage, the later ones after it.
        if (accelerated && i == 0)
            assignments << coefficient << percent;
        else if (accelerated)
            assignments << percent << coefficient;
        else
            assignments << percent;
        assignments << QStringLiteral("korun_o=") + SqlNumber(row.korun_o)
                    << QStringLiteral("zh=") + SqlNumber(row.zh)
                    << QStringLiteral("zh_d=") + SqlNumber(row.zh_d);
        work.executeText(insertStatement(id, assignments));
        if (!accelerated && i > 0)
            work.executeText(korunDo);
    }
    if (accelerated)
        work.executeText(korunDo);
    sets_.rows.refresh();
}

// Running sums of both plans row by row through the open work data set, then
// the saved yearly copies that the proration and the shift rely on.
void PlanGenerator::writeRunningSums(const QString& id, const std::vector<PlanRow>& rows) {
    Query& work = sets_.work;
    const auto write = [&](const QString& column, double PlanRow::*sum) {
        size_t i = 0;
        for (work.first(); !work.eof() && i < rows.size(); work.next(), ++i) {
            work.setFloat(column, rows[i].*sum);
            work.post();
        }
    };
    write(QStringLiteral("opravka_u"), &PlanRow::opravka_u);
    write(QStringLiteral("opravka_d"), &PlanRow::opravka_d);
    const QString where = QStringLiteral("where id_karta = ") + id;
    work.executeText(statementOf(
        {QStringLiteral("update odpisy set"), QStringLiteral("korun_or = korun_o "), where}));
    work.executeText(statementOf(
        {QStringLiteral("update odpisy set"), QStringLiteral("opravka_up = opravka_u "), where}));
    work.executeText(
        statementOf({QStringLiteral("update odpisy set"), QStringLiteral("zh_p = zh "), where}));
}

RateRow readRateRow(Query& work, DepreciationMethod method, const QString& groupNumber) {
    work.openText(
        statementOf({QStringLiteral("select * from ") + QLatin1String(kRateTables[int(method)]) +
                     QStringLiteral(" where skupina=") + groupNumber}));
    const RateRow rate{!work.isEmpty(), work.asFloat(QStringLiteral("prvnirok")),
                       work.asFloat(QStringLiteral("dalsi")),
                       work.asFloat(QStringLiteral("zvyseny_vstup"))};
    work.close();
    return rate;
}

CardPlanInput planInputOfCard(CardDataSets sets, int accountingMode) {
    CardPlanInput result;
    Query& card = sets.card;
    PlanInput& input = result.input;
    input.price = card.asFloat(QStringLiteral("cena"));
    input.inUse = card.asDate(QStringLiteral("do_pouziti"));
    input.accountingMode = accountingMode;
    const QString groupLabel = card.asString(QStringLiteral("sk_odpisu"));
    const int method = depreciationMethodIndex(card.asString(QStringLiteral("zp_odpisu")));
    if (input.price == 0)
        result.refusal = kNoPrice;
    else if (!input.inUse.isValid())
        result.refusal = kNoDate;
    else if (groupLabel.isEmpty() || !locateGroup(sets.groups, groupLabel))
        result.refusal = kNoGroup;
    else if (method < 0)
        result.refusal = kNoMethod;
    if (!result.refusal.isEmpty())
        return result;

    input.method = DepreciationMethod(method);
    input.groupNumber = int(sets.groups.asInteger(QStringLiteral("skupina")));
    input.years = int(sets.groups.asInteger(QStringLiteral("rokyodpisu")));
    result.refusal = yearsRefusal(input.method, input.years);
    if (result.refusal.isEmpty()) {
        input.rate =
            readRateRow(sets.work, input.method, sets.groups.asString(QStringLiteral("skupina")));
        result.refusal = rateRefusal(input.method, input.rate, input.groupNumber);
    }
    return result;
}

PlanRow planRowOf(const Query& rows) {
    // The five columns that the program adds at its start may be missing in a
    // database it has not opened yet.
    const auto amount = [&rows](const char* column) {
        const QString name = QLatin1String(column);
        return rows.hasField(name) ? rows.asFloat(name) : 0.0;
    };
    PlanRow row;
    row.rok = rows.asString(QStringLiteral("rok")).toInt();
    row.koef_o = rows.asString(QStringLiteral("koef_o")).toDouble();
    row.procento_o = amount("procento_o");
    row.korun_do = amount("korun_do");
    row.opravka_d = amount("opravka_d");
    row.zh_d = amount("zh_d");
    row.korun_o = amount("korun_o");
    row.opravka_u = amount("opravka_u");
    row.zh = amount("zh");
    row.korun_or = amount("korun_or");
    row.opravka_up = amount("opravka_up");
    row.zh_p = amount("zh_p");
    row.korun_op = amount("korun_op");
    return row;
}

std::vector<PlanRow> CardRows::kept() const {
    std::vector<PlanRow> kept;
    for (const PlanRow& row : rows)
        if (row.rok <= lastPostedYear)
            kept.push_back(row);
    return kept;
}

CardRows readCardRows(Query& work, const QString& cardId) {
    CardRows card;
    work.openText(rowsInYearOrder(cardId));
    for (work.first(); !work.eof(); work.next()) {
        card.rows.push_back(planRowOf(work));
        if (work.asString(QStringLiteral("odepsano")) == QLatin1String("A"))
            card.lastPostedYear = std::max(card.lastPostedYear, card.rows.back().rok);
    }
    work.close();
    return card;
}

} // namespace kelvo
