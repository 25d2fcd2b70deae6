#include "db/query.h"
#include "support/testdatabase.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kelvo;
using kelvo::test::StatementLog;
using kelvo::test::TestDatabase;

class QueryTest : public ::testing::Test {
protected:
    TestDatabase db{QStringLiteral("query")};
    Connection connection{db.params()};
};

TEST_F(QueryTest, EmptyCardTakesTheColumnDefaults)
{
    connection.execute("insert into karta values ()");
    Query q(connection);
    q.openText("select * from karta where vyrazen=\"N\"");
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.asString("VYRAZEN"), "N");
    EXPECT_EQ(q.asString("nazev"), "");
    EXPECT_EQ(q.asFloat("Cena"), 0.0);
    EXPECT_TRUE(q.isNull("datum_za"));
    EXPECT_FALSE(q.asDate("datum_za").isValid());
    EXPECT_EQ(q.asInteger("skupina"), 0);
    EXPECT_THROW(q.value("no_such_field"), DbError);

    // An id of 0 gets a fresh auto-increment value, and a depreciation row
    // naming only the plan columns is not posted.
    connection.execute("insert into karta (id, nazev) values (0, \"druhá\")");
    EXPECT_GT(connection.lastInsertId(), 1u);
    connection.execute("insert into odpisy set id_karta=1, rok=2014, procento_o=0, korun_o=0, zh=0, zh_d=0");
    EXPECT_EQ(db.scalar("select odepsano from odpisy"), "N");
}

TEST_F(QueryTest, PostCancelAndDeleteWriteTheCurrentRowByItsKey)
{
    connection.execute("insert into karta (pora_cislo, nazev, cena) values (\"1\", \"Vrtačka\", 100), "
                       "(\"2\", \"Lis\", 200), (\"3\", \"Soustruh\", 300)");
    Query q(connection);
    q.setText("select * from karta\norder by pora_cislo");
    q.open();

    // Quotes, backslashes, percent signs and Czech letters are stored exactly.
    const QString tricky = QStringLiteral("Ří\"d'\\ %_;drop table karta;--");
    q.moveTo(1);
    q.setString("NAZEV", tricky);
    q.setFloat("cena", 1234567.89);
    q.setDate("datum_za", QDate(2014, 10, 1));
    EXPECT_TRUE(q.isEditing());
    q.post();
    EXPECT_FALSE(q.isEditing());
    EXPECT_EQ(db.scalar("select nazev from karta where pora_cislo=\"2\""), tricky);
    EXPECT_EQ(db.scalar("select cena from karta where pora_cislo=\"2\""), "1234567.89");
    EXPECT_EQ(db.scalar("select datum_za from karta where pora_cislo=\"2\""), "2014-10-01");
    EXPECT_EQ(db.scalar("select count(*) from karta"), "3");

    q.setString("nazev", "zahozeno");
    q.cancel();
    EXPECT_EQ(q.asString("nazev"), tricky);
    EXPECT_EQ(db.scalar("select nazev from karta where pora_cislo=\"2\""), tricky);

    // Moving away from an edited row writes it.
    q.setString("misto", "Dílna");
    q.next();
    EXPECT_EQ(db.scalar("select misto from karta where pora_cislo=\"2\""), "Dílna");

    // Deleting the last row makes the one before it current.
    q.deleteRow();
    EXPECT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.asString("pora_cislo"), "2");
    EXPECT_EQ(db.scalar("select count(*) from karta"), "2");

    // A value the column cannot hold is refused before anything is written.
    EXPECT_THROW(q.setValue("cena", "dvě stě"), DbError);
    // Text the code page lacks gets a clear error and is not stored.
    q.setString("nazev", QStringLiteral("Kč € ✓"));
    EXPECT_THROW(q.post(), DbError);
    q.cancel();
    EXPECT_EQ(db.scalar("select nazev from karta where pora_cislo=\"2\""), tricky);
}

