/*
 * Tests the firm's own data: checking the identification and tax numbers and text lengths after
 * normalization, keeping the data as one row in a table created by the first save, and turning it
 * into report variables. The checks run on the normalized form, so blanks and case in the input
 * must not change the outcome. Saving goes through a logged connection, so each test fixes the
 * exact SQL, its escaping and the row it replaces.
 */
#include "reports/firmdata.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace kelvo;
using kelvo::test::StatementLog;
using kelvo::test::TestDatabase;

namespace {

// Fields go in the order name, IČO, DIČ, address, logo, as the cases below rely on.
FirmData withIco(const QString& ico) {
    return FirmData{QString(), ico, QString(), QString(), QString()};
}
// Only the DIČ is set; everything else stays empty, which the checks allow.
FirmData withDic(const QString& dic) {
    return FirmData{QString(), QString(), dic, QString(), QString()};
}

} // namespace

// Identification numbers whose check digit is 11 less the weighted sum's
// remainder (25596641: remainder 0, so 1; 45274070: remainder 1, so 0), tax
// numbers of "CZ" and 8 to 10 digits, everything may stay empty.
TEST(FirmData, ChecksTheNumbersAfterTakingBlanksOut) {
    struct Case {
        FirmData data;
        QString problem;
    };
    // Nothing is ever written here, so logo.png in it names a file that does not exist.
    QTemporaryDir dir;
    const Case cases[] = {
        {FirmData{}, ""},
        {withIco("25596641"), ""},
        {withIco(" 455 740 70 "), "IČO 45574070 nemá správnou kontrolní číslici."},
        {withIco("45274070"), ""},
        {withIco("45274142"), ""},
        {withIco("45274140"), "IČO 45274140 nemá správnou kontrolní číslici."},
        {withIco("4527414"), "IČO musí mít 8 číslic."},
        {withIco("452741420"), "IČO musí mít 8 číslic."},
        {withIco("4527414a"), "IČO musí mít 8 číslic."},
        {withDic("CZ25596641"), ""},
        {withDic("cz 255 966 41"), ""},
        {withDic("CZ7103192745"), ""},
        {withDic("CZ1234567"), "DIČ musí začínat „CZ“, za nímž následuje 8 až 10 číslic."},
        {withDic("CZ12345678901"), "DIČ musí začínat „CZ“, za nímž následuje 8 až 10 číslic."},
        {withDic("SK2020202020"), "DIČ musí začínat „CZ“, za nímž následuje 8 až 10 číslic."},
        {withDic("25596641"), "DIČ musí začínat „CZ“, za nímž následuje 8 až 10 číslic."},
        {FirmData{QString(101, u'x'), "", "", "", ""}, "Název firmy může mít nejvýše 100 znaků."},
        {FirmData{"", "", "", QString(256, u'x'), ""}, "Adresa může mít nejvýše 255 znaků."},
        {FirmData{"", "", "", "", dir.filePath("logo.png")},
         "Soubor s logem „" + dir.filePath("logo.png") + "“ neexistuje."},
    };
    // For 45274142 the weights 8 to 2 give 141; 141 mod 11 is 9, and 11 − 9 = 2 is the last digit.
    // The problem text names the number with its blanks taken out.
    for (const Case& c : cases)
        EXPECT_EQ(firmDataProblem(normalizedFirmData(c.data)), c.problem)
            << c.data.ico.toStdString() << c.data.dic.toStdString();
}

// Reading before anything was saved creates nothing; the first save creates
// the table, later ones replace its one row.
TEST(FirmStore, KeepsOneRowInATableTheFirstSaveCreates) {
    TestDatabase db{QStringLiteral("firmstore")};
    Connection connection{db.params()};
    FirmStore store(connection);
    // A read before any save gives empty data and must not create the table.
    EXPECT_TRUE(store.read().isEmpty());
    EXPECT_FALSE(db.hasTable("firma"));

    // Only statements issued after this point are logged, so just the save's two show up.
    StatementLog log(connection);
    // Outer blanks, a spaced IČO, a lower-case DIČ, CRLF line ends and a trailing newline all come
    // back normalized; the single quotes come back escaped.
    store.save({"  Kovárna 'U Kovadliny' s.r.o. ", "255 966 41", "cz25596641",
                "Hlavní 12\r\n110 00 Praha 1\n", ""});
    EXPECT_EQ(log.statements,
              QStringList({"create table if not exists firma (\n"
                           "id int not null,\n"
                           "nazev varchar(100) not null default '',\n"
                           "ico varchar(8) not null default '',\n"
                           "dic varchar(12) not null default '',\n"
                           "adresa varchar(255) not null default '',\n"
                           "logo varchar(255) not null default '',\n"
                           "primary key (id)\n"
                           ") engine=InnoDB default charset=utf8mb4 collate=utf8mb4_czech_ci",
                           "replace into firma (id, nazev, ico, dic, adresa, logo) values (1, "
                           "\"Kovárna \\'U Kovadliny\\' s.r.o.\", \"25596641\", \"CZ25596641\", "
                           "\"Hlavní 12\\n110 00 Praha 1\", \"\")"}));
    const FirmData saved{"Kovárna 'U Kovadliny' s.r.o.", "25596641", "CZ25596641",
                         "Hlavní 12\n110 00 Praha 1", ""};
    EXPECT_EQ(store.read(), saved);
    // A fresh store has to read from the table, so this shows the row was stored and not just kept
    // in memory.
    EXPECT_EQ(FirmStore(connection).read(), saved) << "read anew from the database";

    store.save({"Kovárna s.r.o.", "", "", "", "/srv/logo.png"});
    EXPECT_EQ(store.read(), FirmData({"Kovárna s.r.o.", "", "", "", "/srv/logo.png"}));
    // Replace keeps id 1, so the second save leaves one row, not two.
    EXPECT_EQ(db.scalar("select count(*) from firma"), "1");
}

TEST(FirmData, VariablesAreQuotedTextsWithTheAddressOnOneLine) {
    const auto variables =
        firmVariables({"A 'B' C", "25596641", "CZ25596641", " Hlavní 12 \n\n 110 00 Praha 1", ""});
    QStringList shown;
    for (const auto& [name, value] : variables)
        shown << name + "=" + value;
    // Address lines are trimmed, empty ones dropped and the rest joined with ", "; a quote inside
    // a value is doubled.
    EXPECT_EQ(shown, QStringList({"firma_nazev='A ''B'' C'", "firma_ico='25596641'",
                                  "firma_dic='CZ25596641'",
                                  "firma_adresa='Hlavní 12, 110 00 Praha 1'", "firma_logo=''"}));
}
