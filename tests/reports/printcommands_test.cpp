#include "reports/printcommands.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace kelvo;
using kelvo::test::ScriptedMessages;
using kelvo::test::StatementLog;
using kelvo::test::TestDatabase;

namespace {

// Records what the print sequence asks of the report engine, and what the bound
// data set holds at the moment the report is prepared or designed.
class RecordingEngine final : public ReportFrontEnd {
  public:
    void bind(ReportDataSource& rows) override {
        bound = &rows;
        calls << "bind";
    }
    bool load(const QString& fileName) override {
        calls << "load " + fileName;
        return true;
    }
    void setVariable(const QString& name, const QString& expression) override {
        calls << "variable " + name + "=" + expression;
    }
    void design(const QString& notice) override {
        calls << "design" + (notice.isEmpty() ? QString() : " " + notice);
        snapshot();
    }
    bool prepare() override {
        calls << "prepare";
        snapshot();
        return prepareSucceeds;
    }
    void showPrepared() override { calls << "preview"; }

    // Walks the bound rows as the engine does, noting the `columns` of each
    // ("NULL" for a null, dates as yyyy-MM-dd).
    void snapshot() {
        rows = 0;
        listed.clear();
        for (bound->first(); !bound->eof(); bound->next()) {
            if (atRow)
                atRow(rows);
            ++rows;
            QStringList values;
            for (const QString& column : columns) {
                const QVariant value = bound->value(column);
                values << (!value.isValid() ? QStringLiteral("NULL")
                           : value.typeId() == QMetaType::QDateTime
                               ? value.toDateTime().toString("yyyy-MM-dd")
                               : value.toString());
            }
            if (!columns.isEmpty())
                listed << values.join(' ');
        }
    }
    Query* boundQuery() const {
        ReportDataSource* rows = bound;
        if (auto* extended = dynamic_cast<ExtraColumnsSource*>(rows))
            rows = extended->rows();
        auto* source = dynamic_cast<QueryDataSource*>(rows);
        return source ? source->query() : nullptr;
    }

    QStringList calls;
    // Called as the walk reaches each row, before its values are read.
    std::function<void(int row)> atRow;
    ReportDataSource* bound = nullptr;
    int rows = -1;
    QStringList columns;
    QStringList listed;
    bool prepareSucceeds = true;
};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.admin().execute("insert into karta (pora_cislo, cislokarty, nazev, datum_za, vyrazen) values "
                           "(\"1\", \"INV-1\", \"Vrtačka\", \"2014-10-01\", \"N\"), "
                           "(\"2\", \"INV-2\", \"Lis\", \"2014-10-02\", \"N\"), "
                           "(\"3\", \"INV-1\", \"Dvojník\", \"2013-01-01\", \"A\")");
        db.admin().execute("insert into odpisy (id_karta, cislokarty, rok, odepsano) values "
                           "(1, \"INV-1\", \"2014\", \"A\"), (1, \"INV-1\", \"2015\", \"N\"), "
                           "(2, \"INV-2\", \"2014\", \"A\"), (3, \"INV-1\", \"2014\", \"N\")");
        list.setText("select * from karta where vyrazen=\"N\"\norder by pora_cislo");
        list.open();
    }

    TestDatabase db{QStringLiteral("print")};
    Connection connection{db.params()};
    Query list{connection}, reportQuery{connection};
    RecordingEngine engine;
    ScriptedMessages messages;
};

// What every print reads after its own statements.
const QString kFirmSelect =
    QStringLiteral("select nazev, ico, dic, adresa, logo from firma where id = 1");

// The variables of a print when no firm data were saved.
const QStringList kNoFirmVariables{"variable firma_nazev=''", "variable firma_ico=''",
                                   "variable firma_dic=''", "variable firma_adresa=''",
                                   "variable firma_logo=''"};

} // namespace

