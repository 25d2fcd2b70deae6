#pragma once

#include "core/messageservice.h"
#include "depreciation/carddatasets.h"
#include "depreciation/lifeplan.h"
#include "depreciation/plan.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>
#include <vector>

namespace kelvo {

// One technical improvement as the card keeps it.
struct StoredImprovement {
    qint64 id = 0;
    QDate date;
    QString document;
    double amount = 0;
};

// The disposal as the card keeps it; `reason` is one of "prodej", "likvidace",
// "jiný".
struct StoredDisposal {
    QDate date;
    QString document;
    QString reason;
};

// What a card's plan is computed from: the input price, the date of putting
// into use, the group label and the method text as the card data set holds them.
struct PlanBasis {
    double price = 0;
    QDate inUse;
    QString group;
    QString method;

    static PlanBasis of(const Query& card);
    bool operator==(const PlanBasis&) const = default;
};

// The events of a card's life in tables of their own, keyed by id_karta:
// `zhodnoceni` (technical improvements), `preruseni` (years without tax
// depreciation) and `vyrazeni` (the disposal, one row per card). They are
// created at the first command that needs them, never at start-up, so an
// existing database works unchanged until then.
//
// Creating a table ends an open transaction on the server. The card window's
// commands run inside the card editing cycle's transaction, so ensureTables()
// runs before a command writes anything and opens the transaction again after
// creating them: what the command and everything after it does stays undoable
// by "Storno". What the cycle wrote before that first use (once per database)
// is committed by the server.
class LifeEventStore {
  public:
    explicit LifeEventStore(Query& work) : work_(work) {}

    bool tablesExist();
    void ensureTables();

    // The card's events as the engine takes them. Expects the tables.
    LifeEvents read(const QString& cardId);
    // Empty while the tables do not exist; creates nothing.
    std::vector<StoredImprovement> improvements(const QString& cardId);
    bool isInterrupted(const QString& cardId, int year);

    // Whether the card already has an improvement with this date, document and amount.
    bool hasImprovement(const QString& cardId, const StoredImprovement& improvement);
    void addImprovement(const QString& cardId, const StoredImprovement& improvement);
    void removeImprovement(const QString& cardId, qint64 id);
    void addInterruption(const QString& cardId, int year);
    void removeInterruption(const QString& cardId, int year);
    // Empty while the tables do not exist or the card is held; creates nothing.
    std::optional<StoredDisposal> disposal(const QString& cardId);
    // Records the card's disposal, replacing one recorded before.
    void setDisposal(const QString& cardId, const StoredDisposal& disposal);
    void removeDisposal(const QString& cardId);

  private:
    Query& work_;
};

// The card window's commands over the life events, and the writer that applies
// them: the plan is recomputed by lifePlan from the card, its events and its
// rows up to the last posted year, and the card's rows after that year are
// replaced by the result. Posted rows are never touched. Every refusal is shown
// as a stop box and leaves the card, its rows and its events as they were.
class LifeEventCommands {
  public:
    LifeEventCommands(CardDataSets sets, MessageService& messages);

    // The writer: recomputes the card's plan with `events` and replaces its
    // rows after the last posted year; `record`, when given, stores the change
    // of the events first. Returns false after a refusal, which writes nothing.
    bool applyEvents(const LifeEvents& events, int accountingMode,
                     const std::function<void()>& record = {});

    // "Technické zhodnocení": the improvement typed into the card's dat_zhod,
    // koruny and dokl_zhod is recorded (once; the same one again is not
    // recorded twice) and the plan recomputed. Refused for a card without rows.
    bool improve(int accountingMode);
    // Removes one of the card's improvements and recomputes.
    bool removeImprovement(qint64 id, int accountingMode);
    // The card's improvements in date order (none before the first command).
    std::vector<StoredImprovement> improvements();

    // The year of the rows grid's current row, 0 when there is none.
    int currentYear() const;
    // Whether the current row's year is interrupted (creates no table).
    bool currentYearInterrupted();
    // "Přerušit daňový odpis" / "Zrušit přerušení odpisu" on the current row's
    // year: records or removes the interruption and recomputes.
    bool toggleInterruption(int accountingMode);

    // "Vyřazení majetku": the disposal is recorded (replacing one recorded
    // before) and the plan recomputed: half of the year's tax depreciation in
    // the year of disposal, no tax rows after it. The card data set then gets
    // datum_vy, dokl_vy and vyrazen = "A". Returns the tax residual value at
    // disposal, nothing after a refusal (a card without rows, a date the law
    // refuses), which writes nothing.
    std::optional<double> dispose(const StoredDisposal& disposal, int accountingMode);
    // Whether the card has rows to dispose of; refuses a card without them
    // as "Technické zhodnocení" does.
    bool mayDispose();
    // The disposal recorded for the card (none before the first command).
    std::optional<StoredDisposal> disposal();
    // Takes back a disposal recorded by mistake: the plan is recomputed without
    // it and the card's datum_vy, dokl_vy and vyrazen are cleared ("N").
    bool undoDisposal(int accountingMode);

    // The card's values that its rows were computed from: remembered when the
    // window shows a card and after every command that computes its plan.
    void rememberPlanBasis();
    // What the card data set holds now against the remembered values, in
    // Czech words ("vstupní cena", ...); empty for a card without rows or
    // whose rows the plan generation did not make (skupina 0).
    QStringList planBasisChanges() const;
    // At "Uložit": a card whose rows no longer match its price, in-use date,
    // group or method is offered the recomputation of its open years
    // ("Přepočítat" / "Ponechat"). Returns false when the recomputation was
    // refused (the card is then not saved). Sends nothing for an unchanged card.
    bool offerRecomputation(int accountingMode);
    // Recomputes the years after the last posted one from the card as it is
    // now, with its events; a changed group or method goes into the card's
    // skupina, rokyodpisu, prvnirok, dalsi and zvyseny_vstup as the plan
    // generation puts them there.
    bool recomputeOpenYears(int accountingMode);

  private:
    bool refuse(const QString& text);
    QString cardId() const;
    bool hasRows() const;
    // The plan with `events` over the card's kept rows; its refusal when the
    // card cannot have one.
    LifePlan compute(const LifeEvents& events, int accountingMode, CardRows& rows);
    void writeRows(const QString& id, int lastPostedYear, const std::vector<PlanRow>& plan);

    CardDataSets sets_;
    MessageService& messages_;
    LifeEventStore store_;
    PlanBasis basis_;
};

} // namespace kelvo
