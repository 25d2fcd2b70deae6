/*
 * Posts the depreciation rows of an ended year that are not yet posted. readYear checks the year
 * the user typed: four digits, and a year that has already ended by the clock. post checks the
 * year again, lists the open rows through the injected report callback and asks for confirmation.
 * It then marks those same rows with the flag "A" and today's date at midnight.
 */
#include "depreciation/lateposting.h"

#include <QRegularExpression>

namespace kelvo {

LatePosting::LatePosting(Connection& connection, MessageService& messages, const Clock& clock,
                         PrintPostingList printPostingList)
    : connection_(connection), messages_(messages), clock_(clock),
      printPostingList_(std::move(printPostingList)) {}

// Example: when the clock gives a day in 2025, this returns 2024, and refusal rejects 2025 and
// every later year.
int LatePosting::defaultYear() const {
    return clock_.today().year() - 1;
}

QString LatePosting::refusal(int year) const {
    // The depreciation of a year is final only once the year has ended.
    if (year > defaultYear())
        return QStringLiteral("Rok %1 ještě neskončil. Doúčtovat lze jen odpisy uplynulého roku.")
            .arg(year);
    return {};
}

std::optional<int> LatePosting::readYear(const QString& typed) const {
    // Only digits reach the statements: the year is put into them as text.
    static const QRegularExpression fourDigits(QStringLiteral("^[1-9][0-9]{3}$"));
    // Blanks are trimmed first, so " 2023 " passes, while "0999", "23" or "20x3" fail and the
    // warning suggests defaultYear.
    const QString text = typed.trimmed();
    if (!fourDigits.match(text).hasMatch()) {
        messages_.show(Message{
            MessageIcon::Warning,
            {QStringLiteral("OK")},
            QStringLiteral("Zadejte rok čtyřmi číslicemi, například %1.").arg(defaultYear())});
        return std::nullopt;
    }
    const int year = text.toInt();
    if (const QString why = refusal(year); !why.isEmpty()) {
        messages_.show(Message{MessageIcon::Warning, {QStringLiteral("OK")}, why});
        return std::nullopt;
    }
    return year;
}

bool LatePosting::post(int year) {
    // Checked here as well, because post can be called with a year that never went through
    // readYear.
    if (const QString why = refusal(year); !why.isEmpty()) {
        messages_.show(Message{MessageIcon::Warning, {QStringLiteral("OK")}, why});
        return false;
    }
    // The same where clause selects the rows that are listed and the rows that are updated.
    const QString y = QString::number(year);
    // Any flag but "A" is not posted, as the card window reads it.
    const QString unposted =
        QStringLiteral(" where rok = \"") + y + QStringLiteral("\" and odepsano <> \"A\"");

    Query rows(connection_);
    rows.openText(QStringLiteral("select * from odpisy") + unposted +
                  QStringLiteral(" order by cislokarty"));
    // With no open rows, nothing is printed and nothing is asked.
    if (rows.isEmpty()) {
        messages_.show(infoMessage(QStringLiteral("Pro rok ") + y +
                                   QStringLiteral(" nezbývá žádný odpis k zaúčtování.")));
        return false;
    }
    // Taken before the report and close, so the final message can give the number of rows listed.
    const int count = rows.rowCount();
    if (printPostingList_)
        printPostingList_(rows);
    rows.close();

    const Message confirm{MessageIcon::Information,
                          {QStringLiteral("Ano"), QStringLiteral("Zpět")},
                          QStringLiteral("Pokračovat v odpisech pro rok ") + y +
                              QStringLiteral("?")};
    // Any result other than 1 leaves the rows unchanged, even though the list has already been
    // shown.
    if (messages_.show(confirm) != 1)
        return false;

    // Example: a clock day of 2025-03-14 gives "2025-03-14 00:00:00".
    const QString stamp =
        QDateTime(clock_.today(), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    rows.executeText(QStringLiteral("update odpisy set odepsano = \"A\", datum_odpisu = \"") +
                     stamp + QStringLiteral("\"\n") + unposted);
    messages_.show(infoMessage(QStringLiteral("Byly doúčtovány odpisy pro rok ") + y +
                               QStringLiteral(" (počet řádků: ") + QString::number(count) +
                               QStringLiteral(").")));
    return true;
}

} // namespace kelvo