TEST_F(PrintTest, DesignSwitchIsExactlyTheFirstArgument)
{
    struct Case {
        QStringList arguments;
        QStringList tail;
    };
    const Case cases[] = {
        {{"kelvo"}, {"prepare", "preview"}},
        {{"kelvo", "/ES"}, {"design"}},
        {{"kelvo", "/es"}, {"prepare", "preview"}},
        {{"kelvo", "x", "/ES"}, {"prepare", "preview"}},
        {{"kelvo", " /ES"}, {"prepare", "preview"}},
    };
    QueryDataSource rows(list);
    for (const Case& c : cases) {
        RecordingEngine e;
        RunReport(e, messages, c.arguments, "seznam.fr3", rows);
        EXPECT_EQ(e.calls, QStringList({"bind", "load seznam.fr3"}) + c.tail)
            << c.arguments.join(' ').toStdString();
    }
    RecordingEngine failing;
    failing.prepareSucceeds = false;
    RunReport(failing, messages, {"kelvo"}, "seznam.fr3", rows);
    EXPECT_FALSE(failing.calls.contains("preview"));
}

TEST_F(PrintTest, CardPrintJoinsRowsByInventoryNumberAndRefreshesTheList)
{
    PrintCommands print(list, reportQuery, engine, {"kelvo"}, messages);
    list.locate("id", "1");
    StatementLog log(connection);
    engine.columns = QStringList{"cislokarty", "rok", "odepsano", "stav"};
    print.printCard();
    EXPECT_EQ(log.statements,
              QStringList({
                  "select karta.* , odpisy.rok,odpisy.datum_odpisu,odpisy.koef_o,odpisy.procento_o,odpisy.zh,"
                  "odpisy.korun_o,odpisy.korun_do from karta, odpisy where karta.cislokarty = odpisy.cislokarty\n"
                  " and karta.id=1",
                  "select odpisy.rok,odpisy.datum_odpisu,odpisy.koef_o,odpisy.procento_o,odpisy.zh,"
                  "odpisy.korun_o,odpisy.korun_do,\n"
                  " odpisy.odepsano, if(odpisy.odepsano = 'A', 'Zaúčtované odpisy', 'Plánované odpisy') as stav,\n"
                  " odpisy.opravka_u,odpisy.opravka_d,odpisy.zh_d\n"
                  "from karta, odpisy where karta.cislokarty = odpisy.cislokarty and karta.id=1",
                  kFirmSelect,
                  "select * from karta where vyrazen=\"N\"\norder by pora_cislo",
              }));
    // Two cards share INV-1: the print of either carries the rows of both. Two
    // of them look alike but for their flag; each flag is handed out once.
    EXPECT_EQ(engine.rows, 3);
    engine.listed.sort();
    EXPECT_EQ(engine.listed, QStringList({"INV-1 2014 A Zaúčtované odpisy",
                                          "INV-1 2014 N Plánované odpisy",
                                          "INV-1 2015 N Plánované odpisy"}));
    // A second walk (an export after the preview) hands them out alike.
    const QStringList firstWalk = engine.listed;
    engine.snapshot();
    engine.listed.sort();
    EXPECT_EQ(engine.listed, firstWalk);
    EXPECT_EQ(engine.calls, QStringList({"bind", "load karta.fr3"}) + kNoFirmVariables +
                                QStringList({"prepare", "preview"}));
    EXPECT_TRUE(reportQuery.isOpen());

    // An empty list prints nothing and sends nothing.
    list.close();
    list.setText("select * from karta where id=0");
    list.open();
    log.statements.clear();
    print.printCard();
    EXPECT_TRUE(log.statements.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{"V seznamu není žádná karta k tisku."});
}

