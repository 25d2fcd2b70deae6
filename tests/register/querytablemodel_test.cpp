/*
 * Checks a table model over a database query: a trailing blank row for appending, edits held until
 * the row is left, refused values reported through the scripted messages, immediate deletes and
 * locked rows. The fixture builds database, connection, query and model in declaration order.
 * While it lives, a message handler collects the warnings of a QAbstractItemModelTester watching
 * the model, and its destructor fails the test if any were raised.
 */
#include "register/querytablemodel.h"
#include "support/scriptedmessages.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>

using namespace kelvo;
using kelvo::test::ScriptedMessages;
using kelvo::test::StatementLog;
using kelvo::test::TestDatabase;

namespace {

// At namespace scope because a Qt message handler is a plain function with no context to carry the
// list.
QStringList g_modelWarnings;

// Drops debug and info messages, so only warnings and worse count against a test.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_modelWarnings << text;
}

class QueryTableModelTest : public ::testing::Test {
  protected:
    // The fourth column, "missing", is the one the first test expects to show blank and refuse
    // editing.
    QueryTableModelTest()
        : db("tablemodel"), connection(db.params()), query(connection),
          model(query,
                {{"skupina", "Odpis.skupina"},
                 {"prvnirok", "První rok", Qt::AlignRight},
                 {"dalsi", "V dalších letech"},
                 {"missing", "Bez pole"}},
                dateFormat, messages) {
        db.admin().execute("delete from def_odpisr where skupina > 2");
        query.setText("select * from def_odpisr");
        model.setEditable(true);
        g_modelWarnings.clear();
        // Installed before the tester exists and before the query opens, so the rows added on
        // opening are checked too and any complaint is caught.
        previousHandler = qInstallMessageHandler(collectWarnings);
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        query.open();
    }
    // The tester goes first so it cannot report after the old handler is back.
    ~QueryTableModelTest() override {
        tester.reset();
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(g_modelWarnings.isEmpty()) << g_modelWarnings.join("\n").toStdString();
    }
    bool type(int row, int column, const QString& text) {
        return model.setData(model.index(row, column), text, Qt::EditRole);
    }
    QString shown(int row, int column) { return model.index(row, column).data().toString(); }

    TestDatabase db;
    Connection connection;
    Query query;
    DateFormat dateFormat;
    ScriptedMessages messages;
    QueryTableModel model;
    QtMessageHandler previousHandler = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Two rows plus the blank one, whose index appendRow returns; numbers show with a decimal comma.
TEST_F(QueryTableModelTest, ShowsRowsColumnsAndABlankRowForAppending) {
    EXPECT_EQ(model.rowCount(), 3); // two rows and the blank one
    EXPECT_EQ(model.appendRow(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "První rok");
    EXPECT_EQ(shown(1, 2), "22,25");
    EXPECT_EQ(shown(2, 0), "");
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    EXPECT_EQ(shown(0, 3), "");
    EXPECT_FALSE(model.flags(model.index(0, 3)).testFlag(Qt::ItemIsEditable));

    model.setRowColour([](const Query&, int row) {
        return row == 1 ? QVariant(QStringLiteral("#808080")) : QVariant();
    });
    EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).toString(), "#808080");
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());

    // Turning editing off removes the blank row and makes setData refuse.
    model.setEditable(false);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(type(0, 1, "5"));
}