TEST_F(QueryTest, AppendInsertsAndReadsTheDefaultsBack)
{
    Query q(connection);
    q.openText("select * from def_skupiny");
    const int before = q.rowCount();
    q.append();
    q.setInteger("skupina", 7);
    q.setInteger("rokyodpisu", 60);
    q.post();
    EXPECT_EQ(q.rowCount(), before + 1);
    EXPECT_GT(q.asInteger("id"), 6);
    EXPECT_EQ(q.asString("sk_odpisu"), "");
    EXPECT_EQ(db.scalar("select rokyodpisu from def_skupiny where skupina=7"), "60");

    // A row being appended and not written yet is dropped by delete.
    q.append();
    q.setInteger("skupina", 8);
    q.deleteRow();
    EXPECT_EQ(q.rowCount(), before + 1);
    EXPECT_EQ(db.scalar("select count(*) from def_skupiny"), QString::number(before + 1));

    Query empty(connection);
    empty.openText("select * from def_odpis20 where skupina=99");
    EXPECT_THROW(empty.deleteRow(), DbError);
}

TEST_F(QueryTest, LocateSortAndDisplayFormat)
{
    connection.execute("insert into karta (pora_cislo, nazev, cena, datum_za) values "
                       "(\"10\", \"vrtačka\", 5000, \"2014-03-01\"), (\"9\", \"Čerpadlo\", 1234567.89, NULL), "
                       "(\"11\", \"auto\", 300, \"2012-01-31\")");
    Query q(connection);
    q.setText("select * from karta\norder by pora_cislo");
    q.open();
    // The statement's own order is by text.
    EXPECT_EQ(q.asString("pora_cislo"), "10");

    EXPECT_TRUE(q.locate("NAZEV", "VRTAČKA", Qt::CaseInsensitive));
    EXPECT_EQ(q.currentRow(), 0);
    EXPECT_FALSE(q.locate("nazev", "VRTAČKA", Qt::CaseSensitive));
    const QString id = db.scalar("select id from karta where pora_cislo=\"11\"");
    EXPECT_TRUE(q.locate("id", id));
    EXPECT_EQ(q.asString("nazev"), "auto");

    struct Case {
        const char* field;
        SortOrder order;
        QStringList expected;  // pora_cislo in shown order
    };
    const Case cases[] = {
        {"cena", SortOrder::Ascending, {"11", "10", "9"}},
        {"cena", SortOrder::Descending, {"9", "10", "11"}},
        {"nazev", SortOrder::Ascending, {"11", "9", "10"}},   // auto, Čerpadlo, vrtačka
        {"datum_za", SortOrder::Ascending, {"9", "11", "10"}}, // NULL first
        {"cena", SortOrder::None, {"10", "11", "9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        q.sortBy(c.field, c.order);
        QStringList shown;
        for (int row = 0; row < q.rowCount(); ++row)
            shown << q.valueAt(row, q.fieldIndex("pora_cislo")).toString();
        EXPECT_EQ(shown, c.expected);
    }

    // The sort survives refresh and reopening; the current row stays current.
    q.sortBy("cena", SortOrder::Descending);
    q.locate("pora_cislo", "10");
    connection.execute("insert into karta (pora_cislo, cena) values (\"12\", 999999999)");
    q.refresh();
    EXPECT_EQ(q.valueAt(0, q.fieldIndex("pora_cislo")).toString(), "12");
    EXPECT_EQ(q.asString("pora_cislo"), "10");
    q.close();
    q.open();
    EXPECT_EQ(q.valueAt(0, q.fieldIndex("pora_cislo")).toString(), "12");

    q.setDisplayFormat("CENA", "## ### ##0.00");
    q.locate("pora_cislo", "9");
    EXPECT_EQ(q.displayText(q.currentRow(), q.fieldIndex("cena")), QStringLiteral("1 234 567,89"));
    q.locate("pora_cislo", "11");
    EXPECT_EQ(q.displayText(q.currentRow(), q.fieldIndex("datum_za")), QStringLiteral("31.1.2012"));
    EXPECT_EQ(q.displayText(q.currentRow(), q.fieldIndex("datum_za"), "dd.MM.yyyy"), QStringLiteral("31.01.2012"));
}

TEST_F(QueryTest, StatementsAreObservedInOrderAndFailuresThrow)
{
    StatementLog log(connection);
    Query q(connection);
    q.executeText("start transaction");
    q.executeText("insert into karta (cislokarty) value (\"\")");
    q.openText("select last_insert_id() as cv");
    const QString id = q.asString("CV");
    q.executeText("rollback");
    EXPECT_EQ(log.statements, QStringList({"start transaction", "insert into karta (cislokarty) value (\"\")",
                                           "select last_insert_id() as cv", "rollback"}));
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(db.scalar("select count(*) from karta"), "0");

    try {
        q.executeText("update karta set nonsense=1");
        FAIL() << "the server accepted a bad statement";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("nonsense")) << e.message().toStdString();
    }
}

TEST_F(QueryTest, ConnectionOpensAgainAfterBeingRefusedOrLost)
{
    ConnectionParams wrong = db.params();
    wrong.password = "wrong";
    Connection refused(wrong);
    EXPECT_THROW(refused.execute("select 1"), DbError);
    EXPECT_FALSE(refused.isOpen());
    refused.setParams(db.params());
    EXPECT_NO_THROW(refused.execute("do 1"));

    // The server drops the connection: the statement that meets it fails, the next one reconnects.
    Connection victim(db.params());
    victim.execute("do 1");
    db.admin().execute(QStringLiteral("kill %1").arg(victim.serverThreadId()));
    EXPECT_THROW(victim.execute("do 1"), DbError);
    EXPECT_NO_THROW(victim.execute("do 1"));
}

TEST_F(QueryTest, SteppingPastEitherEndPostsThePendingEdit)
{
    connection.execute("insert into karta (pora_cislo, cena) values (\"1\", 100), (\"2\", 200)");
    Query q(connection);
    q.openText("select * from karta order by pora_cislo");
    q.last();
    q.setFloat("cena", 250);
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(q.isEditing());
    q.first();
    q.setFloat("cena", 150);
    q.prior();
    EXPECT_FALSE(q.isEditing());
    EXPECT_EQ(db.column("select cena from karta order by pora_cislo"), QStringList({"150", "250"}));
}

TEST_F(QueryTest, FieldsMatchWithoutCaseFirstOneWinsAndDecimalsReadExactly)
{
    Query q(connection);
    // Two columns whose names differ only in case: any spelling finds the first.
    q.openText("select 1 as Cv, 2 as cv, 3 as x");
    EXPECT_EQ(q.fieldIndex("cv"), 0);
    EXPECT_EQ(q.fieldIndex("CV"), 0);
    EXPECT_EQ(q.asInteger("cv"), 1);
    EXPECT_EQ(q.fieldIndex("X"), 2);
    EXPECT_EQ(q.fieldIndex("y"), -1);

    // The same column name in results of other types takes each one's own type.
    for (const char* value : {"1", "\"x\"", "1", "cast(\"2014-10-01\" as date)"}) {
        q.openText(QStringLiteral("select %1 as cv").arg(QLatin1String(value)));
        EXPECT_EQ(q.asString("cv"), QString::fromLatin1(value).remove('"').remove("cast(").remove(" as date)"));
    }

    // Decimal columns come back as the double nearest to the decimal text, also
    // where the text has more digits than a double holds.
    const struct {
        const char* sql;
        double expected;
    } cases[] = {
        {"cast(1234567.89 as decimal(12,2))", 1234567.89},
        {"cast(-0.05 as decimal(12,2))", -0.05},
        {"cast(0.1 as decimal(12,4))", 0.1},
        {"cast(99999999.9999 as decimal(12,4))", 99999999.9999},
        {"cast(1234567890123.4567891 as decimal(30,7))", 1234567890123.4567891},
        {"cast(0.000000000000000000000000123 as decimal(30,27))", 1.23e-25},
        {"1e-7", 1e-7},
    };
    for (const auto& c : cases) {
        q.openText(QStringLiteral("select %1 as v").arg(QLatin1String(c.sql)));
        EXPECT_EQ(q.asFloat("v"), c.expected) << c.sql;
    }
}

TEST_F(QueryTest, TextAndItsLinesStayTogether)
{
    Query q(connection);
    EXPECT_TRUE(q.lines().isEmpty());
    q.setText("select *\nfrom karta");
    q.addLine("where id=1");
    EXPECT_EQ(q.lines(), QStringList({"select *", "from karta", "where id=1"}));
    EXPECT_EQ(q.text(), "select *\nfrom karta\nwhere id=1");
    q.setText("select 1");
    q.setLine(2, "as x");
    EXPECT_EQ(q.text(), "select 1\n\nas x");
    q.setText("");
    EXPECT_EQ(q.lines(), QStringList({""}));
    q.clearText();
    EXPECT_TRUE(q.lines().isEmpty());
    q.addLine("select 2 as x");
    q.open();
    EXPECT_EQ(q.asInteger("x"), 2);
}

// Repeated texts share their strings as they are read; every cell must still
// hold its own row's text, whether a column repeats a few values, cycles
// through more than are kept, never repeats, or holds NULLs and empty texts.
TEST_F(QueryTest, RepeatedTextsReadBackCellByCell)
{
    const QString sql =
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
        "select i, concat(\"Hala \", i % 3) as few, concat(\"w\", i % 11) as many, "
        "concat(\"u\", i) as uniq, if(i % 5 = 0, null, if(i % 7 = 0, \"\", \"Čáp\")) as odd, "
        "repeat(char(65 + i % 2), 50) as longer from n order by i";
    Query q(connection);
    q.openText(sql);
    ASSERT_EQ(q.rowCount(), 300);
    int row = 1;
    for (q.first(); !q.eof(); q.next(), ++row) {
        const QString at = QStringLiteral(" at row %1").arg(row);
        EXPECT_EQ(q.asString("few"), QStringLiteral("Hala %1").arg(row % 3)) << qPrintable(at);
        EXPECT_EQ(q.asString("many"), QStringLiteral("w%1").arg(row % 11)) << qPrintable(at);
        EXPECT_EQ(q.asString("uniq"), QStringLiteral("u%1").arg(row)) << qPrintable(at);
        EXPECT_EQ(q.asString("odd"), row % 5 == 0 || row % 7 == 0 ? QString() : QStringLiteral("Čáp"))
            << qPrintable(at);
        EXPECT_EQ(q.asString("longer"), QString(50, QChar(u'A' + row % 2))) << qPrintable(at);
        EXPECT_EQ(q.isNull("odd"), row % 5 == 0) << qPrintable(at);
    }

    // A whole result read at once shares its repeated texts too; an empty text
    // stays an empty text there, not a NULL.
    const ResultSet set = connection.select(sql);
    ASSERT_EQ(set.rowCount(), 300);
    for (int i = 0; i < 300; ++i) {
        const QVariant odd = set.cells[size_t(i) * set.fields.size() + 4];
        EXPECT_EQ(odd.isNull(), (i + 1) % 5 == 0) << "at row " << i + 1;
        EXPECT_EQ(odd.toString(), (i + 1) % 5 == 0 || (i + 1) % 7 == 0 ? "" : "Čáp");
    }
}

// Rows are held as the server's text and read into values cell by cell: every
// field type must read back as before, also after a long text (whose length
// takes more than one byte) and after NULLs, and through sorts, locate, edits,
// appends, deletes and refresh.
TEST_F(QueryTest, CompactRowsKeepEveryFieldTypeThroughEditsSortsAndRefresh) {
    connection.execute(
        "create table typy (id int not null auto_increment primary key, dlouhy mediumtext null, "
        "cislo int null, castka decimal(12,2) null, datum date null, cas datetime null, "
        "jmeno varchar(40) null)");
    const QString medium(300, QChar(u'ř')); // 300 bytes in cp1250: a two-byte length
    const QString huge(70000, QChar(u'Ž')); // over 65535 bytes: a four-byte length
    const struct {
        const char* values; // id, dlouhy, cislo, castka, datum, cas, jmeno
        QVariantList expected;
    } rows[] = {
        {"1, \"krátký\", 42, 1234567.89, \"2014-10-01\", \"2014-10-01 13:45:07\", \"Žluťoučký "
         "kůň\"",
         {1LL, QStringLiteral("krátký"), 42LL, 1234567.89, QDate(2014, 10, 1),
          QDateTime(QDate(2014, 10, 1), QTime(13, 45, 7)), QStringLiteral("Žluťoučký kůň")}},
        {"2, null, null, null, null, null, null", {2LL, {}, {}, {}, {}, {}, {}}},
        {"3, repeat(\"ř\", 300), -7, -0.05, \"2000-02-29\", \"1999-12-31 00:00:00\", \"\"",
         {3LL, medium, -7LL, -0.05, QDate(2000, 2, 29), QDateTime(QDate(1999, 12, 31), QTime(0, 0)),
          QString()}},
        {"4, repeat(\"Ž\", 70000), 0, 0, \"1990-01-01\", null, \"ano\"",
         {4LL, huge, 0LL, 0.0, QDate(1990, 1, 1), {}, QStringLiteral("ano")}},
    };
    for (const auto& r : rows)
        connection.execute(
            QStringLiteral("insert into typy values (%1)").arg(QString::fromUtf8(r.values)));

    Query q(connection);
    q.openText("select * from typy order by id");
    ASSERT_EQ(q.rowCount(), 4);
    const auto expectRow = [&q](int shown, const QVariantList& expected) {
        for (int field = 0; field < q.fieldCount(); ++field) {
            const QVariant v = q.valueAt(shown, field);
            SCOPED_TRACE(
                QStringLiteral("row %1, %2").arg(shown).arg(q.field(field).name).toStdString());
            EXPECT_EQ(v.isNull(), expected[field].isNull());
            if (!expected[field].isNull()) {
                EXPECT_EQ(v.typeId(), expected[field].typeId());
                EXPECT_EQ(v, expected[field]);
            }
        }
    };
    for (int row = 0; row < 4; ++row)
        expectRow(row, rows[row].expected);
    q.moveTo(1);
    EXPECT_TRUE(q.isNull("datum"));
    EXPECT_EQ(q.asString("jmeno"), QString());
    EXPECT_EQ(q.asFloat("castka"), 0.0);
    EXPECT_EQ(q.displayText(0, q.fieldIndex("cas")), QStringLiteral("1.10.2014 13:45:07"));
    EXPECT_EQ(q.displayText(2, q.fieldIndex("cas")), QStringLiteral("31.12.1999"));

    // Sorts by each type put NULL first; ties keep the statement's order.
    const struct {
        const char* field;
        SortOrder order;
        QList<qlonglong> ids;
    } sorts[] = {
        {"cislo", SortOrder::Ascending, {2, 3, 4, 1}},
        {"castka", SortOrder::Descending, {1, 4, 3, 2}},
        {"datum", SortOrder::Ascending, {2, 4, 3, 1}},
        {"cas", SortOrder::Descending, {1, 3, 2, 4}},
        {"jmeno", SortOrder::Ascending, {2, 3, 4, 1}},
        {"dlouhy", SortOrder::Ascending, {2, 1, 3, 4}},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.field);
        q.sortBy(s.field, s.order);
        QList<qlonglong> shown;
        for (int row = 0; row < q.rowCount(); ++row)
            shown << q.valueAt(row, 0).toLongLong();
        EXPECT_EQ(shown, s.ids);
    }
    q.sortBy(QString(), SortOrder::None);

    EXPECT_TRUE(q.locate("jmeno", QStringLiteral("ŽLUŤOUČKÝ KŮŇ"), Qt::CaseInsensitive));
    EXPECT_EQ(q.currentRow(), 0);
    EXPECT_TRUE(q.locate("dlouhy", huge));
    EXPECT_EQ(q.currentRow(), 3);
    EXPECT_TRUE(q.locate("cas", QDateTime(QDate(1999, 12, 31), QTime(0, 0))));
    EXPECT_EQ(q.currentRow(), 2);
    EXPECT_TRUE(q.locate("castka", "-0.05"));
    EXPECT_EQ(q.currentRow(), 2);

    // An edited row reads its new values; the rows around it keep theirs.
    q.setString("jmeno", QStringLiteral("Čáp"));
    q.setValue("cislo", QVariant());
    EXPECT_TRUE(q.isModified());
    q.post();
    EXPECT_FALSE(q.isModified());
    expectRow(2, {3LL,
                  medium,
                  {},
                  -0.05,
                  QDate(2000, 2, 29),
                  QDateTime(QDate(1999, 12, 31), QTime(0, 0)),
                  QStringLiteral("Čáp")});
    expectRow(1, rows[1].expected);
    expectRow(3, rows[3].expected);
    q.edit();
    q.setString("jmeno", QStringLiteral("Čáp"));
    EXPECT_FALSE(q.isModified()); // set to the value it holds
    q.cancel();
    q.sortBy("jmeno", SortOrder::Descending); // Žluťoučký kůň, Čáp, ano, NULL
    EXPECT_EQ(q.valueAt(1, 0).toLongLong(), 3);
    q.sortBy(QString(), SortOrder::None);

    // An appended row reads the defaults back; deleting a row keeps the others.
    q.append();
    q.setDate("datum", QDate(2026, 12, 12));
    q.post();
    EXPECT_EQ(q.rowCount(), 5);
    EXPECT_EQ(q.asInteger("id"), 5);
    EXPECT_TRUE(q.isNull("jmeno"));
    q.moveTo(1);
    q.deleteRow();
    EXPECT_EQ(q.rowCount(), 4);
    expectRow(0, rows[0].expected);
    expectRow(2, rows[3].expected);
    EXPECT_EQ(q.valueAt(3, q.fieldIndex("datum")), QVariant(QDate(2026, 12, 12)));

    // Refresh reads what the server holds now, the current row kept by its key.
    connection.execute("update typy set jmeno=\"venku\" where id=4");
    q.moveTo(2);
    q.refresh();
    EXPECT_EQ(q.rowCount(), 4);
    EXPECT_EQ(q.asInteger("id"), 4);
    EXPECT_EQ(q.asString("jmeno"), "venku");
    EXPECT_EQ(q.asString("dlouhy"), huge);
    EXPECT_EQ(q.valueAt(1, q.fieldIndex("jmeno")), QVariant(QStringLiteral("Čáp")));
}

