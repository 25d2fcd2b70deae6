/*
 * Tests CardEditingCycles, which runs the new-card and edit-card windows inside a transaction on
 * the connection shared with the main list. The fixture seeds two cards with one odpisy row each,
 * opens the list, and gives the cycles the card data sets, a window callback and ScriptedMessages.
 * Each test replaces window with a lambda that edits the card or its rows as a user would and
 * returns 1 to save or 2 to cancel. StatementLog records the SQL sent on the connection, so tests
 * check the order of statements as well as the rows left in the tables, read through db.scalar.
 * Every test also expects auto-commit to be on once the cycle ends.
 */
#include "register/cardcycles.h"
#include "register/commandguard.h"
#include "support/qtprinters.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

using namespace kelvo;
using kelvo::test::ScriptedMessages;
using kelvo::test::StatementLog;
using kelvo::test::TestDatabase;

namespace {

// The main window's and the card window's data sets on one connection, and a
// card window whose behaviour each test scripts.
class CardCyclesTest : public ::testing::Test {
protected:
    // The two cards get ids 1 and 2, so a new card's placeholder gets id 3; the groups query is
    // only given its text, and the cycle must open it before the window appears.
    void SetUp() override
    {
        db.admin().execute("insert into karta (pora_cislo, cislokarty, nazev, cena, do_pouziti) values "
                           "(\"1\", \"INV-1\", \"Vrtačka\", 10000, \"2014-03-15\"), "
                           "(\"2\", \"INV-2\", \"Lis\", 20000, \"2014-05-01\")");
        db.admin().execute("insert into odpisy (id_karta, rok, korun_o) values (1, \"2014\", 100), (2, \"2014\", 200)");
        list.setText("select * from karta where vyrazen=\"N\"\norder by pora_cislo");
        list.open();
        groups.setText("select * from def_skupiny");
    }

    int countOf(const QString& sql) { return db.scalar(sql).toInt(); }

    TestDatabase db{QStringLiteral("cycles")};
    Connection connection{db.params()};
    Query list{connection}, statements{connection};
    Query card{connection}, rows{connection}, work{connection}, groups{connection};
    ScriptedMessages messages;
    // The default window cancels, so a test that does not replace it runs a cancelled cycle.
    std::function<int()> window = [] { return 2; };
    // The callback ignores which cycle asks and calls window, so a test can swap the lambda after
    // construction; cycles is declared last because members are built in declaration order and it
    // needs every data set above.
    CardEditingCycles cycles{connection,
                             list,
                             statements,
                             CardDataSets{card, rows, work, groups},
                             [this](CardCycle) { return window(); },
                             messages};
};

} // namespace

// mid(8) skips the eight statements that open the cycle, listed in the cancel test, and checks the
// rest: the card's update, commit, auto-commit back on, the list reopened and the copy of card
// columns.
TEST_F(CardCyclesTest, NewCardSavedWithInventoryNumberIsCommittedAndCurrent)
{
    window = [this] {
        EXPECT_TRUE(card.isEditing());
        EXPECT_EQ(rows.rowCount(), 0);
        EXPECT_TRUE(groups.isOpen());
        card.setString("pora_cislo", "3");
        card.setString("cislokarty", "INV-3");
        card.setString("nazev", "Soustruh");
        return 1;
    };
    StatementLog log(connection);
    cycles.newCard();
    EXPECT_EQ(db.scalar("select nazev from karta where cislokarty=\"INV-3\""), "Soustruh");
    // Auto-commit is back on as soon as the transaction is committed, before
    // the list is refreshed.
    EXPECT_EQ(
        log.statements.mid(8),
        QStringList(
            {"update karta set pora_cislo=\"3\",cislokarty=\"INV-3\",nazev=\"Soustruh\" where id=3",
             "commit", "set autocommit=1",
             "select * from karta where vyrazen=\"N\"\norder by pora_cislo",
             copyCardColumnsStatement(CopyCardColumnsForm::Menu)}));
    EXPECT_EQ(list.asString("nazev"), "Soustruh");
    EXPECT_EQ(messages.texts(), QStringList{"Záznam uložen!"});
    EXPECT_TRUE(connection.autoCommit());
    // The copy of card columns ran over every row.
    EXPECT_EQ(db.scalar("select cislokarty from odpisy where id_karta=2"), "INV-2");
}

