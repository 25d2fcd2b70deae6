/*
 * Tests CardCommands against a test database through the card window's four queries, which share
 * one connection. Each test starts from card 1 with a single 2014 plan row. The card is opened in
 * edit mode inside a transaction that is already open. ScriptedMessages records every message
 * shown and answers with a scripted button. StatementLog captures the statements sent over the
 * connection. Reads through `db` are outside the transaction, so they see only committed data.
 */
#include "card/cardcommands.h"
#include "support/qtprinters.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvo;
using kelvo::test::ScriptedMessages;
using kelvo::test::StatementLog;
using kelvo::test::TestDatabase;

namespace {

// The card window's data sets opened on card 1 inside a transaction, as an
// edit cycle leaves them.
class CardCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Card 1 has skupina 2, rokyodpisu 5 and vyrazen "A". The clone test expects the clone to
        // keep vyrazen but clear the group columns.
        db.admin().execute("insert into karta (pora_cislo, cislokarty, nazev, dodavatel, cena, sk_odpisu, zp_odpisu, "
                           "skupina, rokyodpisu, prvnirok, vyrazen) values (\"1\", \"INV-1\", \"Vrtačka\", "
                           "\"Dodavatel s.r.o.\", 10000, \"2\", \"rovnoměrně\", 2, 5, 11, \"A\")");
        // Card 1's only plan row. Because of it, the first formShow keeps the plan button disabled
        // and addRow refuses.
        db.admin().execute("insert into odpisy (id_karta, rok, korun_o) values (1, \"2014\", 1100)");
        groups.setText("select * from def_skupiny");
        // Starts the transaction before the queries open, so they and every later edit belong to
        // it until a commit or rollback.
        card.executeText("start transaction");
        card.setText("select * from karta where id=\n1");
        card.open();
        card.edit();
        rows.setText("select * from odpisy where id_karta = 1\norder by rok");
        rows.open();
        groups.open();
    }

    // Writes `content` as kelvo.ini into the directory whose SettingsFile `commands` holds. The
    // next formShow reads the file.
    QString kelvoIni(const QByteArray& content)
    {
        QFile file(settingsDir.filePath("kelvo.ini"));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    TestDatabase db{QStringLiteral("cardcommands")};
    Connection connection{db.params()};
    // `work` sends raw statements such as the rollbacks on the shared connection.
    Query card{connection}, rows{connection}, work{connection}, groups{connection};
    ScriptedMessages messages;
    // Declared before `commands`, whose SettingsFile takes this directory's path during
    // construction. Members are initialised in declaration order.
    QTemporaryDir settingsDir;
    CardCommands commands{CardDataSets{card, rows, work, groups}, messages,
                          SettingsFile::inDirectory(settingsDir.path(), "kelvo.ini")};
};

} // namespace

// With the 2014 row present and no settings file, the button is disabled and the mode is 0. After
// skupina is set to 0, the second formShow enables the button even though the row still exists,
// and it reads mode 5 from the file.
TEST_F(CardCommandsTest, ShowEnablesThePlanButtonOnlyWithoutAPlanAndReadsTheMode)
{
    commands.formShow();
    EXPECT_FALSE(commands.planButtonEnabled());
    EXPECT_EQ(commands.accountingMode(), 0);  // no settings file
    EXPECT_EQ(card.displayText(0, card.fieldIndex("cena")), "10 000,00");

    // The value 5 is returned as read, although the settings dialog offers only the indexes 0 and
    // 1.
    kelvoIni("[TFSERVIS]\r\nsuiComboBox1_ItemIndex=5\r\n");
    card.setInteger("skupina", 0);
    commands.formShow();
    EXPECT_TRUE(commands.planButtonEnabled());
    EXPECT_EQ(commands.accountingMode(), 5);
}

