/*
 * Cleans up, checks and stores the firm's name, numbers, address and logo file in the table firma
 * as the single row with id 1, and turns them into report variables. The length limits serve both
 * the checks and the column sizes of the table that save() creates. read() treats a missing table
 * as empty data and passes other database errors on.
 */
#include "reports/firmdata.h"

#include "db/dberror.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kelvo {
namespace {

// The server's number for "table doesn't exist".
constexpr unsigned int kNoSuchTable = 1146;

// Shared by firmDataProblem() and the varchar sizes in save(), so a value that passes the check
// fits its column.
constexpr int kNameLength = 100;
constexpr int kAddressLength = 255;
constexpr int kLogoLength = 255;

// Removes every whitespace character, inner ones too: "123 45 678" becomes "12345678".
QString withoutBlanks(const QString& text) {
    QString result;
    for (const QChar c : text)
        if (!c.isSpace())
            result += c;
    return result;
}

// Exactly eight ASCII digits, nothing before or after.
bool isEightDigits(const QString& text) {
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    return eightDigits.match(text).hasMatch();
}

// Each single quote is doubled and the whole text put in single quotes: O'N becomes 'O''N'.
QString quotedExpression(QString text) {
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

FirmData normalizedFirmData(FirmData data) {
    data.name = data.name.trimmed();
    data.ico = withoutBlanks(data.ico);
    data.dic = withoutBlanks(data.dic);
    // Only the prefix's case changes: "cz12345678" becomes "CZ12345678".
    if (data.dic.startsWith(QLatin1String("cz"), Qt::CaseInsensitive))
        data.dic.replace(0, 2, QStringLiteral("CZ"));
    // Line ends are reduced to '\n' before trimming, so firmVariables() can split lines on '\n'
    // alone.
    data.address.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    data.address = data.address.trimmed();
    data.logo = data.logo.trimmed();
    return data;
}

// The first seven digits are weighted 8 down to 2. For 2559681 the sum is 176, remainder 0, so 11
// becomes 1 and the check digit must be 1.
bool icoCheckDigitHolds(const QString& ico) {
    if (!isEightDigits(ico))
        return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += ico[i].digitValue() * (8 - i);
    // 11 less the remainder, where 10 writes as 0 and 11 as 1.
    return ico[7].digitValue() == (11 - sum % 11) % 10;
}

// Checks run in order and the first problem found is returned; the data is not normalized here, so
// blanks in the numbers fail the checks. Lengths are counted in QString units.
QString firmDataProblem(const FirmData& data) {
    if (data.name.size() > kNameLength)
        return QStringLiteral("Název firmy může mít nejvýše %1 znaků.").arg(kNameLength);
    if (!data.ico.isEmpty()) {
        if (!isEightDigits(data.ico))
            return QStringLiteral("IČO musí mít 8 číslic.");
        if (!icoCheckDigitHolds(data.ico))
            return QStringLiteral("IČO %1 nemá správnou kontrolní číslici.").arg(data.ico);
    }
    if (!data.dic.isEmpty()) {
        static const QRegularExpression taxNumber(QStringLiteral("^CZ[0-9]{8,10}$"));
        if (!taxNumber.match(data.dic).hasMatch())
            return QStringLiteral("DIČ musí začínat „CZ“, za nímž následuje 8 až 10 číslic.");
    }
    if (data.address.size() > kAddressLength)
        return QStringLiteral("Adresa může mít nejvýše %1 znaků.").arg(kAddressLength);
    if (data.logo.size() > kLogoLength)
        return QStringLiteral("Název souboru s logem může mít nejvýše %1 znaků.").arg(kLogoLength);
    // The logo must name an existing regular file when checked; a relative name is resolved
    // against the current directory.
    if (!data.logo.isEmpty() && !QFileInfo(data.logo).isFile())
        return QStringLiteral("Soubor s logem „%1“ neexistuje.").arg(data.logo);
    return {};
}

QList<QPair<QString, QString>> firmVariables(const FirmData& data) {
    QStringList lines;
    // Blank lines are dropped: "A\n\n B " gives "A, B".
    for (const QString& line : data.address.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return {
        {QStringLiteral("firma_nazev"), quotedExpression(data.name)},
        {QStringLiteral("firma_ico"), quotedExpression(data.ico)},
        {QStringLiteral("firma_dic"), quotedExpression(data.dic)},
        {QStringLiteral("firma_adresa"), quotedExpression(lines.join(QStringLiteral(", ")))},
        {QStringLiteral("firma_logo"), quotedExpression(data.logo)},
    };
}

FirmData FirmStore::read() {
    ResultSet result;
    try {
        result = connection_.select(
            QStringLiteral("select nazev, ico, dic, adresa, logo from firma where id = 1"));
    } catch (const DbError& error) {
        // Nobody has saved the firm data yet: a print must not create the table.
        if (error.code() == kNoSuchTable)
            return {};
        throw;
    }
    if (result.rowCount() == 0)
        return {};
    // Cells are row after row, so columns 0 to 4 are the first row's values in the select's order.
    auto text = [&](int column) { return result.cells[size_t(column)].toString(); };
    return FirmData{text(0), text(1), text(2), text(3), text(4)};
}

void FirmStore::save(const FirmData& data) {
    // Normalized again here, whatever the caller passed.
    const FirmData kept = normalizedFirmData(data);
    connection_.execute(
        QStringLiteral("create table if not exists firma (\n"
                       "id int not null,\n"
                       "nazev varchar(%1) not null default '',\n"
                       "ico varchar(8) not null default '',\n"
                       "dic varchar(12) not null default '',\n"
                       "adresa varchar(%2) not null default '',\n"
                       "logo varchar(%3) not null default '',\n"
                       "primary key (id)\n"
                       ") engine=InnoDB default charset=utf8mb4 collate=utf8mb4_czech_ci")
            .arg(kNameLength)
            .arg(kAddressLength)
            .arg(kLogoLength));
    // Replacing by id 1 keeps the table to that one row.
    connection_.execute(QStringLiteral("replace into firma (id, nazev, ico, dic, adresa, logo) "
                                       "values (1, %1, %2, %3, %4, %5)")
                            .arg(connection_.quote(kept.name), connection_.quote(kept.ico),
                                 connection_.quote(kept.dic), connection_.quote(kept.address),
                                 connection_.quote(kept.logo)));
}

} // namespace kelvo