TEST_F(PrintTest, ListAndPostedDepreciation)
{
    PrintCommands print(list, reportQuery, engine, {"kelvo"}, messages);
    list.sortBy("nazev", SortOrder::Ascending);
    StatementLog log(connection);
    print.printList(true);
    // The sums come as the layout reaches the cards, of those the list shows
    // in its order.
    EXPECT_EQ(log.statements,
              QStringList({kFirmSelect,
                           "select karta.id,\n"
                           " if(odpisy.id is null, 0, odpisy.opravka_u) as opravka_u,\n"
                           " if(odpisy.id is null, karta.cena, odpisy.zh) as zh,\n"
                           " if(odpisy.id is null, 0, odpisy.opravka_d) as opravka_d,\n"
                           " if(odpisy.id is null, karta.cena, odpisy.zh_d) as zh_d\n"
                           "from karta left join (select id_karta, cast(right(max(concat(rok, "
                           "lpad(id, 11, '0'))), 11) as unsigned) as id\n"
                           " from odpisy where odepsano = 'A' and id_karta in (2,1) group by "
                           "id_karta) latest on latest.id_karta = karta.id\n"
                           " left join odpisy on odpisy.id = latest.id\n"
                           "where karta.id in (2,1)"}));
    // A walk again (an export after the preview) reads nothing more.
    log.statements.clear();
    engine.snapshot();
    EXPECT_TRUE(log.statements.isEmpty());
    EXPECT_EQ(engine.boundQuery(), &list);
    EXPECT_EQ(engine.rows, 2);
    // The engine walked the list itself: it ends on its last row.
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_TRUE(
        engine.calls.contains("variable rozsah_seznamu='Jen aktuální karty, bez vyřazených'"));
    print.printList(false);
    EXPECT_TRUE(engine.calls.contains("variable rozsah_seznamu='Všechny karty včetně vyřazených'"));

    log.statements.clear();
    print.printPostedDepreciation();
    EXPECT_EQ(log.statements,
              QStringList({"select * from odpisy where odepsano=\"A\"  order by rok", kFirmSelect}));
    EXPECT_EQ(engine.rows, 2);
    EXPECT_FALSE(reportQuery.isOpen());
}

// Until the firm data are saved the prints read them as empty and create no
// table; once saved, every print offers them, quotes doubled so that the
// engine reads the text back as it was typed.
TEST_F(PrintTest, FirmDataReachEveryPrintAsQuotedTexts) {
    PrintCommands print(list, reportQuery, engine, {"kelvo"}, messages);
    Query posting(connection);
    posting.openText("select * from odpisy where odepsano = \"N\" order by cislokarty");
    print.printPostingList(posting);
    EXPECT_EQ(engine.calls, QStringList({"bind", "load odpisy.fr3"}) + kNoFirmVariables +
                                QStringList({"prepare", "preview"}));
    EXPECT_FALSE(db.hasTable("firma"));

    FirmStore(connection).save({"Kovárna 'U Kovadliny' s.r.o.", "25596641", "CZ25596641",
                                "Hlavní 12\n\n110 00 Praha 1", "/tmp/logo's.png"});
    const QStringList firm{"variable firma_nazev='Kovárna ''U Kovadliny'' s.r.o.'",
                           "variable firma_ico='25596641'", "variable firma_dic='CZ25596641'",
                           "variable firma_adresa='Hlavní 12, 110 00 Praha 1'",
                           "variable firma_logo='/tmp/logo''s.png'"};
    engine.calls.clear();
    StatementLog log(connection);
    print.printPostedDepreciation();
    EXPECT_EQ(log.statements,
              QStringList({"select * from odpisy where odepsano=\"A\"  order by rok", kFirmSelect}));
    EXPECT_EQ(engine.calls,
              QStringList({"bind", "load odpisy.fr3"}) + firm + QStringList({"prepare", "preview"}));
    engine.calls.clear();
    print.printPostingList(posting);
    EXPECT_EQ(engine.calls,
              QStringList({"bind", "load odpisy.fr3"}) + firm + QStringList({"prepare", "preview"}));
}