TEST_F(CardCommandsTest, SaveNeedsASequenceNumberAndDiscardAsks)
{
    rows.setFloat("korun_o", 999);  // a pending row edit is written at "Uložit"
    card.setString("pora_cislo", "");
    EXPECT_FALSE(commands.save());
    EXPECT_EQ(messages.texts(), QStringList{"Nelze ukládat bez vyplněného pořadového čísla!"});
    EXPECT_EQ(messages.shown.back().icon, MessageIcon::Warning);
    // A second query on the same connection runs inside the transaction and sees the row write. So
    // the refused save still wrote the pending row edit.
    Query written(connection);  // inside the cycle's transaction
    written.openText("select korun_o from odpisy where id_karta=1");
    EXPECT_EQ(written.asFloat("korun_o"), 999.0);

    // The server takes blanks for an empty text: refused the same way.
    card.setString("pora_cislo", "   ");
    EXPECT_FALSE(commands.save());
    EXPECT_EQ(messages.texts().count("Nelze ukládat bez vyplněného pořadového čísla!"), 2);
    card.setString("pora_cislo", "1");
    EXPECT_TRUE(commands.save());

    // Answer 2 is "zpět", so discard returns false. Answer 1 is "zahodit", so the discard goes
    // ahead.
    messages.answer(2);
    EXPECT_FALSE(commands.discard());
    messages.answer(1);
    EXPECT_TRUE(commands.discard());
    EXPECT_EQ(messages.shown.back().buttons, QStringList({"zahodit", "zpět"}));
}

TEST_F(CardCommandsTest, AddedRowOnceThenRefused)
{
    // Card 1 already has a row, so addRow refuses and writes nothing.
    commands.addRow();
    EXPECT_EQ(messages.texts(), QStringList{"Nelze přidat novou větu"});
    EXPECT_EQ(db.scalar("select count(*) from odpisy"), "1");

    // The new card has no rows, so the first addRow adds a zeroed 2014 row and the second one
    // refuses.
    commands.newCard();
    const QString id = card.asString("id");
    commands.addRow();
    EXPECT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.asString("rok"), "2014");
    EXPECT_EQ(rows.asString("koef_o"), "0");
    EXPECT_EQ(rows.asFloat("korun_o"), 0.0);
    EXPECT_EQ(rows.asString("odepsano"), "N");
    commands.addRow();
    EXPECT_EQ(messages.texts().count("Nelze přidat novou větu"), 2);
    // The new row exists only inside the transaction, so the count from outside is 0.
    EXPECT_EQ(db.scalar("select count(*) from odpisy where id_karta=" + id), "0");  // not committed yet
}

TEST_F(CardCommandsTest, NewCardsBelongToTheCycleTransaction)
{
    card.setString("nazev", "neuloženo");
    EXPECT_TRUE(commands.newCard());  // "zahodit" answers the question about the name
    EXPECT_EQ(messages.texts(), QStringList{"Opravdu zahodit všechny změny?"});
    // The card created by the first newCard has no changes, so no second question is asked.
    EXPECT_TRUE(commands.newCard());
    EXPECT_EQ(messages.shown.size(), 1u);  // the new card has nothing to lose
    EXPECT_TRUE(commands.planButtonEnabled());
    EXPECT_FALSE(card.isEditing());
    EXPECT_EQ(card.asString("vyrazen"), "N");
    EXPECT_EQ(rows.rowCount(), 0);
    // Rolls back the cycle's transaction. Both new cards and the unsaved name are gone, and card 1
    // is left with "Vrtačka".
    work.executeText("rollback");
    EXPECT_EQ(db.scalar("select count(*) from karta"), "1");
    EXPECT_EQ(db.scalar("select nazev from karta where id=1"), "Vrtačka");
}

TEST_F(CardCommandsTest, CloneCopiesTheStoredCardClearsItsPlanAndCommits)
{
    // post writes "Uloženo" inside the transaction. "Jen napsáno" stays unposted, so the clone
    // asks first and then copies the stored "Uloženo".
    card.setString("nazev", "Uloženo");
    card.post();
    card.setString("nazev", "Jen napsáno");
    EXPECT_TRUE(commands.cloneCard());  // after "zahodit"
    EXPECT_EQ(messages.texts(), QStringList{"Opravdu zahodit všechny změny?"});
    const QString first = card.asString("id");
    EXPECT_NE(first, "1");
    EXPECT_EQ(card.asString("nazev"), "Uloženo");
    EXPECT_EQ(card.asString("dodavatel"), "Dodavatel s.r.o.");
    EXPECT_EQ(card.asFloat("cena"), 10000.0);
    EXPECT_EQ(card.asString("vyrazen"), "A");
    // These are the columns that the clone's update statement empties.
    for (const char* cleared : {"pora_cislo", "cislokarty", "sk_odpisu", "zp_odpisu"})
        EXPECT_EQ(card.asString(cleared), "") << cleared;
    EXPECT_EQ(card.asInteger("skupina"), 0);
    EXPECT_EQ(card.asInteger("rokyodpisu"), 0);
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_TRUE(commands.planButtonEnabled());

    // A second clone copies the card shown, the first clone.
    card.setString("misto", "Sklad");
    card.post();
    // The post left nothing unsaved, so this clone asks nothing and the message count stays at 1.
    EXPECT_TRUE(commands.cloneCard());
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(card.asString("misto"), "Sklad");
    EXPECT_NE(card.asString("id"), first);

    // The clone ended the transaction: a rollback now undoes nothing.
    work.executeText("rollback");
    // There are three cards now: card 1 and two clones, all committed. Card 1 keeps "Uloženo"
    // because the clone committed it, and the scratch table has been dropped.
    EXPECT_EQ(db.scalar("select count(*) from karta"), "3");
    EXPECT_EQ(db.scalar("select nazev from karta where id=1"), "Uloženo");
    EXPECT_FALSE(db.hasTable("_pkarta"));
}

