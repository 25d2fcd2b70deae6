// kelvo-plan: prints the tax and accounting plan that the program would
// generate for a price, group, method and date of putting into use, with
// technical improvements, interrupted years and a disposal. The groups and
// rate tables come from the database named by kelvo.ini beside the program (or
// --host, --port, --database); nothing is written.
#include "db/query.h"
#include "db/schemaupgrade.h"
#include "db/settingsfile.h"
#include "depreciation/lifeplan.h"
#include "depreciation/plan.h"

#include <cstdio>
#include <optional>
#include <QCoreApplication>
#include <QDir>

using namespace kelvo;

namespace {

const char* const kUsage =
    "použití: kelvo-plan --price CENA --group SKUPINA --method ZPŮSOB --in-use D.M.RRRR\n"
    "                  [--mode 0|1] [--improvement D.M.RRRR:ČÁSTKA]... [--interrupt RRRR]...\n"
    "                  [--disposal D.M.RRRR] [--host HOST] [--port PORT] [--database NÁZEV]\n";

// Bad input: the reason and the usage on standard error, exit status 2.
int refuse(const QString& why) {
    // Prints the reason, then the usage text; status 2 marks bad input, while database errors
    // return 1.
    std::fprintf(stderr, "kelvo-plan: %s\n%s", qPrintable(why), kUsage);
    return 2;
}

QString quoted(const QString& text) {
    // Wraps the text in Czech low and high quotation marks for the messages.
    return QStringLiteral("„") + text + QStringLiteral("“");
}

// A number as typed: a decimal point or a decimal comma.
std::optional<double> amountOf(QString text) {
    bool ok = false;
    const double value = text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Amounts and percentages: a decimal point and two decimals.
QString fixed(double value) {
    // A zero, including a negative zero, is replaced by a literal 0.0 so it prints as 0.00 and not
    // -0.00.
    return QString::number(value == 0 ? 0.0 : value, 'f', 2);
}

struct Options {
    std::optional<double> price;
    QString group;
    // -1 marks a method not given; unknown names are refused when parsed, so after the loop a
    // negative value can only mean a missing option.
    int method = -1;
    QDate inUse;
    int mode = 0;
    LifeEvents events;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The connection comes from the kelvo settings file beside the executable; --host, --port and
    // --database below override single fields.
    ConnectionParams params = connectionParamsFrom(SettingsFile::forExecutable(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelvo"))));
    const DateFormat dates(QStringLiteral("d.M.yyyy"));
    Options options;
    const QStringList args = app.arguments();
    // Every option takes exactly one value, so the loop consumes pairs; an option given as the
    // last argument is refused before any value is read.
    for (int i = 1; i < args.size(); ++i) {
        const QString& option = args[i];
        if (i + 1 >= args.size())
            return refuse(QStringLiteral("Volbě %1 chybí hodnota.").arg(option));
        const QString value = args[++i];
        // Parses the current value anew on each call; --in-use and --disposal test it before
        // dereferencing it.
        const auto date = [&]() -> std::optional<QDate> {
            const QDate d = dates.parse(value);
            return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        };
        const QString badDate =
            QStringLiteral("Neplatné datum %1, zadejte je jako D.M.RRRR.").arg(quoted(value));
        if (option == QLatin1String("--price")) {
            options.price = amountOf(value);
            // Only a zero or unparsable price is refused; a negative one passes.
            if (!options.price || *options.price == 0)
                return refuse(
                    QStringLiteral("Cena musí být nenulové číslo, ne %1.").arg(quoted(value)));
        } else if (option == QLatin1String("--group")) {
            options.group = value;
        } else if (option == QLatin1String("--method")) {
            options.method = depreciationMethodIndex(value);
            if (options.method < 0)
                return refuse(QStringLiteral("Neznámý způsob odpisu %1, možnosti: %2.")
                                  .arg(quoted(value), depreciationMethodNames().join(", ")));
        } else if (option == QLatin1String("--in-use")) {
            if (!date())
                return refuse(badDate);
            options.inUse = *date();
        } else if (option == QLatin1String("--mode")) {
            // Only the exact texts 0 and 1 pass, so "01" or " 1" are refused.
            if (value != QLatin1String("0") && value != QLatin1String("1"))
                return refuse(
                    QStringLiteral("Režim účetního odpisu je 0 nebo 1, ne %1.").arg(quoted(value)));
            options.mode = value.toInt();
        } else if (option == QLatin1String("--improvement")) {
            // Example: "1.7.2021:15000,50" gives the date 1.7.2021 and the amount 15000.5; a
            // second colon fails the count check even when both parts parse.
            const QDate d = dates.parse(value.section(QLatin1Char(':'), 0, 0));
            const std::optional<double> amount = amountOf(value.section(QLatin1Char(':'), 1));
            if (!d.isValid() || !amount || value.count(QLatin1Char(':')) != 1)
                return refuse(
                    QStringLiteral("Technické zhodnocení se zadává jako D.M.RRRR:ČÁSTKA, ne %1.")
                        .arg(quoted(value)));
            options.events.improvements.push_back({d, *amount});
        } else if (option == QLatin1String("--interrupt")) {
            bool ok = false;
            const int year = value.toInt(&ok);
            // The year must be four characters that toInt accepts, e.g. 2020; it is not compared
            // with the in-use or disposal dates here.
            if (!ok || value.size() != 4)
                return refuse(QStringLiteral("Rok přerušení se zadává čtyřmi číslicemi, ne %1.")
                                  .arg(quoted(value)));
            options.events.interruptions.push_back(year);
        } else if (option == QLatin1String("--disposal")) {
            if (!date())
                return refuse(badDate);
            options.events.disposal = *date();
        } else if (option == QLatin1String("--host")) {
            params.host = value;
        } else if (option == QLatin1String("--port")) {
            bool ok = false;
            params.port = value.toInt(&ok);
            // A port that does not parse, zero or a negative port is refused; the program then
            // exits, so the overwritten params.port is never used.
            if (!ok || params.port <= 0)
                return refuse(QStringLiteral("Neplatný port %1.").arg(quoted(value)));
        } else if (option == QLatin1String("--database")) {
            params.database = value;
        } else {
            return refuse(QStringLiteral("Neznámá volba %1.").arg(quoted(option)));
        }
    }
    // The required options are checked in this order after all parsing, so when several are
    // missing the message names the first of them.
    for (const auto& [missing, name] :
         {std::pair{!options.price, "--price"}, std::pair{options.group.isEmpty(), "--group"},
          std::pair{options.method < 0, "--method"},
          std::pair{!options.inUse.isValid(), "--in-use"}})
        if (missing)
            return refuse(QStringLiteral("Chybí volba %1.").arg(QLatin1String(name)));

    PlanInput input;
    input.price = *options.price;
    // options.method is non-negative here, because the check above refused a missing method.
    input.method = DepreciationMethod(options.method);
    input.inUse = options.inUse;
    input.accountingMode = options.mode;
    LifePlan plan;
    // All database work sits in one try: a DbError from connecting, the group query or the rate
    // lookup ends with status 1 and its message on standard error.
    try {
        Connection connection(params);
        Query groups(connection);
        groups.openText(QStringLiteral("select * from def_skupiny"));
        // The group is found by its sk_odpisu text; groupNumber and years are read from that same
        // current row.
        if (!groups.locate(QStringLiteral("sk_odpisu"), options.group))
            return refuse(
                QStringLiteral("Neznámá odpisová skupina %1.").arg(quoted(options.group)));
        input.groupNumber = int(groups.asInteger(QStringLiteral("skupina")));
        input.years = int(groups.asInteger(QStringLiteral("rokyodpisu")));
        Query work(connection);
        // The rate row is chosen by method and by the group's skupina column read as text, through
        // a second Query on the same connection.
        input.rate = readRateRow(work, input.method, groups.asString(QStringLiteral("skupina")));
        plan = lifePlan(input, options.events);
    } catch (const DbError& e) {
        std::fprintf(stderr, "kelvo-plan: %s\n", qPrintable(e.message()));
        return 1;
    }
    // A plan that lifePlan refused counts as bad input: its refusal text and status 2.
    if (!plan.ok())
        return refuse(plan.refusal);

    // Semicolon-separated output, one line per plan row, in the column order of this header.
    std::printf("rok;koef_o;procento_o;korun_do;opravka_d;zh_d;korun_o;opravka_u;zh\n");
    for (const PlanRow& row : plan.rows) {
        // The coefficient goes through coefficientText; every other figure goes through fixed(),
        // with two decimals.
        const QStringList fields{
            QString::number(row.rok), coefficientText(row.koef_o), fixed(row.procento_o),
            fixed(row.korun_do),      fixed(row.opravka_d),        fixed(row.zh_d),
            fixed(row.korun_o),       fixed(row.opravka_u),        fixed(row.zh)};
        std::printf("%s\n", qPrintable(fields.join(QLatin1Char(';'))));
    }
    return 0;
}