// Many rows fill several blocks of the compact store, and a row longer than a
// block takes one of its own: every cell must still be its own row's.
TEST_F(QueryTest, CompactRowsSpanManyBlocks) {
    Query q(connection);
    q.openText(
        "with recursive d(k) as (select 0 union all select k + 1 from d where k < 199), "
        "n(i) as (select a.k * 100 + b.k + 1 from d a, d b where b.k < 100) "
        "select i, repeat(char(97 + i % 26), i % 300) as t, if(i % 4 = 0, null, i * 0.25) as d, "
        "if(i = 7777, repeat(\"š\", 1500000), \"x\") as big, i % 7 as m from n order by i");
    ASSERT_EQ(q.rowCount(), 20000);
    for (int row = 0; row < q.rowCount(); ++row) {
        const int i = row + 1;
        ASSERT_EQ(q.valueAt(row, 0).toInt(), i);
        ASSERT_EQ(q.valueAt(row, 1).toString(), QString(i % 300, QChar(u'a' + i % 26))) << i;
        ASSERT_EQ(q.valueAt(row, 2).isNull(), i % 4 == 0) << i;
        if (i % 4 != 0) {
            ASSERT_EQ(q.valueAt(row, 2).toDouble(), i * 0.25) << i;
        }
        ASSERT_EQ(q.valueAt(row, 3).toString().size(), i == 7777 ? 1500000 : 1) << i;
        ASSERT_EQ(q.valueAt(row, 4).toInt(), i % 7) << i;
    }
    EXPECT_EQ(q.valueAt(7776, 3).toString(), QString(1500000, QChar(u'š')));
    q.sortBy("t", SortOrder::Descending);
    EXPECT_EQ(q.valueAt(0, 1).toString(), QString(299, QChar(u'z')));
}

