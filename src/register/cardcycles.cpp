#include "register/cardcycles.h"

#include "card/nextnumbers.h"

#include <exception>

namespace kelvo {

const QString kNotSavedWithoutInventoryNumber =
    QStringLiteral("Nová karta nebyla uložena, protože nemá vyplněné inventární číslo.");

const QString kCardChangesNotSaved = QStringLiteral("Změny karty nebyly uloženy.");

const QString kCardSavedListNotRefreshed = QStringLiteral(
    "Karta je uložena, ale seznam karet se potom nepodařilo obnovit a údaje karet se "
    "nepřenesly do jejich řádků odpisů; přenesou se při příštím uložení kterékoli karty.");

const QString kCardSavedRowsNotUpdated =
    QStringLiteral("Karta je uložena, ale údaje karet se potom nepodařilo přenést do jejich řádků "
                   "odpisů; přenesou se při příštím uložení kterékoli karty.");

namespace {

// Rethrows the failure being handled with `note` before its own text: the
// error box then says first what became of the card, then why.
[[noreturn]] void rethrowWithNote(const QString& note) {
    try {
        throw;
    } catch (const DbError& error) {
        throw DbError(note + QStringLiteral("\n\n") + error.message(), error.code());
    } catch (const std::exception& error) {
        throw DbError(note + QStringLiteral("\n\n") + QString::fromUtf8(error.what()));
    } catch (...) {
        throw;
    }
}

} // namespace

CardEditingCycles::CardEditingCycles(Connection& connection, Query& list, Query& statements, CardDataSets card,
                                     ShowCardWindow showCardWindow, MessageService& messages)
    : connection_(connection), list_(list), statements_(statements), window_(card),
      showCardWindow_(std::move(showCardWindow)), messages_(messages)
{
}

void CardEditingCycles::openCard(const QString& id, bool orderRowsByYear)
{
    Query& card = window_.card;
    card.close();
    card.clearText();
    card.addLine(QStringLiteral("select * from karta where id="));
    card.addLine(id);
    card.open();
    card.edit();

    Query& rows = window_.rows;
    rows.close();
    rows.clearText();
    rows.addLine(QStringLiteral("select * from odpisy where id_karta = ") + id);
    if (orderRowsByYear)
        rows.addLine(QStringLiteral("order by rok"));
    rows.open();

    window_.groups.open();
}

// A statement that fails while the cycle's transaction is open must not leave
// the transaction (or auto-commit off) behind for the next command: the cycle
// is rolled back and the connection returned to its idle state. The failure
// itself still reaches the user through the command's error box.
void CardEditingCycles::endFailedCycle() noexcept
{
    try {
        if (window_.card.isEditing())
            window_.card.cancel();
        window_.card.close();
        if (connection_.isOpen())
            connection_.execute(QStringLiteral("rollback"));
    } catch (...) {
        // The connection may be the thing that failed; it is opened afresh at the next use.
    }
    try {
        connection_.setAutoCommit(true);
    } catch (...) {
    }
}

void CardEditingCycles::copyCardColumns(CopyCardColumnsForm form)
{
    statements_.close();
    statements_.setText(copyCardColumnsStatement(form));
    statements_.execute();
}

// After the "commit" the card is saved whatever fails next; a failure from here
// on says so before its own text, and what was left undone.
void CardEditingCycles::finishSavedCycle(const QString& id, CopyCardColumnsForm form) {
    try {
        // The cycle's transaction ended with the commit. Auto-commit goes back
        // on before anything else, so that a connection lost from here on is
        // not taken for the loss of unsaved changes.
        if (!connection_.autoCommit())
            connection_.setAutoCommit(true);
        list_.refresh();
        list_.locate(QStringLiteral("id"), id);
    } catch (...) {
        rethrowWithNote(kCardSavedListNotRefreshed);
    }
    messages_.show(infoMessage(QStringLiteral("Záznam uložen!")));
    try {
        copyCardColumns(form);
    } catch (...) {
        rethrowWithNote(kCardSavedRowsNotUpdated);
    }
}

// The new card starts with the numbers after the highest ones, which the user
// keeps or overwrites: they are typed into the card, not yet written.
void CardEditingCycles::offerNumbers()
{
    const OfferedNumbers offer = offeredNumbers(connection_);
    Query& card = window_.card;
    if (!offer.sequenceNumber.isEmpty())
        card.setString(QStringLiteral("pora_cislo"), offer.sequenceNumber);
    if (!offer.inventoryNumber.isEmpty())
        card.setString(QStringLiteral("cislokarty"), offer.inventoryNumber);
}

void CardEditingCycles::newCard()
{
    QString id;
    try {
        Query query(connection_);
        connection_.setAutoCommit(false);
        query.executeText(QStringLiteral("start transaction"));
        query.executeText(QStringLiteral("insert into karta (cislokarty) value (\"\")"));
        query.openText(QStringLiteral("select last_insert_id() as cv"));
        id = query.asString(QStringLiteral("cv"));
        query.close();
        openCard(id, false);
        offerNumbers();
    } catch (...) {
        endFailedCycle();
        throw;
    }

    const int result = showCardWindow_(CardCycle::NewCard);

    Query& card = window_.card;
    bool saved = false;
    try {
        if (result != 1) {
            card.close();
            card.executeText(QStringLiteral("rollback"));
            connection_.setAutoCommit(true);
            return;
        }
        if (card.asString(QStringLiteral("cislokarty")).isEmpty()) {
            // A new card survives only with an inventory number (the window
            // refuses to save one without); say so rather than lose what was
            // typed without a word.
            card.close();
            card.executeText(QStringLiteral("rollback"));
            messages_.show(infoMessage(kNotSavedWithoutInventoryNumber));
            connection_.setAutoCommit(true);
        } else {
            if (card.isEditing())
                card.post();
            card.close();
            card.executeText(QStringLiteral("commit"));
            saved = true;
        }
    } catch (...) {
        endFailedCycle();
        if (result == 1)
            rethrowWithNote(kCardChangesNotSaved);
        throw;
    }
    if (saved)
        finishSavedCycle(id, CopyCardColumnsForm::Menu);
    else
        copyCardColumns(CopyCardColumnsForm::Menu);
}

void CardEditingCycles::editCard(CopyCardColumnsForm form)
{
    // With an empty list there is no card to edit; nothing is sent.
    if (!list_.isOpen() || list_.isEmpty())
        return;
    const QString id = list_.asString(QStringLiteral("id"));
    Query& card = window_.card;
    try {
        card.close();
        card.executeText(QStringLiteral("start transaction"));
        openCard(id, true);
    } catch (...) {
        endFailedCycle();
        throw;
    }

    const int result = showCardWindow_(CardCycle::Edit);

    try {
        if (result != 1) {
            if (card.isEditing())
                card.cancel();
            card.close();
            card.executeText(QStringLiteral("rollback"));
        } else {
            if (card.isEditing())
                card.post();
            card.close();
            card.executeText(QStringLiteral("commit"));
        }
    } catch (...) {
        endFailedCycle();
        if (result == 1)
            rethrowWithNote(kCardChangesNotSaved);
        throw;
    }

    if (result != 1) {
        // Cards left without a sequence number (an empty placeholder from "Nová
        // karta" inside the window, say) go, with their rows.
        Query& work = window_.work;
        work.close();
        work.openText(QStringLiteral("select * from karta where pora_cislo = \"\""));
        for (work.first(); !work.eof(); work.next()) {
            card.close();
            card.executeText(QStringLiteral("delete from odpisy where id_karta = ") +
                             work.asString(QStringLiteral("id")));
        }
        work.close();
        work.executeText(QStringLiteral("delete from karta where pora_cislo = \"\""));
        return;
    }

    finishSavedCycle(id, form);
}

} // namespace kelvo
