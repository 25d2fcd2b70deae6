// The program on a database server set up the way a user's own may be: the
// test command starts one with latin1 as its character set and an SQL mode
// with ANSI_QUOTES and NO_AUTO_VALUE_ON_ZERO and without strict mode. Its
// database is created without a character set and loaded from schema.sql and
// seed.sql by the mariadb client, as a user would load it.
#include "db/query.h"
#include "db/schemaupgrade.h"
#include "support/qtprinters.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

using namespace kelvo;
using kelvo::test::StatementLog;

namespace {

const QString kProgramMode =
    QStringLiteral("STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION");

class UserServerTest : public testing::Test {
  protected:
    void SetUp() override {
        port_ = qEnvironmentVariableIntValue("KELVO_TEST_USER_DB_PORT");
        ASSERT_NE(port_, 0)
            << "KELVO_TEST_USER_DB_PORT is not set: run the tests through ./kelvo test";
        database_ = QStringLiteral("t_user_%1").arg(::getpid());
        client({QStringLiteral("-e"),
                QStringLiteral("drop database if exists %1; create database %1").arg(database_)});
        ASSERT_EQ(client({QStringLiteral("-N"), QStringLiteral("-e"),
                          QStringLiteral("select @@sql_mode, default_character_set_name from "
                                         "information_schema.schemata where schema_name='%1'")
                              .arg(database_)}),
                  QStringLiteral("ANSI_QUOTES,NO_AUTO_VALUE_ON_ZERO\tlatin1"))
            << "the second server does not run with a user's settings";
        for (const char* file : {"schema.sql", "seed.sql"})
            client({database_},
                   test::sourceDir() + QStringLiteral("/src/db/") + QLatin1String(file));
    }

    void TearDown() override {
        if (!database_.isEmpty())
            client({QStringLiteral("-e"), QStringLiteral("drop database if exists ") + database_});
    }

    // What the mariadb client prints for `args` (with `input` as its standard
    // input), as root on the second server with the server's own defaults.
    QString client(QStringList args, const QString& input = QString()) {
        QProcess process;
        if (!input.isEmpty())
            process.setStandardInputFile(input);
        args = QStringList({QStringLiteral("--protocol=tcp"), QStringLiteral("-h"),
                            QStringLiteral("127.0.0.1"), QStringLiteral("-P"),
                            QString::number(port_), QStringLiteral("-u"), QStringLiteral("root")}) +
               args;
        process.start(QStandardPaths::findExecutable(QStringLiteral("mariadb")), args);
        const bool finished = process.waitForFinished(60000);
        EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0)
            << args.join(u' ').toStdString() << ": "
            << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    ConnectionParams params() const {
        ConnectionParams p = test::serverParams();
        p.port = port_;
        p.database = database_;
        return p;
    }

    int port_ = 0;
    QString database_;
};

// Czech text of exactly `length` characters.
QString czechText(int length) {
    QString text;
    while (text.size() < length - 1)
        text += QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy. ");
    return text.left(length - 1) + QStringLiteral("ř");
}

TEST_F(UserServerTest, CzechTextIsStoredAndShownAndTooLongTextIsRefused) {
    // Every table states its own character set; the database's latin1 is not used.
    EXPECT_EQ(client({QStringLiteral("-N"), QStringLiteral("-e"),
                      QStringLiteral("select count(*), group_concat(distinct table_collation) from "
                                     "information_schema.tables where table_schema='%1'")
                          .arg(database_)}),
              QStringLiteral("8\tutf8mb4_czech_ci"));

    Connection connection(params());
    StatementLog log(connection);
    // The start-up's upgrade writes its default in double quotes.
    addMissingDepreciationColumns(connection);

    Query card(connection);
    card.executeText(QStringLiteral("insert into karta values ()"));
    const QString id = QString::number(connection.lastInsertId());
    card.openText(QStringLiteral("select * from karta where id=") + id);

    const struct {
        const char* column;
        int length;
    } columns[] = {
        {"pora_cislo", 12}, {"nazev", 30}, {"dodavatel", 30}, {"misto", 20}, {"poznamka", 100}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.column);
        const QString column = QLatin1String(c.column);
        card.setString(column, czechText(c.length));
        card.post();

        // One character more is refused, not cut to fit.
        card.setString(column, czechText(c.length) + QStringLiteral("č"));
        try {
            card.post();
            ADD_FAILURE() << "a text one character too long was accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Text je delší, než pole v databázi dovoluje")))
                << e.message().toStdString();
        }
        card.cancel();

        // Shown as stored, through a connection of its own; on the server as
        // the Czech letters themselves.
        Connection reader(params());
        Query shown(reader);
        shown.openText(QStringLiteral("select * from karta where id=") + id);
        EXPECT_EQ(shown.asString(column), czechText(c.length));
        EXPECT_EQ(client({QStringLiteral("-N"), QStringLiteral("-e"),
                          QStringLiteral(
                              "select hex(convert(%1 using utf8mb4)) from %2.karta where id=%3")
                              .arg(column, database_, id)}),
                  QString::fromLatin1(czechText(c.length).toUtf8().toHex().toUpper()));
    }

    // Text in double quotes is a string; an id of 0 takes a fresh value.
    card.executeText(
        QStringLiteral("update karta set vyrazen=\"N\", misto=\"Sklad č. 1\" where id=") + id);
    card.executeText(QStringLiteral("drop table if exists _pkarta"));
    card.executeText(QStringLiteral("create table _pkarta select * from karta where id=") + id);
    card.executeText(QStringLiteral("update _pkarta set id=0"));
    card.executeText(QStringLiteral("insert into karta select * from _pkarta"));
    card.executeText(QStringLiteral("drop table if exists _pkarta"));
    card.openText(QStringLiteral("select id, misto from karta where vyrazen=\"N\" order by id"));
    ASSERT_EQ(card.rowCount(), 2);
    card.last();
    EXPECT_GT(card.asInteger(QStringLiteral("id")), id.toLongLong());
    EXPECT_EQ(card.asString(QStringLiteral("misto")), QStringLiteral("Sklad č. 1"));

    // The session's mode is set as part of connecting, not by a statement of the program.
    EXPECT_TRUE(log.statements.filter(QStringLiteral("sql_mode"), Qt::CaseInsensitive).isEmpty())
        << log.statements.join(u'\n').toStdString();
}

// The session's mode holds on every connection: after the server dropped the
// connection, the reconnected session has the program's mode again, not the
// server's.
TEST_F(UserServerTest, SessionModeHoldsAfterTheConnectionIsLost) {
    Connection connection(params());
    StatementLog log(connection);
    const auto sessionMode = [&connection] {
        return connection.select(QStringLiteral("select @@session.sql_mode"))
            .cells.at(0)
            .toString();
    };
    EXPECT_EQ(sessionMode(), kProgramMode);

    const unsigned long first = connection.serverThreadId();
    client({QStringLiteral("-e"), QStringLiteral("kill connection %1").arg(first)});
    EXPECT_THROW(sessionMode(), DbError); // the loss shows at the next statement
    EXPECT_EQ(sessionMode(), kProgramMode);
    EXPECT_NE(connection.serverThreadId(), first);

    EXPECT_EQ(log.statements, QStringList(3, QStringLiteral("select @@session.sql_mode")));
}

} // namespace