// Labels come for the cards of the list as it stands, sorted and filtered: the
// engine walks the list's own rows, and only the firm data is read.
TEST_F(PrintTest, LabelsPrintTheListAsShownReadingOnlyTheFirm) {
    PrintCommands print(list, reportQuery, engine, {"kelvo"}, messages);
    list.sortBy("nazev", SortOrder::Ascending);
    engine.columns = QStringList{"cislokarty", "nazev"};
    StatementLog log(connection);
    print.printLabels();
    EXPECT_EQ(log.statements, QStringList({kFirmSelect}));
    EXPECT_EQ(engine.calls, QStringList({"bind", "load stitky.fr3"}) + kNoFirmVariables +
                                QStringList({"prepare", "preview"}));
    EXPECT_EQ(engine.boundQuery(), &list);
    EXPECT_EQ(engine.listed, QStringList({"INV-2 Lis", "INV-1 Vrtačka"}));
}

// The inventory statement at 1 October 2014, exactly as it is sent.
const QString kInventoryStatement2014 = QStringLiteral(
    "select karta.* , '2014' as rok,\n"
    " if(odpisy.rok = '2014', odpisy.datum_odpisu, null) as datum_odpisu,\n"
    " if(odpisy.id is null, 0, odpisy.opravka_u) as opravka_u,\n"
    " if(odpisy.id is null, 0, odpisy.opravka_d) as opravka_d,\n"
    " if(odpisy.id is null, karta.cena, odpisy.zh) as zh,\n"
    " if(odpisy.rok = '2014', odpisy.korun_o, 0) as korun_o,\n"
    " if(odpisy.rok = '2014', odpisy.korun_do, 0) as korun_do\n"
    "from karta left join (select id_karta, cast(right(max(concat(rok, lpad(id, 11, '0'))), 11) as "
    "unsigned) as id\n"
    " from odpisy where rok <= '2014' group by id_karta) latest on latest.id_karta = karta.id\n"
    " left join odpisy on odpisy.id = latest.id\n"
    "where karta.datum_za <= '2014-10-01'\n"
    " and (karta.datum_vy > '2014-10-01' or karta.datum_vy is null and karta.vyrazen <> 'A')\n"
    "order by karta.pora_cislo, karta.id");

TEST_F(PrintTest, InventoryAtADate) {
    PrintCommands print(list, reportQuery, engine, {"kelvo", "/ES"}, messages);
    StatementLog log(connection);
    print.printInventory({"01.10.2014", QDate(2014, 10, 1)});
    EXPECT_EQ(log.statements,
              QStringList({kInventoryStatement2014, kFirmSelect,
                           "select * from karta where vyrazen=\"N\"\norder by pora_cislo"}));
    // Card 1, acquired on the day, with its own 2014 row only; its namesake
    // is flagged discarded without a date, card 2 was acquired a day later.
    EXPECT_EQ(engine.rows, 1);
    EXPECT_EQ(engine.calls, QStringList({"bind", "load invent.fr3", "variable kdatu='01.10.2014'"}) +
                                kNoFirmVariables + QStringList{"design"});
    EXPECT_TRUE(reportQuery.isOpen());

    // A text that is no date (the dialog refuses it) prints nothing at all.
    RecordingEngine empty;
    PrintCommands again(list, reportQuery, empty, {"kelvo"}, messages);
    log.statements.clear();
    again.printInventory({"  .  .    ", QDate()});
    EXPECT_TRUE(empty.calls.isEmpty());
    EXPECT_TRUE(log.statements.isEmpty());
}

