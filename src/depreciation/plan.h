#pragma once

#include "core/formats.h"
#include "core/messageservice.h"
#include "depreciation/carddatasets.h"
#include "depreciation/planengine.h"

namespace kelvo {

// What the plan generation says of a card without a price, a date of putting
// into use or a group; every command that computes from the card says the same.
extern const QString kNoPrice;
extern const QString kNoDate;
extern const QString kNoGroup;

// "Generace vět odpisů": replaces the card's depreciation rows with a freshly
// computed plan. The card data set must be open on one card (it may be in
// editing; what was typed counts), the group list open, the rows data set open
// or at least given its text. The plan itself comes from the plan engine; this
// class checks the card, reads the rate row and writes the rows.
class PlanGenerator {
  public:
    PlanGenerator(CardDataSets sets, MessageService& messages, const DateFormat& dateFormat);

    // `inUseText` is the text of the in-use date input as the user sees it (the
    // program's short date format). Returns false when a check refused the card
    // with a message, in which case nothing was changed.
    bool GeneratePlan(const QString& inUseText, int accountingMode);
    // The same with the in-use text shown for the card's stored do_pouziti.
    bool GeneratePlan(int accountingMode);

  private:
    bool refuse(const QString& text);
    void writeYearlyRows(const QString& id, DepreciationMethod method,
                         const std::vector<PlanRow>& rows);
    void writeRunningSums(const QString& id, const std::vector<PlanRow>& rows);

    CardDataSets sets_;
    MessageService& messages_;
    const DateFormat& dateFormat_;
};

// The rate row of `method`'s table for a group number, read through `work`
// ("select * from def_odpisr where skupina=2"); the first row the server
// returns, or a row marked not found.
RateRow readRateRow(Query& work, DepreciationMethod method, const QString& groupNumber);

// What the plan of the card that `sets.card` is on is computed from: its price,
// stored do_pouziti, method and group (located in `sets.groups`), and the
// method's rate row read through `sets.work`. A card that cannot have a plan
// gets the reason the plan generation gives, in `refusal`; so does a method
// text outside the list, for which no plan is computed.
struct CardPlanInput {
    PlanInput input;
    QString refusal;
};
CardPlanInput planInputOfCard(CardDataSets sets, int accountingMode);

// The current row of a data set over `odpisy` as the engine takes it.
PlanRow planRowOf(const Query& rows);

// A card's rows in year order, and the year of its last posted row (0 when
// none is posted). The commands that recompute part of a plan keep the rows up
// to that year as they are (kept()) and hand them to lifePlan.
struct CardRows {
    std::vector<PlanRow> rows;
    int lastPostedYear = 0;
    std::vector<PlanRow> kept() const;
};
CardRows readCardRows(Query& work, const QString& cardId);

} // namespace kelvo