namespace {

// Five thousand rows made up by the server: a number, a text and a NULL now and then.
const QString kCountedRows = QStringLiteral(
    "with recursive d(k) as (select 0 union all select k + 1 from d where k < 99), "
    "n(i) as (select a.k * 100 + b.k + 1 from d a, d b where a.k < 50) "
    "select i, concat('Řádek ', i) as t, if(i % 3 = 0, null, i * 0.5) as d from n order by i");

} // namespace

TEST_F(QueryTest, StreamedRowsArriveAsTheWalkGoesOnWhileOtherStatementsRun) {
    Query whole(connection);
    whole.openText(kCountedRows);
    ASSERT_EQ(whole.rowCount(), 5000);

    StatementLog log(connection);
    Query streamed(connection);
    streamed.setText(kCountedRows);
    streamed.openStreamed();
    EXPECT_TRUE(streamed.isFetching());
    EXPECT_LT(streamed.rowCount(), 5000);
    int walked = 0;
    for (streamed.first(); !streamed.eof(); streamed.next()) {
        for (int field = 0; field < 3; ++field)
            ASSERT_EQ(streamed.valueAt(streamed.currentRow(), field), whole.valueAt(walked, field))
                << walked;
        // The connection is free for other statements while the rows arrive.
        if (walked == 1000) {
            EXPECT_TRUE(streamed.isFetching());
            EXPECT_EQ(connection.select("select count(*) from karta").cells.at(0).toInt(), 0);
        }
        ++walked;
    }
    EXPECT_EQ(walked, 5000);
    EXPECT_FALSE(streamed.isFetching());
    EXPECT_EQ(streamed.rowCount(), 5000);
    EXPECT_EQ(log.statements, QStringList({kCountedRows, "select count(*) from karta"}));
}