// "Návrh tiskových sestav": each print's template in the designer, over the
// data its print binds, whatever the command line; nothing is previewed.
TEST_F(PrintTest, DesigningATemplateBindsItsPrintsData) {
    const QString cardStatement =
        "select karta.* , odpisy.rok,odpisy.datum_odpisu,odpisy.koef_o,odpisy.procento_o,odpisy.zh,"
        "odpisy.korun_o,odpisy.korun_do from karta, odpisy where karta.cislokarty = odpisy.cislokarty\n"
        " and karta.id=";
    struct Case {
        DesignedPrint print;
        QStringList statements;
        QStringList calls;
        int rows;
        bool reportQueryOpen;
    };
    const QStringList design = kNoFirmVariables + QStringList{"design"};
    const Case cases[] = {
        {DesignedPrint::Card,
         {cardStatement + "1", PrintCommands::cardRowsStatement(1), kFirmSelect},
         QStringList({"bind", "load karta.fr3"}) + design,
         3,
         true},
        {DesignedPrint::List,
         {kFirmSelect, PrintCommands::listSumsStatement({1, 2})},
         QStringList({"bind", "load seznam.fr3",
                      "variable rozsah_seznamu='Jen aktuální karty, bez vyřazených'"}) +
             design,
         2,
         false},
        {DesignedPrint::PostedDepreciation,
         {"select * from odpisy where odepsano=\"A\"  order by rok", kFirmSelect},
         QStringList({"bind", "load odpisy.fr3"}) + design,
         2,
         false},
        {DesignedPrint::Inventory,
         {kInventoryStatement2014, kFirmSelect},
         QStringList({"bind", "load invent.fr3", "variable kdatu='01.10.2014'"}) + design,
         1,
         true},
        {DesignedPrint::Labels,
         {kFirmSelect},
         QStringList({"bind", "load stitky.fr3"}) + design,
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.print));
        list.locate("id", "1");
        reportQuery.close();
        RecordingEngine e;
        PrintCommands print(list, reportQuery, e, {"kelvo"}, messages);
        StatementLog log(connection);
        print.designTemplate(c.print, QDate(2014, 10, 1), true);
        EXPECT_EQ(log.statements, c.statements);
        EXPECT_EQ(e.calls, c.calls);
        EXPECT_EQ(e.rows, c.rows);
        EXPECT_EQ(reportQuery.isOpen(), c.reportQueryOpen);
    }

    // The card template is designed on its columns even with no card to show.
    list.close();
    list.setText("select * from karta where id=0");
    list.open();
    RecordingEngine e;
    PrintCommands print(list, reportQuery, e, {"kelvo"}, messages);
    StatementLog log(connection);
    print.designTemplate(DesignedPrint::Card, QDate(2014, 10, 1), true);
    EXPECT_EQ(log.statements, QStringList({cardStatement + "0",
                                           PrintCommands::cardRowsStatement(0), kFirmSelect}));
    EXPECT_EQ(e.rows, 0);
    EXPECT_TRUE(messages.shown.empty());
}

// A data set walked as a report's rows returns to a position of the walk, the
// end included, so that a long report can lay out a page again from near it.
TEST_F(PrintTest, AReportWalkOverADataSetReturnsToAPosition) {
    QueryDataSource rows(list);
    rows.first();
    std::vector<int> walked;
    for (; !rows.eof(); rows.next())
        walked.push_back(rows.position());
    EXPECT_EQ(walked, (std::vector<int>{0, 1}));
    EXPECT_EQ(rows.position(), 2);

    const struct {
        int position;
        bool eof;
        const char* name;
    } seeks[] = {{1, false, "Lis"}, {0, false, "Vrtačka"}, {2, true, ""}, {1, false, "Lis"}};
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.position);
        rows.seek(s.position);
        EXPECT_EQ(rows.eof(), s.eof);
        EXPECT_EQ(rows.position(), s.position);
        EXPECT_EQ(rows.value(rows.fieldIndex(QStringLiteral("nazev"))).toString(),
                  QString::fromUtf8(s.name));
    }
    rows.next();
    EXPECT_TRUE(rows.eof()) << "the walk goes on from where it returned";

    list.close();
    EXPECT_EQ(rows.position(), -1) << "a closed data set has no position to return to";
}

namespace {

// The prints of a database of the test's own, over the current cards as the
// main window lists them; the engine notes `columns` of every row it walks.
struct CurrentCardsPrint {
    CurrentCardsPrint(TestDatabase& db, QStringList columns) : connection(db.params()) {
        list.openText("select * from karta where vyrazen=\"N\"\norder by pora_cislo");
        engine.columns = std::move(columns);
    }
    Connection connection;
    Query list{connection}, reportQuery{connection};
    RecordingEngine engine;
    ScriptedMessages messages;
    PrintCommands print{list, reportQuery, engine, {"kelvo"}, messages};
};

} // namespace

