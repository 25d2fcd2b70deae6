#pragma once

#include "depreciation/carddatasets.h"
#include "core/messageservice.h"
#include "db/settingsfile.h"

#include <QVariant>
#include <vector>

namespace kelvo {

// Which card editing cycle shows the window. A new-card cycle throws away a
// card saved without an inventory number, so there "Uložit" refuses such a card.
enum class CardCycle { Edit, NewCard };

// What "Uložit" says when a new-card cycle's card has no inventory number.
extern const QString kSaveNeedsInventoryNumber;

// The logic of the card window's own commands, apart from the plan generation
// and the shift: what happens when the window is shown, "Uložit", "Storno",
// "Nová karta", "Klonovat záznam" and "Přidat záznam".
class CardCommands {
public:
    // `settings` is kelvo.ini beside the executable, read for AccountingMode at
    // every show.
    CardCommands(CardDataSets data, MessageService& messages, SettingsFile settings);

    // Told by the cycle before it shows the window; until then an edit cycle.
    void setCycle(CardCycle cycle) { cycle_ = cycle; }

    // The window is being shown: the plan button is enabled only for a card
    // without a plan (skupina 0); AccountingMode is read afresh. What the card
    // holds now (a new card's offered numbers too) is what the user found.
    void formShow();
    bool planButtonEnabled() const { return planButtonEnabled_; }
    int accountingMode() const { return accountingMode_; }

    // "Uložit": writes a pending edit of an existing row, then true (end with
    // result 1) unless the card is refused with a warning: a sequence number that
    // is empty or only blanks, in a new-card cycle an inventory number that is
    // empty or only blanks, or an inventory number another card already has.
    bool save();
    // "Storno": true (end with result 2) when the user confirms.
    bool discard();

    // "Nová karta": the window shows a new empty card. Returns false when the
    // user chose to keep the card shown (see mayDropChanges).
    bool newCard(bool unwrittenInput = false);
    // "Klonovat záznam": the window shows a copy of the card as stored, without
    // its numbers, group, method and plan. Commits the open transaction.
    // Returns false when the user chose to keep the card shown.
    bool cloneCard(bool unwrittenInput = false);
    // "Přidat záznam": a first, blank depreciation row for a card without rows.
    void addRow();

private:
    // Both commands replace the card shown, and with it whatever of it is not
    // stored yet: changes in the card or rows data set, or `unwrittenInput`
    // still in the window's inputs. Such changes are dropped only when the user
    // confirms as at "Storno"; without them nothing is asked.
    bool mayDropChanges(bool unwrittenInput);
    // Whether the card holds anything the user changed since the window showed it.
    bool cardChangedByUser() const;
    void showCard(const QString& id);
    bool refuse(const QString& text);
    bool inventoryNumberTaken(const QString& number);

    CardDataSets data_;
    MessageService& messages_;
    SettingsFile settings_;
    CardCycle cycle_ = CardCycle::Edit;
    std::vector<QVariant> shownValues_; // the card's fields as shown; empty after showCard
    bool planButtonEnabled_ = true;
    int accountingMode_ = 0;
};

} // namespace kelvo