// What "Uložit" refuses besides an empty sequence number, in both cycles. Card 2
// is another card; cards 3 and 4 shared a number before the check existed.
TEST_F(CardCommandsTest, SaveRefusesWhatTheCycleWouldLoseAndAnInventoryNumberTaken) {
    // Card 3 has an empty sequence number and an empty name. Cards 3 and 4 share "SPOL".
    db.admin().execute(
        "insert into karta (pora_cislo, cislokarty, nazev) values (\"2\", \"INV-2\", \"Lis\"), "
        "(\"\", \"SPOL\", \"\"), (\"4\", \"SPOL\", \"Pila\")");
    // A transaction of their own sees them, as a cycle sees every card stored before it.
    connection.execute("commit");
    connection.execute("start transaction");
    const QString noNumber = "Nelze ukládat novou kartu bez vyplněného inventárního čísla!";
    // Each case sets the cycle and the inventory number on card 1. The save must succeed exactly
    // when `refusal` is empty, and a refusal must show that one text as a Warning.
    struct Case {
        CardCycle cycle;
        const char* number;
        QString refusal; // empty: saved
    };
    const Case cases[] = {
        {CardCycle::NewCard, "", noNumber},
        {CardCycle::NewCard, "   ", noNumber},
        {CardCycle::NewCard, "INV-9", ""},
        {CardCycle::Edit, "", ""}, // an edit cycle keeps a card without a number
        {CardCycle::Edit, "  ", ""},
        {CardCycle::Edit, "INV-1", ""}, // its own number
        {CardCycle::Edit, "INV-2",
         "Inventární číslo „INV-2“ už má karta s pořadovým číslem „2“ (Lis). "
         "Zadejte jiné inventární číslo."},
        // Compared as the server compares them in the prints' joins.
        {CardCycle::NewCard, "inv-2 ",
         "Inventární číslo „inv-2“ už má karta s pořadovým číslem „2“ (Lis). "
         "Zadejte jiné inventární číslo."},
        {CardCycle::Edit, "SPOL",
         "Inventární číslo „SPOL“ už má karta bez pořadového čísla. "
         "Zadejte jiné inventární číslo."},
        // Text for the statement goes in escaped.
        {CardCycle::Edit, "A\"1' \\", ""},
    };
    // Clearing `shown` on every pass leaves only the current case's message in texts().
    for (const Case& c : cases) {
        messages.shown.clear();
        commands.setCycle(c.cycle);
        card.setString("cislokarty", QString::fromUtf8(c.number));
        EXPECT_EQ(commands.save(), c.refusal.isEmpty()) << c.number;
        EXPECT_EQ(messages.texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal})
            << c.number;
        if (!messages.shown.empty()) {
            EXPECT_EQ(messages.shown.back().icon, MessageIcon::Warning);
        }
    }
    // The cards that already shared a number are left alone.
    EXPECT_EQ(db.column("select cislokarty from karta where id in (3, 4)"),
              QStringList({"SPOL", "SPOL"}));
}