// Every case of holding at 1 October 2014, with the sums worked out by hand:
// the cards are inserted out of their sequence order, two pairs share an
// inventory number, card 02's rows come out of their year order and card 11
// has its year twice.
TEST(InventoryList, ListsWhatIsHeldAtTheDateWithItsSumsAsTheyStand) {
    TestDatabase db{QStringLiteral("inventory")};
    db.admin().execute(
        "insert into karta (id, pora_cislo, cislokarty, nazev, cena, datum_za, do_pouziti, "
        "datum_vy, vyrazen) values "
        "(1, '07', 'A-1', 'discarded after the date', 10000, '2011-02-01', '2011-02-01', "
        "'2014-10-02', 'A'),"
        "(2, '01', 'A-1', 'planned this year', 100000, '2012-05-10', '2012-05-10', null, 'N'),"
        "(3, '03', 'A-3', 'plan starts later', 50000, '2014-09-15', '2015-01-10', null, 'N'),"
        "(4, '02', 'A-2', 'fully depreciated', 30000, '2010-03-01', '2010-03-01', null, 'N'),"
        "(5, '04', 'A-2', 'no plan, acquired 1 Jan', 8000, '2014-01-01', null, null, 'N'),"
        "(6, '05', 'A-5', 'discard date, not flagged', 20000, '2012-01-01', '2012-01-01', "
        "'2014-06-30', 'N'),"
        "(7, '06', 'A-6', 'discarded on the date', 20000, '2012-01-01', '2012-01-01', "
        "'2014-10-01', 'A'),"
        "(8, '08', 'A-8', 'flagged discarded, no date', 20000, '2012-01-01', '2012-01-01', null, "
        "'A'),"
        "(9, '09', 'A-9', 'acquired after the date', 20000, '2014-10-02', '2014-10-02', null, 'N'),"
        "(10, '10', 'A-10', 'no acquisition date', 20000, null, null, null, 'N'),"
        "(11, '11', 'A-11', 'year written twice', 10000, '2013-01-01', '2013-01-01', null, 'N')");
    db.admin().execute("insert into odpisy (id_karta, cislokarty, rok, korun_o, opravka_u, zh, "
                       "korun_do, opravka_d, odepsano, "
                       "datum_odpisu) values "
                       "(1, 'A-1', '2013', 2000, 4000, 6000, 2500, 4500, 'A', '2014-01-15'),"
                       "(1, 'A-1', '2014', 2000, 6000, 4000, 2000, 6500, 'N', null),"
                       "(2, 'A-1', '2012', 10000, 10000, 90000, 11000, 11000, 'A', '2013-01-15'),"
                       "(2, 'A-1', '2013', 30000, 40000, 60000, 33000, 44000, 'A', '2014-01-15'),"
                       "(2, 'A-1', '2014', 30000, 70000, 30000, 33000, 77000, 'A', '2015-01-15'),"
                       "(2, 'A-1', '2015', 30000, 100000, 0, 23000, 100000, 'N', null),"
                       "(4, 'A-2', '2012', 10000, 30000, 0, 10000, 30000, 'A', '2013-01-15'),"
                       "(4, 'A-2', '2010', 10000, 10000, 20000, 10000, 10000, 'A', '2011-01-15'),"
                       "(4, 'A-2', '2011', 10000, 20000, 10000, 10000, 20000, 'A', '2012-01-15'),"
                       "(3, 'A-3', '2015', 5000, 5000, 45000, 5000, 5000, 'N', null),"
                       "(6, 'A-5', '2014', 4000, 12000, 8000, 4000, 12000, 'N', null),"
                       "(7, 'A-6', '2014', 4000, 12000, 8000, 4000, 12000, 'N', null),"
                       "(8, 'A-8', '2014', 4000, 12000, 8000, 4000, 12000, 'N', null),"
                       "(9, 'A-9', '2014', 4000, 4000, 16000, 4000, 4000, 'N', null),"
                       "(10, 'A-10', '2014', 4000, 12000, 8000, 4000, 12000, 'N', null),"
                       "(11, 'A-11', '2014', 1000, 1000, 9000, 1000, 1000, 'N', null),"
                       "(11, 'A-11', '2014', 2000, 2000, 8000, 2000, 2000, 'N', null)");
    CurrentCardsPrint p(db, {"pora_cislo", "rok", "datum_odpisu", "opravka_u", "opravka_d", "zh",
                             "korun_o", "korun_do"});
    const RecordingEngine& engine = p.engine;
    p.print.printInventory({"01.10.2014", QDate(2014, 10, 1)});

    EXPECT_EQ(engine.listed, QStringList({
                                 "01 2014 2015-01-15 70000 77000 30000 30000 33000", // its 2014 row
                                 "02 2014 NULL 30000 30000 0 0 0", // as after its last year, 2012
                                 "03 2014 NULL 0 0 50000 0 0",     // nothing depreciated yet
                                 "04 2014 NULL 0 0 8000 0 0",      // no plan: nothing either
                                 "07 2014 NULL 6000 6500 4000 2000 2000", // still held on the day
                                 "11 2014 NULL 2000 2000 8000 2000 2000", // once, the later row
                             }));
    // The columns templates know: the card's, then the seven of the year.
    QStringList names;
    for (int i = 0; i < engine.bound->fieldCount(); ++i)
        names << engine.bound->fieldName(i).toLower();
    EXPECT_EQ(names.mid(names.size() - 7), QStringList({"rok", "datum_odpisu", "opravka_u",
                                                        "opravka_d", "zh", "korun_o", "korun_do"}));
    EXPECT_EQ(names.mid(0, names.size() - 7),
              db.column("select column_name from information_schema.columns "
                        "where table_schema = database() and table_name = 'karta' "
                        "order by ordinal_position"));
    EXPECT_TRUE(p.messages.shown.empty());
}