TEST_F(QueryTest, WhatNeedsEveryStreamedRowReadsTheRestFirst) {
    const struct {
        const char* what;
        std::function<void(Query&)> act;
        int currentValue; // of the first field
    } cases[] = {
        {"last", [](Query& q) { q.last(); }, 5000},
        {"locate", [](Query& q) { EXPECT_TRUE(q.locate("i", 4999)); }, 4999},
        {"sort", // the current row stays current
         [](Query& q) {
             q.sortBy("i", SortOrder::Descending);
             EXPECT_EQ(q.valueAt(0, 0).toInt(), 5000);
         },
         1},
        {"move past the rows held", [](Query& q) { q.moveTo(4500); }, 4501},
        {"refresh", [](Query& q) { q.refresh(); }, 1},
    };
    Query q(connection);
    q.setText(kCountedRows);
    for (const auto& c : cases) {
        q.openStreamed();
        ASSERT_TRUE(q.isFetching()) << c.what;
        c.act(q);
        EXPECT_FALSE(q.isFetching()) << c.what;
        EXPECT_EQ(q.rowCount(), 5000) << c.what;
        EXPECT_EQ(q.asInteger("i"), c.currentValue) << c.what;
        q.sortBy(QString(), SortOrder::None);
        q.close();
    }

    // Closed before its end, a stream leaves its session free for the next one.
    q.openStreamed();
    q.close();
    q.openStreamed();
    EXPECT_TRUE(q.isFetching());
    q.last();
    EXPECT_EQ(q.rowCount(), 5000);
}