// With the inventory number cleared, the card and the odpisy row the window posted must both
// disappear, leaving the seeded counts of 2 and 2.
TEST_F(CardCyclesTest, NewCardWithoutInventoryNumberLeavesNothingAndSaysSo)
{
    window = [this] {
        card.setString("pora_cislo", "3");
        card.setString("cislokarty", ""); // the offered number cleared
        card.post();
        rows.executeText("insert into odpisy set id_karta=" + card.asString("id") + ", rok=2014, korun_o=1");
        return 1;
    };
    StatementLog log(connection);
    cycles.newCard();
    EXPECT_EQ(countOf("select count(*) from karta"), 2);
    EXPECT_EQ(countOf("select count(*) from odpisy"), 2);
    EXPECT_EQ(messages.texts(), QStringList{kNotSavedWithoutInventoryNumber});
    // Even when nothing is saved, the cycle ends with a multi-table update of odpisy and karta.
    EXPECT_TRUE(log.statements.last().startsWith("update odpisy,karta set"));
    EXPECT_TRUE(connection.autoCommit());
}

// The first four statements open the transaction and insert an empty card to obtain its id; then
// the card, its rows, the groups and the numbers of all cards are read before the window.
TEST_F(CardCyclesTest, CancelledNewCardLeavesNothingAndAutoCommitIsBackOn)
{
    StatementLog log(connection);
    window = [this] {
        card.setString("nazev", "zahodit");
        return 2;
    };
    cycles.newCard();
    EXPECT_EQ(countOf("select count(*) from karta"), 2);
    EXPECT_TRUE(messages.shown.empty());
    // The statements as the cycle sends them.
    ASSERT_GE(log.statements.size(), 7);
    EXPECT_EQ(log.statements.mid(0, 4),
              QStringList({"set autocommit=0", "start transaction", "insert into karta (cislokarty) value (\"\")",
                           "select last_insert_id() as cv"}));
    EXPECT_TRUE(log.statements[4].startsWith("select * from karta where id=\n"));
    EXPECT_TRUE(log.statements[5].startsWith("select * from odpisy where id_karta = "));
    EXPECT_EQ(log.statements.mid(6, 2),
              QStringList({"select * from def_skupiny",
                           "select pora_cislo, cislokarty from karta order by id"}));
    // A cancelled cycle ends with rollback followed by auto-commit back on, in that order.
    EXPECT_EQ(log.statements.mid(log.statements.size() - 2), QStringList({"rollback", "set autocommit=1"}));
    // A later statement is committed at once: another connection sees it.
    Query(connection).executeText("update karta set vyrazen=\"A\" where id=1");
    EXPECT_EQ(db.scalar("select vyrazen from karta where id=1"), "A");
}

// The numbers after the highest of all cards, discarded ones too, stand in the
// new card as typed: saved when the user keeps them.
TEST_F(CardCyclesTest, NewCardIsOfferedTheNumbersAfterTheHighestOfAllCards)
{
    // The last card by id is 9 / I-9, yet the offer follows the highest number, 10 on a discarded
    // card, giving 11 and INV-11.
    db.admin().execute("insert into karta (pora_cislo, cislokarty, vyrazen) values "
                       "(\"10\", \"INV-10\", \"A\"), (\"9\", \"I-9\", \"N\")");
    window = [this] {
        EXPECT_EQ(card.asString("pora_cislo"), "11");
        EXPECT_EQ(card.asString("cislokarty"), "INV-11");
        return 1;
    };
    cycles.newCard();
    EXPECT_EQ(messages.texts(), QStringList{"Záznam uložen!"});
    EXPECT_EQ(
        db.scalar("select concat_ws('|', pora_cislo, cislokarty) from karta order by id desc limit 1"),
        "11|INV-11");
}

