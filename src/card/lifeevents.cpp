/*
 * Keeps a card's life events (technical improvements, interrupted years and a disposal) in three
 * tables of their own, and rewrites the card's depreciation rows from them. LifeEventStore runs
 * every statement on the shared work query and creates the tables on first use. LifeEventCommands
 * reads the card and rows data sets, checks the user's input and builds the full event list, then
 * hands it to applyEvents. That computes the plan, stores the event only once the plan succeeds,
 * rewrites the years after the last posted one and remembers the card values the plan was computed
 * from. planBasisChanges compares the card with those remembered values to offer a recomputation.
 */
#include "card/lifeevents.h"

#include "core/formats.h"
#include "depreciation/rounding.h"
#include "depreciation/statements.h"

#include <algorithm>

namespace kelvo {
namespace {

// The texts below go to refuse, which shows them with a stop icon and an OK button; the %1 and %2
// ones are filled in by their callers.
const QString kNoImprovementDate = QStringLiteral("Není vyplněno datum technického zhodnocení.");
const QString kNoImprovementAmount =
    QStringLiteral("Částka technického zhodnocení (Kč) musí být kladná.");
const QString kNoRow = QStringLiteral("Vyberte v tabulce odpisů řádek s rokem.");
const QString kNoPlan =
    QStringLiteral("Karta nemá odpisový plán. Nejdříve použijte „Generace vět odpisů“.");
const QString kPostedInterruption =
    QStringLiteral("Přerušení odpisu roku %1 nelze zrušit, rok je už zaúčtován.");
const QString kPostedImprovement =
    QStringLiteral("Technické zhodnocení ze dne %1 spadá do zaúčtovaného roku %2, "
                   "nelze je odebrat.");

// %1 receives the changed values' names joined by ", ", as planBasisChanges lists them.
const QString kRecomputeQuestion =
    QStringLiteral("Odpisový plán karty neodpovídá změně: %1.\n"
                   "Přepočítat roky, které ještě nejsou zaúčtovány? Zaúčtované roky zůstanou "
                   "beze změny.");

// tablesExist compares how many of these names the server finds with this list's size, so the
// names must match the ones in its query text.
const QStringList kTables{QStringLiteral("zhodnoceni"), QStringLiteral("preruseni"),
                          QStringLiteral("vyrazeni")};

// Closes each create statement's column list, so it is appended to the last key line rather than
// placed on a line of its own.
const QString kTableOptions =
    QStringLiteral(") engine=InnoDB default charset=utf8mb4 collate=utf8mb4_czech_ci");

// Quoted ISO date for the statements, e.g. 5 March 2020 gives "2020-03-05" including the quotes.
QString dateLiteral(const QDate& date) {
    return QLatin1Char('"') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('"');
}

QString number(qint64 value) {
    return QString::number(value);
}

} // namespace

// --- The store.

bool LifeEventStore::tablesExist() {
    // Counts the three names in the current database: with all three present n is 3 and matches
    // kTables; with only two present n is 2 and ensureTables goes on to create the rest.
    work_.openText(
        statementOf({QStringLiteral("select count(*) as n from information_schema.tables"),
                     QStringLiteral("where table_schema = database() and table_name in "
                                    "(\"zhodnoceni\", \"preruseni\", \"vyrazeni\")")}));
    const bool exist = work_.asInteger(QStringLiteral("n")) == kTables.size();
    work_.close();
    return exist;
}

// Creates only what is missing, because each create statement carries "if not exists"; when all
// three tables are found, no statement is run at all.
void LifeEventStore::ensureTables() {
    if (tablesExist())
        return;
    // Read before the first create, because the server commits an open transaction at each create
    // table; afterwards this flag decides whether a new one is started.
    work_.openText(QStringLiteral("select @@in_transaction as t"));
    const bool inTransaction = work_.asInteger(QStringLiteral("t")) != 0;
    work_.close();
    work_.executeText(statementOf({
        QStringLiteral("create table if not exists zhodnoceni ("),
        QStringLiteral("id int not null auto_increment,"),
        QStringLiteral("id_karta int not null,"),
        QStringLiteral("datum date not null,"),
        QStringLiteral("doklad varchar(12) not null default '',"),
        QStringLiteral("koruny decimal(12,2) not null,"),
        QStringLiteral("primary key (id),"),
        QStringLiteral("key zhodnoceni_id_karta (id_karta)") + kTableOptions,
    }));
    work_.executeText(statementOf({
        QStringLiteral("create table if not exists preruseni ("),
        QStringLiteral("id_karta int not null,"),
        QStringLiteral("rok int not null,"),
        QStringLiteral("primary key (id_karta, rok)") + kTableOptions,
    }));
    // The reason is one of "prodej", "likvidace", "jiný".
    work_.executeText(statementOf({
        QStringLiteral("create table if not exists vyrazeni ("),
        QStringLiteral("id_karta int not null,"),
        QStringLiteral("datum date not null,"),
        QStringLiteral("doklad varchar(12) not null default '',"),
        QStringLiteral("duvod varchar(12) not null default '',"),
        QStringLiteral("primary key (id_karta)") + kTableOptions,
    }));
    // The server committed the open transaction before each table; what the
    // command does next belongs to the cycle again.
    if (inTransaction)
        work_.executeText(QStringLiteral("start transaction"));
}

// Improvements come sorted by date then id, and years come in ascending order. The disposal date
// stays unset when the card has no vyrazeni row. Only the improvements query checks that the
// tables exist, so callers run ensureTables or tablesExist first.
LifeEvents LifeEventStore::read(const QString& cardId) {
    LifeEvents events;
    for (const StoredImprovement& stored : improvements(cardId))
        events.improvements.push_back(Improvement{stored.date, stored.amount});
    work_.openText(QStringLiteral("select rok from preruseni where id_karta = ") + cardId +
                   QStringLiteral(" order by rok"));
    for (work_.first(); !work_.eof(); work_.next())
        events.interruptions.push_back(int(work_.asInteger(QStringLiteral("rok"))));
    work_.close();
    work_.openText(QStringLiteral("select datum from vyrazeni where id_karta = ") + cardId);
    if (!work_.isEmpty())
        events.disposal = work_.asDate(QStringLiteral("datum"));
    work_.close();
    return events;
}

// Returns an empty list when the tables are not there yet, so a card without events can be listed
// without creating them.
std::vector<StoredImprovement> LifeEventStore::improvements(const QString& cardId) {
    std::vector<StoredImprovement> list;
    if (!tablesExist())
        return list;
    work_.openText(
        QStringLiteral("select id, datum, doklad, koruny from zhodnoceni where id_karta = ") +
        cardId + QStringLiteral(" order by datum, id"));
    for (work_.first(); !work_.eof(); work_.next())
        list.push_back(
            {work_.asInteger(QStringLiteral("id")), work_.asDate(QStringLiteral("datum")),
             work_.asString(QStringLiteral("doklad")), work_.asFloat(QStringLiteral("koruny"))});
    work_.close();
    return list;
}

// Returns false when the tables are missing, since then no year can be interrupted.
bool LifeEventStore::isInterrupted(const QString& cardId, int year) {
    if (!tablesExist())
        return false;
    work_.openText(QStringLiteral("select count(*) as n from preruseni where id_karta = ") +
                   cardId + QStringLiteral(" and rok = ") + number(year));
    const bool interrupted = work_.asInteger(QStringLiteral("n")) > 0;
    work_.close();
    return interrupted;
}

// An improvement counts as present only when its date, amount and document all match. improve
// trims the document before this check and the insert, so both compare the same text.
bool LifeEventStore::hasImprovement(const QString& cardId, const StoredImprovement& improvement) {
    work_.openText(statementOf(
        {QStringLiteral("select count(*) as n from zhodnoceni where id_karta = ") + cardId,
         QStringLiteral("and datum = ") + dateLiteral(improvement.date) +
             QStringLiteral(" and koruny = ") + SqlNumber(improvement.amount) +
             QStringLiteral(" and doklad = ") + work_.connection().quote(improvement.document)}));
    const bool has = work_.asInteger(QStringLiteral("n")) > 0;
    work_.close();
    return has;
}

// The id is left to auto_increment, so the same improvement can be inserted twice; improve checks
// hasImprovement first.
void LifeEventStore::addImprovement(const QString& cardId, const StoredImprovement& improvement) {
    work_.executeText(statementOf(
        {QStringLiteral("insert into zhodnoceni (id_karta, datum, doklad, koruny) values"),
         QStringLiteral("(") + cardId + QStringLiteral(", ") + dateLiteral(improvement.date) +
             QStringLiteral(", ") + work_.connection().quote(improvement.document) +
             QStringLiteral(", ") + SqlNumber(improvement.amount) + QStringLiteral(")")}));
}

// The card id is part of the condition, so an id belonging to another card removes nothing.
void LifeEventStore::removeImprovement(const QString& cardId, qint64 id) {
    work_.executeText(QStringLiteral("delete from zhodnoceni where id_karta = ") + cardId +
                      QStringLiteral(" and id = ") + number(id));
}

// The primary key (id_karta, rok) rejects a second row for the same year; toggleInterruption adds
// a year only when read did not return it.
void LifeEventStore::addInterruption(const QString& cardId, int year) {
    work_.executeText(QStringLiteral("insert into preruseni (id_karta, rok) values (") + cardId +
                      QStringLiteral(", ") + number(year) + QStringLiteral(")"));
}

void LifeEventStore::removeInterruption(const QString& cardId, int year) {
    work_.executeText(QStringLiteral("delete from preruseni where id_karta = ") + cardId +
                      QStringLiteral(" and rok = ") + number(year));
}

std::optional<StoredDisposal> LifeEventStore::disposal(const QString& cardId) {
    if (!tablesExist())
        return std::nullopt;
    work_.openText(QStringLiteral("select datum, doklad, duvod from vyrazeni where id_karta = ") +
                   cardId);
    std::optional<StoredDisposal> stored;
    if (!work_.isEmpty())
        stored = StoredDisposal{work_.asDate(QStringLiteral("datum")),
                                work_.asString(QStringLiteral("doklad")),
                                work_.asString(QStringLiteral("duvod"))};
    work_.close();
    return stored;
}

// vyrazeni keys on the card alone, so the old row is deleted first and the insert replaces it.
void LifeEventStore::setDisposal(const QString& cardId, const StoredDisposal& disposal) {
    removeDisposal(cardId);
    work_.executeText(
        statementOf({QStringLiteral("insert into vyrazeni (id_karta, datum, doklad, duvod) values"),
                     QStringLiteral("(") + cardId + QStringLiteral(", ") +
                         dateLiteral(disposal.date) + QStringLiteral(", ") +
                         work_.connection().quote(disposal.document) + QStringLiteral(", ") +
                         work_.connection().quote(disposal.reason) + QStringLiteral(")")}));
}

void LifeEventStore::removeDisposal(const QString& cardId) {
    work_.executeText(QStringLiteral("delete from vyrazeni where id_karta = ") + cardId);
}

// --- What the plan is computed from.

PlanBasis PlanBasis::of(const Query& card) {
    // The four values the plan is computed from, which planBasisChanges compares one by one.
    return PlanBasis{
        card.asFloat(QStringLiteral("cena")), card.asDate(QStringLiteral("do_pouziti")),
        card.asString(QStringLiteral("sk_odpisu")), card.asString(QStringLiteral("zp_odpisu"))};
}

// --- The commands and the writer.

LifeEventCommands::LifeEventCommands(CardDataSets sets, MessageService& messages)
    : sets_(sets), messages_(messages), store_(sets.work) {}

// Always returns false, so callers can write return refuse(...).
bool LifeEventCommands::refuse(const QString& text) {
    messages_.show(Message{MessageIcon::Stop, {QStringLiteral("OK")}, text});
    return false;
}

QString LifeEventCommands::cardId() const {
    return sets_.card.asString(QStringLiteral("id"));
}

bool LifeEventCommands::hasRows() const {
    return sets_.rows.isOpen() && !sets_.rows.isEmpty();
}

// When planInputOfCard refuses the card, the refusal comes back in a plan without rows and `rows`
// stays as given. Otherwise `rows` receives the stored rows, whose lastPostedYear applyEvents then
// passes to writeRows.
LifePlan LifeEventCommands::compute(const LifeEvents& events, int accountingMode, CardRows& rows) {
    const CardPlanInput input = planInputOfCard(sets_, accountingMode);
    if (!input.refusal.isEmpty())
        return LifePlan{{}, input.refusal};
    rows = readCardRows(sets_.work, cardId());
    return lifePlan(input.input, events, rows.kept());
}

// The delete and the inserts cover the same years, so posted years keep their rows untouched while
// every open year is written afresh.
void LifeEventCommands::writeRows(const QString& id, int lastPostedYear,
                                  const std::vector<PlanRow>& plan) {
    Query& work = sets_.work;
    // Only the years after the last posted one are replaced; rok is text, the
    // server compares it as a number here.
    work.executeText(statementOf({QStringLiteral("delete from odpisy where id_karta = ") + id +
                                  QStringLiteral(" and rok > ") + number(lastPostedYear)}));
    // The plan covers posted years too, but their rows were not deleted above, so writing them
    // again would give a year two rows.
    for (const PlanRow& row : plan) {
        if (row.rok <= lastPostedYear)
            continue;
        // For example amount("zh", 1500.5) gives "zh=" followed by SqlNumber(1500.5) and a comma;
        // korun_op is the last assignment and is written without a comma.
        const auto amount = [](const char* column, double value) {
            return QLatin1String(column) + QLatin1Char('=') + SqlNumber(value) + QLatin1Char(',');
        };
        work.executeText(statementOf({
            QStringLiteral("insert into odpisy set"),
            QStringLiteral("id_karta=") + id + QLatin1Char(','),
            QStringLiteral("rok=") + number(row.rok) + QLatin1Char(','),
            QStringLiteral("koef_o=\"") + coefficientText(row.koef_o) + QStringLiteral("\","),
            amount("procento_o", row.procento_o),
            amount("korun_o", row.korun_o),
            amount("opravka_u", row.opravka_u),
            amount("zh", row.zh),
            amount("korun_do", row.korun_do),
            amount("opravka_d", row.opravka_d),
            amount("zh_d", row.zh_d),
            amount("korun_or", row.korun_or),
            amount("opravka_up", row.opravka_up),
            amount("zh_p", row.zh_p),
            QStringLiteral("korun_op=") + SqlNumber(row.korun_op),
        }));
    }
    // Reopens the rows data set so that the grid shows the rewritten years.
    sets_.rows.refresh();
}

// The order matters: a refused plan returns before `record` runs, so a stored event never goes
// without rows that match it. `record` may be empty when only a recomputation is wanted.
bool LifeEventCommands::applyEvents(const LifeEvents& events, int accountingMode,
                                    const std::function<void()>& record) {
    // A row edited in the grid counts as it was typed.
    if (sets_.rows.isEditing() && !sets_.rows.isAppending())
        sets_.rows.post();
    CardRows rows;
    const LifePlan plan = compute(events, accountingMode, rows);
    if (!plan.ok())
        return refuse(plan.refusal);
    if (record)
        record();
    writeRows(cardId(), rows.lastPostedYear, plan.rows);
    // The rows now follow the card as it is.
    rememberPlanBasis();
    return true;
}

// Takes the improvement from the card's dat_zhod, koruny and dokl_zhod fields as the user typed
// them.
bool LifeEventCommands::improve(int accountingMode) {
    Query& card = sets_.card;
    StoredImprovement typed;
    typed.date = card.asDate(QStringLiteral("dat_zhod"));
    typed.amount = card.asFloat(QStringLiteral("koruny"));
    typed.document = card.asString(QStringLiteral("dokl_zhod")).trimmed();
    if (!typed.date.isValid())
        return refuse(kNoImprovementDate);
    // Written as a negation, so a NaN amount is refused as well as zero and negative ones.
    if (!(typed.amount > 0))
        return refuse(kNoImprovementAmount);
    // The improvement changes a plan; without one the plan generation comes
    // first, which also gives the card its group and rates.
    if (!sets_.rows.isOpen() || sets_.rows.isEmpty())
        return refuse(kNoPlan);

    // Created before the reads below, because read and hasImprovement query the tables without
    // checking that they exist.
    store_.ensureTables();
    const QString id = cardId();
    LifeEvents events = store_.read(id);
    // The same improvement again only recomputes.
    if (store_.hasImprovement(id, typed))
        return applyEvents(events, accountingMode);
    // Only the event list used for the plan gets the improvement here; the table row is added by
    // the callback once the plan has succeeded.
    events.improvements.push_back(Improvement{typed.date, typed.amount});
    return applyEvents(events, accountingMode, [&] { store_.addImprovement(id, typed); });
}

// Returns false without a message when the card has no improvement with this id. For example, with
// 2022 as the last posted year, an improvement dated 1 June 2022 is refused, while one dated in
// 2023 is removed.
bool LifeEventCommands::removeImprovement(qint64 improvementId, int accountingMode) {
    store_.ensureTables();
    const QString id = cardId();
    const std::vector<StoredImprovement> stored = store_.improvements(id);
    const auto removed = std::find_if(stored.begin(), stored.end(),
                                      [&](const auto& s) { return s.id == improvementId; });
    if (removed == stored.end())
        return false;
    // The posted rows count it; without it the first open year would take
    // back what they claimed.
    if (removed->date.year() <= readCardRows(sets_.work, id).lastPostedYear)
        return refuse(kPostedImprovement.arg(removed->date.toString(QStringLiteral("d.M.yyyy")))
                          .arg(removed->date.year()));
    // The improvements read here are replaced by the list already fetched, minus the removed id,
    // so the plan is computed as if the row were already gone.
    LifeEvents events = store_.read(id);
    events.improvements.clear();
    for (const StoredImprovement& s : stored)
        if (s.id != improvementId)
            events.improvements.push_back(Improvement{s.date, s.amount});
    return applyEvents(events, accountingMode,
                       [&] { store_.removeImprovement(id, improvementId); });
}

std::vector<StoredImprovement> LifeEventCommands::improvements() {
    return store_.improvements(cardId());
}

// Takes the year from the grid's current row; it gives 0 when there are no rows or when rok is not
// a number, and callers treat 0 as no row selected.
int LifeEventCommands::currentYear() const {
    if (!sets_.rows.isOpen() || sets_.rows.isEmpty())
        return 0;
    return sets_.rows.asString(QStringLiteral("rok")).trimmed().toInt();
}

bool LifeEventCommands::currentYearInterrupted() {
    const int year = currentYear();
    return year > 0 && store_.isInterrupted(cardId(), year);
}

// Adds the current year's interruption when there is none, otherwise removes it. Removal is
// refused for posted years: with 2021 as the last posted year, 2021 stays interrupted, while 2022
// can be freed.
bool LifeEventCommands::toggleInterruption(int accountingMode) {
    const int year = currentYear();
    if (year <= 0)
        return refuse(kNoRow);
    store_.ensureTables();
    const QString id = cardId();
    LifeEvents events = store_.read(id);
    auto& years = events.interruptions;
    if (std::find(years.begin(), years.end(), year) == years.end()) {
        years.push_back(year);
        return applyEvents(events, accountingMode, [&] { store_.addInterruption(id, year); });
    }
    // A posted year shows the interruption in its row; the plan cannot take it back.
    if (year <= readCardRows(sets_.work, id).lastPostedYear)
        return refuse(kPostedInterruption.arg(year));
    // Removes every entry equal to the year, so duplicates returned by read would go too.
    years.erase(std::remove(years.begin(), years.end(), year), years.end());
    return applyEvents(events, accountingMode, [&] { store_.removeInterruption(id, year); });
}

// --- The disposal.

std::optional<double> LifeEventCommands::dispose(const StoredDisposal& disposal,
                                                 int accountingMode) {
    // Returns nullopt when the card has no rows or when the plan is refused; a message has been
    // shown in both cases.
    if (!mayDispose())
        return std::nullopt;
    store_.ensureTables();
    const QString id = cardId();
    LifeEvents events = store_.read(id);
    // The disposal date enters the plan first, and the card fields below are changed only after
    // the rows have been rewritten.
    events.disposal = disposal.date;
    if (!applyEvents(events, accountingMode, [&] { store_.setDisposal(id, disposal); }))
        return std::nullopt;
    Query& card = sets_.card;
    card.setDate(QStringLiteral("datum_vy"), disposal.date);
    card.setString(QStringLiteral("dokl_vy"), disposal.document);
    card.setString(QStringLiteral("vyrazen"), QStringLiteral("A"));
    // The tax residual value at disposal is that of the last tax row; a
    // by-months extra row has no tax columns.
    double residual = 0;
    // Later rows overwrite earlier ones, so the last row with tax columns wins. For example, a
    // 2023 row with opravka_d 10000 and zh_d 5000, followed by a by-months row with both at 0,
    // gives 5000.
    for (const PlanRow& row : readCardRows(sets_.work, id).rows)
        if (row.opravka_d + row.zh_d > 0)
            residual = row.zh_d;
    return residual;
}

// refuse is reached only when there are no rows; it shows the message and yields false.
bool LifeEventCommands::mayDispose() {
    return hasRows() || refuse(kNoPlan);
}

std::optional<StoredDisposal> LifeEventCommands::disposal() {
    return store_.disposal(cardId());
}

// Returns false without a message when nothing is stored, which includes the case of missing
// tables because disposal then returns nullopt.
bool LifeEventCommands::undoDisposal(int accountingMode) {
    const QString id = cardId();
    if (!store_.disposal(id))
        return false;
    LifeEvents events = store_.read(id);
    // An invalid QDate is what marks the events as having no disposal.
    events.disposal = QDate();
    if (!applyEvents(events, accountingMode, [&] { store_.removeDisposal(id); }))
        return false;
    Query& card = sets_.card;
    card.setValue(QStringLiteral("datum_vy"), QVariant());
    card.setString(QStringLiteral("dokl_vy"), QString());
    card.setString(QStringLiteral("vyrazen"), QStringLiteral("N"));
    return true;
}

// --- A plan that no longer matches the card.

void LifeEventCommands::rememberPlanBasis() {
    basis_ = PlanBasis::of(sets_.card);
}

// Compares the values exactly, so any change in the price, even a small one, is reported.
QStringList LifeEventCommands::planBasisChanges() const {
    QStringList changes;
    // Only rows that the plan generation made (it gives the card its group
    // number) follow the card; rows typed by hand stay as they are.
    if (!hasRows() || sets_.card.asInteger(QStringLiteral("skupina")) == 0)
        return changes;
    const PlanBasis now = PlanBasis::of(sets_.card);
    if (now.price != basis_.price)
        changes << QStringLiteral("vstupní cena");
    if (now.inUse != basis_.inUse)
        changes << QStringLiteral("datum uvedení do používání");
    if (now.group != basis_.group)
        changes << QStringLiteral("odpisová skupina");
    if (now.method != basis_.method)
        changes << QStringLiteral("způsob odpisování");
    return changes;
}

// Returns true when nothing changed or when the user keeps the plan; false comes only from a
// failed recomputation.
bool LifeEventCommands::offerRecomputation(int accountingMode) {
    const QStringList changes = planBasisChanges();
    if (changes.isEmpty())
        return true;
    const int answer =
        messages_.show(Message{MessageIcon::Question,
                               {QStringLiteral("Přepočítat"), QStringLiteral("Ponechat")},
                               kRecomputeQuestion.arg(changes.join(QStringLiteral(", ")))});
    if (answer != 1)
        return true;
    return recomputeOpenYears(accountingMode);
}

// Rechecks the card's input before reading anything, so a refused card changes neither the rows
// nor the card.
bool LifeEventCommands::recomputeOpenYears(int accountingMode) {
    const CardPlanInput card = planInputOfCard(sets_, accountingMode);
    if (!card.refusal.isEmpty())
        return refuse(card.refusal);
    // Copied before applyEvents, because applyEvents overwrites basis_ with the card as it is now.
    const PlanBasis before = basis_;
    // Reading the events creates no table: without them there are none.
    const LifeEvents events = store_.tablesExist() ? store_.read(cardId()) : LifeEvents{};
    // No record callback is passed: the events are already stored, and only the rows are
    // rewritten.
    if (!applyEvents(events, accountingMode))
        return false;
    // The group's and the rate row's values into the card, as the plan
    // generation puts them there; the columns of an unchanged group and method
    // are left out of the card's update.
    const PlanBasis now = PlanBasis::of(sets_.card);
    // Compares the card with the basis from before the rewrite; only a changed group or method
    // copies the group number, years and rates from the new input into the card.
    if (now.group != before.group || now.method != before.method) {
        Query& target = sets_.card;
        target.setInteger(QStringLiteral("skupina"), card.input.groupNumber);
        target.setInteger(QStringLiteral("rokyodpisu"), card.input.years);
        target.setInteger(QStringLiteral("prvnirok"), WholeRate(card.input.rate.first));
        target.setInteger(QStringLiteral("dalsi"), WholeRate(card.input.rate.later));
        target.setInteger(QStringLiteral("zvyseny_vstup"), WholeRate(card.input.rate.increased));
    }
    return true;
}

} // namespace kelvo