// Beside each listed card, what its posted years depreciated and left: its
// latest posted year's row, whatever order the rows were written in; a card
// with nothing posted has depreciated nothing and is left at its price.
TEST(ListPrint, OffersWhatThePostedYearsLeftBesideEachCard) {
    TestDatabase db{QStringLiteral("listsums")};
    db.admin().execute("insert into karta (id, pora_cislo, cislokarty, cena, vyrazen) values "
                       "(1, '01', 'A', 10000, 'N'), (2, '02', 'B', 5000, 'N'), "
                       "(3, '03', 'C', 8000, 'N'), (4, '04', 'D', 7000, 'A')");
    db.admin().execute(
        "insert into odpisy (id_karta, rok, opravka_u, zh, opravka_d, zh_d, odepsano) values "
        "(1, '2023', 2000, 8000, 2400, 7600, 'A'), (1, '2022', 1000, 9000, 1200, 8800, 'A'),"
        "(1, '2024', 3000, 7000, 3600, 6400, 'N'), (2, '2024', 500, 4500, 500, 4500, 'N'),"
        "(3, '2021', 800, 7200, 900, 7100, 'A'), (4, '2021', 700, 6300, 700, 6300, 'A')");
    CurrentCardsPrint p(db, {"pora_cislo", "opravka_u", "zh", "opravka_d", "zh_d"});
    p.print.printList(true);
    EXPECT_EQ(p.engine.listed, QStringList({"01 2000 8000 2400 7600", "02 0 5000 0 5000",
                                          "03 800 7200 900 7100"}));
}

