#pragma once

#include "card/cardcommands.h"
#include "depreciation/carddatasets.h"
#include "depreciation/statements.h"
#include "core/messageservice.h"
#include "db/query.h"

#include <functional>

namespace kelvo {

// Told when a new card is saved without an inventory number and therefore dropped.
extern const QString kNotSavedWithoutInventoryNumber;

// Put before the error when a cycle fails on its way to "commit" and is rolled back.
extern const QString kCardChangesNotSaved;
// Put before the error when a cycle fails after its "commit": the card is saved,
// but the list was not refreshed (first text) or the cards' columns were not
// copied into their rows (second text).
extern const QString kCardSavedListNotRefreshed;
extern const QString kCardSavedRowsNotUpdated;

// The card editing cycles of the main window: each opens a transaction, fills
// the card window's data sets, shows the window modally and commits (result 1)
// or rolls back (result 2). Afterwards the cards' columns are copied into their
// depreciation rows.
class CardEditingCycles {
public:
    // Tells the card window which cycle it serves, shows it modally and returns
    // its result, 1 or 2.
    using ShowCardWindow = std::function<int(CardCycle)>;

    CardEditingCycles(Connection& connection, Query& list, Query& statements, CardDataSets card,
                      ShowCardWindow showCardWindow, MessageService& messages);

    // "Nová karta": a new empty card inside a transaction with auto-commit off,
    // offered the next free sequence and inventory numbers.
    void newCard();
    // "Oprava karty" (CopyCardColumnsForm::Menu) or a double-click on the list (CopyCardColumnsForm::DoubleClick):
    // the list's current card. Does nothing on an empty list.
    void editCard(CopyCardColumnsForm form);

private:
    void openCard(const QString& id, bool orderRowsByYear);
    void endFailedCycle() noexcept;
    void offerNumbers();
    void copyCardColumns(CopyCardColumnsForm form);
    void finishSavedCycle(const QString& id, CopyCardColumnsForm form);

    Connection& connection_;
    Query& list_;
    Query& statements_;
    CardDataSets window_;
    ShowCardWindow showCardWindow_;
    MessageService& messages_;
};

} // namespace kelvo
