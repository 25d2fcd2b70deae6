/*
 * Builds the databases that tests run against on the server the test command names, and reads
 * query results back as text. A `TestDatabase` either makes a database for one test alone, or,
 * when upgraded, makes one per test program and remembers it in a function-local static
 * `SharedDatabase`. Later upgraded instances reuse that database and only empty and reseed it.
 * Schema and seed come from the `.sql` files under `sourceDir()`, run through `runSqlFile` on the
 * admin connection. `StatementLog` hooks a connection's statement observer for as long as the log
 * lives.
 */
#include "support/testdatabase.h"

#include "db/sqlscript.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <cstdlib>

namespace kelvo::test {

QString sourceDir()
{
    // A non-empty environment value wins over the path compiled in, so tests can run against a
    // moved source tree.
    const QByteArray fromEnv = qgetenv("KELVO_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KELVO_SOURCE_DIR) : QString::fromLocal8Bit(fromEnv);
}

SettingsFile settingsForProgram(const QString& directory, const ConnectionParams& server, int port)
{
    SettingsFile settings = SettingsFile::forExecutable(directory + QStringLiteral("/kelvo"));
    settings.writeString(QStringLiteral("LogOn"), QStringLiteral("IP"), server.host);
    // A negative `port` (the default) keeps the server's own port.
    settings.writeString(QStringLiteral("LogOn"), QStringLiteral("Port"),
                         QString::number(port < 0 ? server.port : port));
    settings.writeString(QStringLiteral("LogOn"), QStringLiteral("User"), server.user);
    settings.writeString(QStringLiteral("LogOn"), QStringLiteral("Password"), server.password);
    return settings;
}

ConnectionParams serverParams()
{
    ConnectionParams params;
    params.host = qEnvironmentVariable("KELVO_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
    // `qEnvironmentVariableIntValue` gives 0 when the variable is unset or not a number, so both
    // cases fall back to 3306.
    params.port = qEnvironmentVariableIntValue("KELVO_TEST_DB_PORT");
    if (params.port == 0)
        params.port = 3306;
    params.user = QStringLiteral("root");
    params.password.clear();
    return params;
}

namespace {

// Each result row is a table name and its checksum; `checksums()` keeps only the second column.
const QString kSeedChecksum = QStringLiteral(
    "checksum table def_skupiny, def_odpisr, def_odpisz, def_odpis10, def_odpis15, def_odpis20");

QString databaseName(const QString& name)
{
    QString safe = name.toLower();
    // Lowercases the name, turns every character outside [a-z0-9_] into "_", keeps 40 of them and
    // adds the process id, e.g. "Card Plan" in process 812 gives "t_card_plan_812".
    safe.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("t_%1_%2").arg(safe.left(40)).arg(QCoreApplication::applicationPid());
}

// Creating tables takes the server most of a second, so a test program keeps
// one upgraded database for all its tests and only empties and seeds it again
// for each; it is dropped when the program ends.
struct SharedDatabase {
    ConnectionParams params;
    QStringList seedChecksums;  // of the seeded tables as the seed file leaves them
    ~SharedDatabase()
    {
        try {
            // `DbError` is swallowed so that a server already gone cannot throw out of a
            // destructor at program exit.
            Connection(params).execute(QStringLiteral("drop database if exists ") + params.database);
        } catch (const DbError&) {
        }
    }
};

std::unique_ptr<SharedDatabase>& sharedDatabase()
{
    static std::unique_ptr<SharedDatabase> shared;
    return shared;
}

} // namespace

TestDatabase::TestDatabase(const QString& name, bool upgraded) : ownsDatabase_(!upgraded)
{
    params_ = serverParams();
    auto& shared = sharedDatabase();
    // Reuse path: tables the program makes on first use are dropped and the card tables truncated,
    // so ids start at 1 again.
    if (upgraded && shared) {
        params_ = shared->params;
        admin_ = std::make_unique<Connection>(params_);
        admin_->execute(QStringLiteral("drop table if exists _pkarta"));
        admin_->execute(QStringLiteral("drop table if exists firma"));
        admin_->execute(QStringLiteral("truncate table karta"));
        admin_->execute(QStringLiteral("truncate table odpisy"));
        // The seeded tables are built again only when a test changed them.
        if (checksums() != shared->seedChecksums) {
            for (const char* table : {"def_skupiny", "def_odpisr", "def_odpisz", "def_odpis10", "def_odpis15",
                                      "def_odpis20"})
                admin_->execute(QStringLiteral("truncate table ") + QLatin1String(table));
            runSqlFile(sourceDir() + QStringLiteral("/src/db/seed.sql"));
        }
        return;
    }

    // Every upgraded instance names its database "shared", whatever the test is called, so one
    // program uses one database.
    params_.database = databaseName(upgraded ? QStringLiteral("shared") : name);
    // The database does not exist yet, so the setup connection names none.
    ConnectionParams server = params_;
    server.database.clear();
    Connection setup(server);
    setup.execute(QStringLiteral("drop database if exists ") + params_.database);
    setup.execute(QStringLiteral("create database ") + params_.database +
                  QStringLiteral(" character set utf8mb4 collate utf8mb4_czech_ci"));

    admin_ = std::make_unique<Connection>(params_);
    runSqlFile(sourceDir() + QStringLiteral("/src/db/schema.sql"));
    runSqlFile(sourceDir() + QStringLiteral("/src/db/seed.sql"));
    if (upgraded) {
        for (const char* column : {"ZH_D", "KORUN_OP", "KORUN_OR", "OPRAVKA_UP", "ZH_P"}) {
            admin_->execute(QStringLiteral("alter table odpisy add column %1 decimal(12,2) not null default \"0.00\"")
                                .arg(QLatin1String(column)));
        }
        // The shared record is filled only after the five columns are added, so its checksums
        // describe the finished database.
        shared = std::make_unique<SharedDatabase>();
        shared->params = params_;
        shared->seedChecksums = checksums();
    }
}

TestDatabase::~TestDatabase()
{
    // Upgraded databases are not owned here; `SharedDatabase` drops them when the program ends.
    if (!ownsDatabase_)
        return;
    try {
        admin_->execute(QStringLiteral("drop database if exists ") + params_.database);
    } catch (const DbError&) {
        // The server may already be gone at the end of a fault test.
    }
}

void TestDatabase::runSqlFile(const QString& path)
{
    runSqlScript(*admin_, path);
}

QStringList TestDatabase::checksums()
{
    const ResultSet result = admin_->select(kSeedChecksum);
    QStringList values;
    for (int row = 0; row < result.rowCount(); ++row)
        values << result.cells[size_t(row) * result.fields.size() + 1].toString();
    return values;
}

QStringList TestDatabase::column(const QString& sql)
{
    const ResultSet result = admin_->select(sql);
    QStringList values;
    for (int row = 0; row < result.rowCount(); ++row)
        values << result.cells[size_t(row) * result.fields.size()].toString();
    return values;
}

QString TestDatabase::scalar(const QString& sql)
{
    const QStringList values = column(sql);
    // An empty result gives an empty string.
    return values.isEmpty() ? QString() : values.first();
}

bool TestDatabase::hasTable(const QString& name)
{
    // The count comes back as text, so a missing table reads as "0".
    return scalar(QStringLiteral("select count(*) from information_schema.tables where "
                                 "table_schema = database() and table_name = '%1'")
                      .arg(name)) != QLatin1String("0");
}

QStringList planRowsAsText(Connection& connection, const QString& select)
{
    const ResultSet result = connection.select(select);
    QStringList rows;
    const size_t width = result.fields.size();
    for (int r = 0; r < result.rowCount(); ++r) {
        QStringList cells;
        for (size_t f = 0; f < width; ++f) {
            const QVariant& v = result.cells[size_t(r) * width + f];
            // Cells past the first two are printed with 15 significant digits, which drops
            // trailing zeros: 1250.50 becomes "1250.5".
            cells << (f < 2 ? v.toString() : QString::number(v.toDouble(), 'g', 15));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

StatementLog::StatementLog(Connection& c) : connection(c)
{
    // The observer captures `this`; the destructor clears it so the connection never calls into a
    // destroyed log.
    connection.setStatementObserver([this](const QString& sql) { statements << sql; });
}

StatementLog::~StatementLog()
{
    connection.setStatementObserver({});
}

} // namespace kelvo::test