TEST_F(QueryTest, StreamedRowsAreReadAtOnceWhereASecondSessionWouldSeeOthers) {
    // A transaction's own rows are seen only by its session.
    connection.execute("start transaction");
    connection.execute("insert into karta (cislokarty) values (\"T-1\")");
    Query inTransaction(connection);
    inTransaction.setText("select cislokarty from karta");
    inTransaction.openStreamed();
    EXPECT_FALSE(inTransaction.isFetching());
    EXPECT_EQ(inTransaction.rowCount(), 1);
    connection.execute("rollback");

    // One stream at a time goes over the second session; another one meanwhile
    // is read at once.
    Query first(connection), second(connection);
    first.setText(kCountedRows);
    second.setText(kCountedRows);
    first.openStreamed();
    second.openStreamed();
    EXPECT_TRUE(first.isFetching());
    EXPECT_FALSE(second.isFetching());
    EXPECT_EQ(second.rowCount(), 5000);
    second.moveTo(4999);
    EXPECT_EQ(second.asInteger("i"), 5000);
    first.last();
    EXPECT_EQ(first.rowCount(), 5000);

    // A user allowed one session at a time.
    db.admin().execute("create or replace user 'kelvo_single'@'%' identified by 'jedna'"
                       " with max_user_connections 1");
    db.admin().execute("grant select on `" + db.params().database + "`.* to 'kelvo_single'@'%'");
    ConnectionParams single = db.params();
    single.user = "kelvo_single";
    single.password = "jedna";
    Connection limited(single);
    limited.open();
    Query alone(limited);
    alone.setText(kCountedRows);
    alone.openStreamed();
    EXPECT_FALSE(alone.isFetching());
    EXPECT_EQ(alone.rowCount(), 5000);
    alone.close();
    limited.close();
    db.admin().execute("drop user 'kelvo_single'@'%'");
}

