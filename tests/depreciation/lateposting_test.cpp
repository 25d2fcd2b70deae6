#include "depreciation/lateposting.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace {

// Run on 10 March 2016. The year 2015 was posted on 8 January 2016 for the
// cards known then; cards 3 and 4 were entered later, with rows still open.
class LatePostingTest : public ::testing::Test {
  protected:
    LatePostingTest() {
        addRow(1, "A1", 2014, "A", "2015-01-05");
        addRow(1, "A1", 2015, "A", "2016-01-08");
        addRow(2, "A2", 2015, "A", "2016-01-08");
        addRow(3, "B7", 2014);
        addRow(3, "B7", 2015);
        addRow(3, "B7", 2016);
        addRow(4, "A3", 2015);
        addRow(1, "A1", 2016);
    }
    void addRow(int card, const char* inventory, int year, const char* posted = "N",
                const char* date = nullptr) {
        connection.execute(
            QStringLiteral("insert into odpisy set id_karta=%1, cislokarty=\"%2\", rok=%3, "
                           "korun_o=100, odepsano=\"%4\", datum_odpisu=%5")
                .arg(card)
                .arg(QLatin1String(inventory))
                .arg(year)
                .arg(QLatin1String(posted))
                .arg(date ? QStringLiteral("\"%1\"").arg(QLatin1String(date))
                          : QStringLiteral("null")));
    }
    QStringList marks() {
        return db.column(
            "select concat_ws(' ', id_karta, rok, odepsano, ifnull(datum_odpisu, '-')) "
            "from odpisy order by id");
    }

    TestDatabase db{QStringLiteral("lateposting")};
    Connection connection{db.params()};
    ScriptedMessages messages;
    FixedClock clock{QDate(2016, 3, 10)};
    QStringList printed;
    LatePosting posting{connection, messages, clock, [this](Query& rows) {
                            for (rows.first(); !rows.eof(); rows.next())
                                printed << rows.asString("cislokarty");
                        }};
};

const QStringList kBefore{"1 2014 A 2015-01-05 00:00:00",
                          "1 2015 A 2016-01-08 00:00:00",
                          "2 2015 A 2016-01-08 00:00:00",
                          "3 2014 N -",
                          "3 2015 N -",
                          "3 2016 N -",
                          "4 2015 N -",
                          "1 2016 N -"};

// "Ano" posts exactly the listed rows of the chosen year, at midnight of today:
// the late cards' rows. Rows posted before keep their date; other years stay
// open until they are chosen; a year with nothing left is refused.
TEST_F(LatePostingTest, PostsTheUnpostedRowsOfThePickedYear) {
    ASSERT_EQ(marks(), kBefore);
    EXPECT_EQ(posting.defaultYear(), 2015);
    messages.answer(1);
    EXPECT_TRUE(posting.post(2015));
    EXPECT_EQ(printed, QStringList({"A3", "B7"}));
    EXPECT_EQ(messages.texts(), QStringList({"Pokračovat v odpisech pro rok 2015?",
                                             "Byly doúčtovány odpisy pro rok 2015 (počet "
                                             "řádků: 2)."}));
    EXPECT_EQ(messages.shown[0].buttons, QStringList({"Ano", "Zpět"}));
    EXPECT_EQ(marks(), QStringList({"1 2014 A 2015-01-05 00:00:00", "1 2015 A 2016-01-08 00:00:00",
                                    "2 2015 A 2016-01-08 00:00:00", "3 2014 N -",
                                    "3 2015 A 2016-03-10 00:00:00", "3 2016 N -",
                                    "4 2015 A 2016-03-10 00:00:00", "1 2016 N -"}));

    // Any past year, not only the previous one.
    messages.shown.clear();
    printed.clear();
    EXPECT_TRUE(posting.post(2014));
    EXPECT_EQ(printed, QStringList{"B7"});
    EXPECT_EQ(db.scalar("select concat(odepsano, ' ', datum_odpisu) from odpisy where id=4"),
              "A 2016-03-10 00:00:00");

    messages.shown.clear();
    printed.clear();
    StatementLog log(connection);
    EXPECT_FALSE(posting.post(2015));
    EXPECT_EQ(messages.texts(), QStringList{"Pro rok 2015 nezbývá žádný odpis k zaúčtování."});
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(log.statements.size(), 1);
}

TEST_F(LatePostingTest, BackAfterTheListWritesNothing) {
    messages.answer(2);
    EXPECT_FALSE(posting.post(2015));
    EXPECT_EQ(printed, QStringList({"A3", "B7"}));
    EXPECT_EQ(messages.texts(), QStringList{"Pokračovat v odpisech pro rok 2015?"});
    EXPECT_EQ(marks(), kBefore);
}

// The year reaches the statements only as four digits of a year that has ended;
// a year without open rows is refused before anything is listed.
TEST_F(LatePostingTest, RefusesWhatCannotBePosted) {
    const QString askDigits = "Zadejte rok čtyřmi číslicemi, například 2015.";
    const QString notEnded = "Rok %1 ještě neskončil. Doúčtovat lze jen odpisy uplynulého roku.";
    const struct {
        QString typed;
        std::optional<int> year;
        QString message;
    } cases[] = {
        {"2015", 2015, ""},
        {" 2011 ", 2011, ""},
        {"", std::nullopt, askDigits},
        {"15", std::nullopt, askDigits},
        {"0999", std::nullopt, askDigits},
        {"20155", std::nullopt, askDigits},
        {"2015\" or \"1", std::nullopt, askDigits},
        {"2016", std::nullopt, notEnded.arg(2016)},
        {"2030", std::nullopt, notEnded.arg(2030)},
    };
    StatementLog log(connection);
    for (const auto& c : cases) {
        messages.shown.clear();
        EXPECT_EQ(posting.readYear(c.typed), c.year) << qPrintable(c.typed);
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << qPrintable(c.typed);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
        }
    }
    EXPECT_TRUE(log.statements.isEmpty());

    // The logic refuses a year that has not ended on its own, too.
    messages.shown.clear();
    EXPECT_FALSE(posting.post(2016));
    EXPECT_EQ(messages.texts(), QStringList{notEnded.arg(2016)});
    EXPECT_TRUE(log.statements.isEmpty());

    messages.shown.clear();
    EXPECT_FALSE(posting.post(2013));
    EXPECT_EQ(messages.texts(), QStringList{"Pro rok 2013 nezbývá žádný odpis k zaúčtování."});
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(marks(), kBefore);
}

// The command's statements: the list of the rows to post, then one update of
// exactly those rows; on "Zpět" only the list.
TEST_F(LatePostingTest, SendsTheListThenOneUpdate) {
    const QString list =
        "select * from odpisy where rok = \"2015\" and odepsano <> \"A\" order by cislokarty";
    StatementLog log(connection);
    messages.answer(2);
    posting.post(2015);
    EXPECT_EQ(log.statements, QStringList{list});

    log.statements.clear();
    messages.answer(1);
    posting.post(2015);
    EXPECT_EQ(log.statements,
              QStringList({list, "update odpisy set odepsano = \"A\", datum_odpisu = \"2016-03-10 "
                                 "00:00:00\"\n where rok = \"2015\" and odepsano <> \"A\""}));
}

} // namespace