// The pending row edit is sent first. Then a single select looks for another card (id<>1) with the
// number, and the quote inside the number is escaped as \".
TEST_F(CardCommandsTest, SaveWritesTheRowEditThenLooksUpTheInventoryNumberOnce) {
    rows.setFloat("korun_o", 999);
    card.setString("cislokarty", "INV-\"7");
    StatementLog log(connection);
    EXPECT_TRUE(commands.save());
    EXPECT_EQ(
        log.statements,
        QStringList(
            {"update odpisy set korun_o=999 where id=1",
             "select id, pora_cislo, nazev from karta where cislokarty=\"INV-\\\"7\" and id<>1 "
             "order by id limit 1"}));
}

// "Nová karta" and "Klonovat záznam" send the same statements as ever when the
// card shown has nothing unsaved (edit mode alone, or a field set to its own
// value, is nothing); with unsaved changes they ask first, and "zpět" sends
// nothing and keeps the card with its changes.
TEST_F(CardCommandsTest, NewCardAndCloneAskOnlyForUnsavedChangesAndKeepTheirStatements)
{
    // The clone's reset of the numbering and group columns. The new card's id is appended to it.
    const QString cloneAssignments =
        "update karta set pora_cislo=\"\",cislokarty=\"\",sk_odpisu=\"\",zp_odpisu=\"\",skupina=\"0\","
        "prvnirok=\"0\",dalsi=\"0\",rokyodpisu=\"0\",zvyseny_vstup=\"0\" where id=";
    const struct {
        const char* what;
        std::function<void()> change;
        bool unwrittenInput;
        bool asks;
    } changes[] = {
        {"edit mode only", [] {}, false, false},
        {"a field set to its own value", [this] { card.setString("nazev", "Vrtačka"); }, false,
         false},
        {"a field changed", [this] { card.setString("nazev", "Soustruh"); }, false, true},
        {"a row edit not written", [this] { rows.setFloat("korun_o", 5); }, false, true},
        {"input the window has not written", [] {}, true, true},
    };
    // Every change runs once through newCard and once through cloneCard, so ten runs are traced.
    for (const auto& c : changes) {
        for (const bool clone : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (clone ? ", clone" : ", new card"));
            // Card 1 is reopened on every pass, because the previous run left the queries on a new
            // card.
            card.close();
            card.setText("select * from karta where id=\n1");
            card.open();
            card.edit();
            rows.setText("select * from odpisy where id_karta = 1\norder by rok");
            rows.open();
            c.change();
            const QString name = card.asString("nazev");
            const double amount = rows.asFloat("korun_o");
            messages.shown.clear();
            StatementLog log(connection);
            auto run = [&] {
                return clone ? commands.cloneCard(c.unwrittenInput) : commands.newCard(c.unwrittenInput);
            };
            // When a question is expected, "zpět" is answered first. No statement may be sent, and
            // the id, name and row amount must stay as they were. "zahodit" is then queued for the
            // run that follows.
            if (c.asks) {
                messages.answer(2);  // "zpět"
                EXPECT_FALSE(run());
                EXPECT_EQ(log.statements, QStringList());
                EXPECT_EQ(card.asString("id"), "1");
                EXPECT_EQ(card.asString("nazev"), name);
                EXPECT_EQ(rows.asFloat("korun_o"), amount);
                messages.answer(1);  // "zahodit"
            }
            EXPECT_TRUE(run());
            EXPECT_EQ(messages.shown.size(), c.asks ? 2u : 0u);
            const QString id = card.asString("id");
            // The clone copies card 1 through the scratch table _pkarta. Setting its id to 0 gives
            // the insert a new id, which is then read back with last_insert_id. A new card inserts
            // an empty row instead. Both cases end by reading the rows, then the card, of the new
            // id.
            const QStringList expected =
                clone ? QStringList{"drop table if exists _pkarta",
                                    "create table _pkarta select * from karta where id=1",
                                    "update _pkarta set id=0",
                                    "insert into karta select * from _pkarta",
                                    "select last_insert_id() as pv",
                                    cloneAssignments + id,
                                    "drop table if exists _pkarta",
                                    "select * from odpisy where id_karta=" + id,
                                    "select * from karta where id=" + id}
                      : QStringList{"insert into karta values ()", "select last_insert_id() as pv",
                                    "select * from odpisy where id_karta=" + id,
                                    "select * from karta where id=" + id};
            EXPECT_EQ(log.statements, expected);
            // The stored name of card 1 never changes, because every discarded change stays
            // unwritten.
            EXPECT_EQ(db.scalar("select nazev from karta where id=1"), "Vrtačka");
        }
    }
}