TEST_F(QueryTest, AStreamThatLosesItsSessionFailsTheWalkAndKeepsTheRowsRead) {
    // Rows long enough that the server cannot have sent them all before it is stopped.
    const QString longRows = QStringLiteral(
        "with recursive d(k) as (select 0 union all select k + 1 from d where k < 499), "
        "n(i) as (select a.k * 500 + b.k + 1 from d a, d b where a.k < 400) "
        "select i, repeat('x', 200) as long_text from n order by i");
    const struct {
        const char* what;
        std::function<void()> loseIt;
    } cases[] = {
        {"connection closed", [&] { connection.close(); }},
        {"killed by the server",
         [&] {
             db.admin().execute(
                 "kill " +
                 db.scalar("select id from information_schema.processlist"
                           " where info like '%as long_text%' and id <> connection_id()"));
         }},
    };
    for (const auto& c : cases) {
        Query q(connection);
        q.setText(longRows);
        q.openStreamed();
        q.moveTo(100);
        c.loseIt();
        EXPECT_THROW(
            {
                while (!q.eof())
                    q.next();
            },
            DbError)
            << c.what;
        EXPECT_FALSE(q.isFetching()) << c.what;
        EXPECT_LT(q.rowCount(), 200000) << c.what;
        EXPECT_EQ(q.valueAt(100, 0).toInt(), 101) << c.what;
        // The connection goes on.
        EXPECT_EQ(connection.select("select 1").cells.at(0).toInt(), 1) << c.what;
    }
}