// The sums of a long list come a chunk of cards at a time as the walk reaches
// them, and are those the whole statement gives every card: cards with no row
// or nothing posted, cards whose latest posted year is not their last, rows
// written out of year order, inventory numbers shared by two cards. The list
// is walked in another order than the ids'.
TEST(ListPrint, ReadsTheSumsInChunksAsTheWalkReachesTheCards) {
    TestDatabase db{QStringLiteral("listchunks")};
    db.admin().execute(
        "insert into karta (id, pora_cislo, cislokarty, cena, vyrazen) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
        "select i, lpad(1001 - i, 4, '0'), concat('C-', i % 700), 1000 * i, 'N' from n");
    // Card i has four plan years written last year first, the first i % 5 of
    // them posted; every seventh card has none.
    db.admin().execute(
        "insert into odpisy (id_karta, cislokarty, rok, opravka_u, zh, opravka_d, zh_d, odepsano) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000), "
        "y(rok) as (select 2023 union all select rok - 1 from y where rok > 2020) "
        "select i, concat('C-', i % 700), rok, 10 * i + rok - 2019, 1000 * i - 10 * i - rok + "
        "2019, 20 * i + rok - 2019, 1000 * i - 20 * i - rok + 2019, "
        "if(rok < 2020 + i % 5, 'A', 'N') from n, y where i % 7 <> 0 order by i, rok desc");
    const QStringList columns{"id", "opravka_u", "zh", "opravka_d", "zh_d"};
    CurrentCardsPrint p(db, columns);
    Connection& connection = p.connection;
    Query& list = p.list;
    ASSERT_EQ(list.rowCount(), 1000);

    // What the whole statement gives each card, in the order of the list.
    std::map<qint64, QString> whole;
    const ResultSet all = connection.select(PrintCommands::listSumsStatement());
    const size_t width = all.fields.size();
    for (int row = 0; row < all.rowCount(); ++row) {
        QStringList values;
        for (size_t column = 0; column < width; ++column)
            values << all.cells[size_t(row) * width + column].toString();
        whole[all.cells[size_t(row) * width].toLongLong()] = values.join(' ');
    }
    QStringList expected;
    std::vector<QList<qint64>> chunks(1);
    const int idField = list.fieldIndex("id");
    for (int row = 0; row < list.rowCount(); ++row) {
        const qint64 id = list.valueAt(row, idField).toLongLong();
        expected << whole.at(id);
        // The chunks grow twice as large each time: 150, 300, then the rest.
        if (row == 150 || row == 450)
            chunks.emplace_back();
        chunks.back() << id;
    }

    const RecordingEngine& engine = p.engine;
    StatementLog log(connection);
    p.print.printList(true);
    EXPECT_EQ(engine.listed, expected);
    EXPECT_EQ(log.statements, QStringList({kFirmSelect, PrintCommands::listSumsStatement(chunks[0]),
                                           PrintCommands::listSumsStatement(chunks[1]),
                                           PrintCommands::listSumsStatement(chunks[2])}));

    // Taken up again in the middle, the walk reads nothing and meets the same sums.
    log.statements.clear();
    ReportDataSource& rows = *engine.bound;
    rows.seek(700);
    QStringList tail;
    for (; !rows.eof(); rows.next())
        tail << rows.value("id").toString() + ' ' + rows.value("opravka_u").toString() + ' ' +
                    rows.value("zh").toString() + ' ' + rows.value("opravka_d").toString() + ' ' +
                    rows.value("zh_d").toString();
    EXPECT_EQ(tail, expected.mid(700));
    EXPECT_TRUE(log.statements.isEmpty());

    // A chunk that cannot be read ends the rows before its first card and
    // says why; walked again, the rows read only that chunk and the rest.
    RecordingEngine failing;
    failing.columns = columns;
    failing.atRow = [&](int row) {
        if (row == 200)
            db.admin().execute("rename table odpisy to odpisy_gone");
    };
    PrintCommands again(list, p.reportQuery, failing, {"kelvo"}, p.messages);
    again.printList(true);
    EXPECT_EQ(failing.rows, 450);
    EXPECT_EQ(failing.listed, expected.mid(0, 450));
    EXPECT_TRUE(failing.bound->error().contains("odpisy")) << failing.bound->error().toStdString();
    db.admin().execute("rename table odpisy_gone to odpisy");
    failing.atRow = {};
    log.statements.clear();
    failing.snapshot();
    EXPECT_TRUE(failing.bound->error().isEmpty());
    EXPECT_EQ(failing.listed, expected);
    EXPECT_EQ(log.statements, QStringList{PrintCommands::listSumsStatement(chunks[2])});
}