TEST_F(QueryTableModelTest, AnAppendedRowIsWrittenWhenLeftAndEditsGoByKey) {
    // Nothing is written yet: the table still counts 2 until the row is left.
    EXPECT_TRUE(type(2, 0, "7"));
    EXPECT_TRUE(type(2, 1, "12,5"));
    EXPECT_EQ(model.rowCount(), 3); // the appended row takes the blank row's place
    EXPECT_EQ(db.scalar("select count(*) from def_odpisr"), "2");
    {
        // Leaving the new row sends one insert naming only the typed columns, with 12,5 written as
        // 12.5.
        StatementLog log(connection);
        EXPECT_TRUE(model.goToRow(0));
        EXPECT_EQ(log.statements.first(),
                  "insert into def_odpisr (skupina,prvnirok) values (7,12.5)");
    }
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(db.scalar("select cast(prvnirok as char) from def_odpisr where skupina=7"),
              "12.5000");

    // An editor closed without a change on another row neither moves nor edits.
    query.moveTo(1);
    // Row 0 already holds 40, so this closes an editor without a change: the query stays on row 1.
    EXPECT_TRUE(type(0, 2, "40"));
    EXPECT_EQ(query.currentRow(), 1);
    EXPECT_FALSE(query.isEditing());

    // A real change moves to row 0 and stays pending; the database keeps 40 until the row is left.
    EXPECT_TRUE(type(0, 2, "41"));
    EXPECT_EQ(db.scalar("select cast(dalsi as char) from def_odpisr where skupina=1"), "40.0000");
    EXPECT_TRUE(model.goToRow(1));
    EXPECT_EQ(db.scalar("select cast(dalsi as char) from def_odpisr where skupina=1"), "41.0000");
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(QueryTableModelTest, AValueTheColumnCannotHoldIsReportedAndTheRowStaysForCorrection) {
    // The data set refuses text in a number column at once.
    EXPECT_FALSE(type(0, 0, "abc"));
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(shown(0, 0), "1");

    // The server refuses an integer out of range when the row is left.
    EXPECT_TRUE(type(0, 0, "99999999999"));
    EXPECT_TRUE(type(0, 1, "21"));
    // The failed write keeps the query editing on row 0 with both typed values, while the database
    // still holds 20.
    EXPECT_FALSE(model.goToRow(1));
    EXPECT_EQ(messages.errors.size(), 2);
    EXPECT_TRUE(query.isEditing());
    EXPECT_EQ(query.currentRow(), 0);
    EXPECT_EQ(shown(0, 1), "21");
    EXPECT_EQ(db.scalar("select cast(prvnirok as char) from def_odpisr where skupina=1"),
              "20.0000");

    // With the key corrected, the same pending row is written as skupina 8 with prvnirok 21.
    EXPECT_TRUE(type(0, 0, "8"));
    EXPECT_TRUE(model.goToRow(1));
    EXPECT_EQ(db.scalar("select cast(prvnirok as char) from def_odpisr where skupina=8"),
              "21.0000");
}

TEST_F(QueryTableModelTest, DeleteActsAtOnceWithoutAsking) {
    EXPECT_TRUE(model.deleteRowAt(0));
    EXPECT_EQ(db.column("select skupina from def_odpisr"), QStringList({"2"}));
    EXPECT_EQ(model.rowCount(), 2);

    // The blank row holds nothing to delete.
    EXPECT_TRUE(model.deleteRowAt(model.appendRow()));
    EXPECT_EQ(db.scalar("select count(*) from def_odpisr"), "1");

    // A row being appended is only dropped.
    EXPECT_TRUE(type(1, 0, "9"));
    EXPECT_TRUE(model.deleteRowAt(1));
    EXPECT_EQ(db.column("select skupina from def_odpisr"), QStringList({"2"}));
    EXPECT_EQ(model.rowCount(), 2);

    // On an empty table the data set refuses, and the user is told.
    EXPECT_TRUE(model.deleteRowAt(0));
    // With no rows left, deleting the blank row fails and one error is reported, with no question
    // shown.
    EXPECT_FALSE(model.deleteRowAt(model.appendRow()));
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.shown.empty());
}

// Locked rows show their reason and background and take no value; the others,
// the blank row included, stay editable.
TEST_F(QueryTableModelTest, LockedRowsAreShownAsSuchAndTakeNoValue) {
    // Locks each row whose skupina is 1, here row 0 only.
    model.setLockedRows(
        [](const Query& q, int row) {
            return q.valueAt(row, q.fieldIndex("skupina")).toInt() == 1;
        },
        QStringLiteral("Zamčeno"), QStringLiteral("#e4e4e4"));
    for (int column = 0; column < 3; ++column) {
        EXPECT_FALSE(model.flags(model.index(0, column)).testFlag(Qt::ItemIsEditable));
        EXPECT_TRUE(model.flags(model.index(1, column)).testFlag(Qt::ItemIsEditable));
        EXPECT_TRUE(model.flags(model.index(2, column)).testFlag(Qt::ItemIsEditable));
    }
    EXPECT_EQ(model.index(0, 2).data(Qt::ToolTipRole).toString(), "Zamčeno");
    EXPECT_EQ(model.index(0, 2).data(Qt::BackgroundRole).toString(), "#e4e4e4");
    for (int row : {1, 2}) {
        EXPECT_FALSE(model.index(row, 2).data(Qt::ToolTipRole).isValid());
        EXPECT_FALSE(model.index(row, 2).data(Qt::BackgroundRole).isValid());
    }

    StatementLog log(connection);
    // The locked cell refuses the value without starting an edit.
    EXPECT_FALSE(type(0, 1, "99"));
    EXPECT_FALSE(query.isEditing());
    EXPECT_EQ(shown(0, 1), "20");
    EXPECT_TRUE(type(1, 1, "30"));
    // Only row 1's update is sent.
    EXPECT_TRUE(model.goToRow(0));
    EXPECT_EQ(log.statements.size(), 1);
    EXPECT_EQ(db.column("select cast(prvnirok as char) from def_odpisr order by skupina"),
              QStringList({"20.0000", "30.0000"}));
}

} // namespace
