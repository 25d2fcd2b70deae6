/*
 * Tests the list's status texts, the figures read from an open AssetList, and the text form of the
 * column layout with its reading rules.
 */
#include "register/assetlist.h"
#include "register/cards.h"
#include "register/liststatus.h"

#include <gtest/gtest.h>

using namespace kelvo;

namespace {

TEST(ListStatus, TextsGroupTheDigitsAndNameTheFilter) {
    // Counts and prices are grouped by spaces, prices get two decimals with a comma, and the third
    // text follows the flag.
    EXPECT_EQ(statusTexts({1234, 12345678, true}),
              QStringList(
                  {"Karet: 1 234", "Vstupní cena celkem: 12 345 678,00 Kč", "včetně vyřazených"}));
    EXPECT_EQ(statusTexts({0, 0, false}),
              QStringList({"Karet: 0", "Vstupní cena celkem: 0,00 Kč", "bez vyřazených"}));
}

// The figures are those of the rows the list holds, read without a statement.
TEST(ListStatus, CountsAndSumsTheListedCardsWithoutAStatement) {
    test::TestDatabase db(QStringLiteral("liststatus"));
    // Four cards, one of them discarded; the list opens showing only the current three.
    test::insertFourCards(db);
    Connection connection(db.params());
    AssetList list(connection);
    list.open();
    test::StatementLog log(connection);
    // The figures come from the rows already loaded, which the empty statement log confirms.
    ListStatus status = listStatus(list);
    EXPECT_EQ(status.cards, 3);
    EXPECT_EQ(status.inputPrice, 125900.0); // 5 000 + 120 000 + 900
    EXPECT_FALSE(status.discardedShown);
    EXPECT_TRUE(log.statements.isEmpty());

    list.toggleOnlyCurrent();
    status = listStatus(list);
    EXPECT_EQ(status.cards, 4);
    EXPECT_EQ(status.inputPrice, 425900.5); // and the discarded 300 000,50
    EXPECT_TRUE(status.discardedShown);
}

TEST(ListLayout, ReadsBackWhatItWritesAndPassesOverTheRest) {
    const QStringList fields{"cislokarty", "nazev", "cena"};
    const std::vector<ListColumnLayout> layout{{"cena", 120}, {"cislokarty", 87}, {"nazev", 300}};
    const QString text = listLayoutText(layout);
    EXPECT_EQ(text, "cena:120,cislokarty:87,nazev:300");
    const auto back = parseListLayout(text, fields);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].field, layout[i].field);
        EXPECT_EQ(back[i].width, layout[i].width);
    }

    // Unknown and repeated columns, widths that are no widths, letter case.
    const auto odd = parseListLayout(
        "NAZEV:200, vyrazen:50,cena:abc,cena:3,nazev:90,cislokarty,cislokarty:99999,cena:110,",
        fields);
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[0].field, "nazev");
    EXPECT_EQ(odd[0].width, 200);
    EXPECT_EQ(odd[1].field, "cena");
    EXPECT_EQ(odd[1].width, 110);
}

} // namespace