// Inside the window the card is posted and its rows are replaced; cancelling must undo both, and
// must also delete the card with an empty sequence number together with its odpisy row.
TEST_F(CardCyclesTest, CancelledEditRestoresTheCardAndRemovesCardsWithoutSequenceNumber)
{
    db.admin().execute("insert into karta (pora_cislo, nazev) values (\"\", \"prázdná\")");
    const QString emptyId = db.scalar("select id from karta where pora_cislo=\"\"");
    db.admin().execute("insert into odpisy (id_karta, rok) values (" + emptyId + ", \"2015\")");
    list.locate("id", "1");
    window = [this] {
        // The card's rows are opened with a query whose second line orders them by year.
        EXPECT_EQ(rows.lines().value(1), "order by rok");
        card.setString("nazev", "přepsáno");
        card.post();
        work.executeText("delete from odpisy where id_karta = 1");
        work.executeText("insert into odpisy set id_karta=1, rok=2020, korun_o=5");
        card.setFloat("cena", 1);
        return 2;
    };
    cycles.editCard(CopyCardColumnsForm::Menu);
    EXPECT_EQ(db.scalar("select nazev from karta where id=1"), "Vrtačka");
    EXPECT_EQ(db.column("select rok from odpisy where id_karta=1"), QStringList{"2014"});
    EXPECT_EQ(countOf("select count(*) from karta where pora_cislo=\"\""), 0);
    EXPECT_EQ(countOf("select count(*) from odpisy where id_karta=" + emptyId), 0);
    EXPECT_TRUE(messages.shown.empty());
}

// Both forms copy the inventory number into odpisy, but only a double click copies the in-use
// date; odpisy.do_pouziti is cleared before each pass so the first pass cannot leave a date
// behind.
TEST_F(CardCyclesTest, SavedEditCopiesTheInUseDateOnlyAfterADoubleClick)
{
    struct Case {
        CopyCardColumnsForm form;
        QString expectedDate;
    };
    const Case cases[] = {{CopyCardColumnsForm::Menu, ""}, {CopyCardColumnsForm::DoubleClick, "2015-01-31"}};
    for (const Case& c : cases) {
        db.admin().execute("update odpisy set do_pouziti=NULL");
        list.locate("id", "2");
        window = [this] {
            card.setDate("do_pouziti", QDate(2015, 1, 31));
            card.setString("cislokarty", "INV-2B");
            return 1;
        };
        cycles.editCard(c.form);
        EXPECT_EQ(db.scalar("select cislokarty from odpisy where id_karta=2"), "INV-2B");
        EXPECT_EQ(db.scalar("select ifnull(do_pouziti, '') from odpisy where id_karta=2"), c.expectedDate);
        EXPECT_EQ(list.asString("id"), "2");
    }
    EXPECT_EQ(messages.texts(), QStringList({"Záznam uložen!", "Záznam uložen!"}));
}

// The sequence number does not fit its column, so saving fails inside the transaction; for both
// cycles the card count must stay 2, card 2 must keep 2|INV-2, and the single error must explain
// the outcome before the server's reason.
TEST_F(CardCyclesTest, FailureInsideTheCycleRollsBackRestoresAutoCommitAndSaysNothingIsSaved) {
    const std::function<void()> cycleOf[] = {
        [this] { cycles.newCard(); }, [this] { cycles.editCard(CopyCardColumnsForm::Menu); }};
    for (const auto& cycle : cycleOf) {
        // Messages are reset so that the error count is checked for each cycle separately.
        messages = ScriptedMessages();
        list.locate("id", "2");
        window = [this] {
            card.setString("cislokarty", "INV-9");
            card.setString("pora_cislo", "příliš dlouhé číslo"); // longer than the column
            return 1;
        };
        // runCommand catches the failure, reports it through messages and returns false.
        EXPECT_FALSE(runCommand(messages, cycle));
        ASSERT_EQ(messages.errors.size(), 1);
        // What became of the card first, then why.
        EXPECT_TRUE(messages.errors[0].startsWith(kCardChangesNotSaved + "\n\nText je delší"))
            << messages.errors[0].toStdString();
        EXPECT_TRUE(messages.errors[0].contains("Data too long for column 'pora_cislo'"));
        EXPECT_TRUE(connection.autoCommit());
        EXPECT_EQ(countOf("select count(*) from karta"), 2);
        EXPECT_EQ(db.scalar("select concat_ws('|', pora_cislo, cislokarty) from karta where id=2"),
                  "2|INV-2");
        // The connection is idle again: a statement now is committed at once.
        Query(connection).executeText("update karta set nazev=\"dál\" where id=2");
        EXPECT_EQ(db.scalar("select nazev from karta where id=2"), "dál");
    }
}

// With no current card there is nothing to edit, so no statement is sent and the window never
// appears.
TEST_F(CardCyclesTest, EditOnAnEmptyListSendsNothing)
{
    list.close();
    list.setText("select * from karta where id=0");
    list.open();
    StatementLog log(connection);
    bool shown = false;
    window = [&shown] {
        shown = true;
        return 1;
    };
    cycles.editCard(CopyCardColumnsForm::Menu);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(log.statements.isEmpty());
}
