#include "card/shift.h"

#include "depreciation/rounding.h"

namespace kelvo {
namespace {

// Saved yearly copies are filled by the plan generation only. Rows it never
// wrote carry the defaults 0 the columns were created with: rows of a database
// older than those columns, a row added by "Přidat záznam" or typed into the
// grid. A generated row always has one of the three not 0, since its price is
// not 0: its accumulated depreciation and its residual value add up to it.
const QString kCopiesFilled =
    QStringLiteral(" and (korun_or <> 0 or opravka_up <> 0 or zh_p <> 0)");

struct SavedCopies {
    double depreciation;
    double accumulated;
    double residual;
    bool operator==(const SavedCopies&) const = default;
};

SavedCopies savedCopiesOf(const Query& rows) {
    return {rows.asFloat(QStringLiteral("korun_or")), rows.asFloat(QStringLiteral("opravka_up")),
            rows.asFloat(QStringLiteral("zh_p"))};
}

// Whether `rows` (the card's rows in year order) end in the extra row that
// AccountingMode 1 appends to a plan: a copy of the last yearly row one year on,
// with its saved copies, that carries no tax depreciation, no accumulated tax
// depreciation and no tax residual value. The last row of a yearly plan always
// carries the accumulated tax depreciation, which is the whole price. Leaves
// the last row current.
bool endsInExtraRow(Query& rows) {
    if (rows.rowCount() < 2)
        return false;
    rows.moveTo(rows.rowCount() - 2);
    const qint64 yearBefore = rows.asInteger(QStringLiteral("rok"));
    const SavedCopies copiesBefore = savedCopiesOf(rows);
    rows.last();
    const SavedCopies copies = savedCopiesOf(rows);
    const bool filled = copies != SavedCopies{0, 0, 0};
    return filled && copies == copiesBefore &&
           rows.asInteger(QStringLiteral("rok")) == yearBefore + 1 &&
           !rows.isNull(QStringLiteral("opravka_d")) &&
           rows.asFloat(QStringLiteral("opravka_d")) == 0 &&
           rows.asFloat(QStringLiteral("korun_do")) == 0 &&
           rows.asFloat(QStringLiteral("zh_d")) == 0;
}

} // namespace

DepreciationShift::DepreciationShift(CardDataSets sets, MessageService& messages)
    : sets_(sets), messages_(messages) {}

bool DepreciationShift::Posunodpisu(int accountingMode) {
    if (accountingMode != 0 && accountingMode != 1)
        return false;
    Query& work = sets_.work;
    const QString id = QString::number(sets_.rows.asInteger(QStringLiteral("id_karta")));
    const QString rowsInYearOrder = QStringLiteral("select * from odpisy where id_karta = ") + id +
                                    QStringLiteral(" order by rok");

    work.openText(rowsInYearOrder);
    if (work.asFloat(QStringLiteral("korun_o")) == 0) {
        work.close();
        work.clearText();
        messages_.show(Message{MessageIcon::Stop,
                               {QStringLiteral("OK")},
                               QStringLiteral("Posun vět odpisů již byl proveden!")});
        return false;
    }

    // Decided before anything is written: the shift's own new row looks just
    // like an extra row.
    const bool extraRow = accountingMode == 1 && endsInExtraRow(work);
    if (accountingMode == 1) {
        // Back to the yearly plan, the extra row included, before shifting it.
        // Rows without saved copies shift as they stand.
        work.close();
        work.executeText(QStringLiteral("update odpisy set korun_o = korun_or where id_karta = ") +
                         id + kCopiesFilled);
        work.executeText(
            QStringLiteral("update odpisy set opravka_u = opravka_up where id_karta = ") + id +
            kCopiesFilled);
        work.executeText(QStringLiteral("update odpisy set zh = zh_p where id_karta = ") + id +
                         kCopiesFilled);
        work.openText(rowsInYearOrder);
    }

    double depreciation = 0;
    double accumulated = 0;
    double residual = sets_.card.asFloat(QStringLiteral("cena"));
    for (work.first(); !work.eof(); work.next()) {
        const double ownDepreciation = work.asFloat(QStringLiteral("korun_o"));
        const double ownAccumulated = work.asFloat(QStringLiteral("opravka_u"));
        const double ownResidual = work.asFloat(QStringLiteral("zh"));
        work.setFloat(QStringLiteral("korun_o"), depreciation);
        work.setFloat(QStringLiteral("opravka_u"), accumulated);
        work.setFloat(QStringLiteral("zh"), residual);
        work.post();
        depreciation = ownDepreciation;
        accumulated = ownAccumulated;
        residual = ownResidual;
    }
    work.close();

    // The last year's values go into a copy of the last row one year on.
    Query temp(work.connection());
    const QString dropTemp = QStringLiteral("drop temporary table if exists _pr");
    try {
        temp.executeText(
            QStringLiteral("create temporary table _pr select * from odpisy where id_karta = ") +
            id + QStringLiteral(" order by rok desc limit 0,1"));
        temp.openText(QStringLiteral("select * from _pr"));
        const qint64 lastYear = temp.asInteger(QStringLiteral("rok"));
        temp.close();
        temp.executeText(QStringLiteral("update _pr set id = 0, rok = ") +
                         QString::number(lastYear + 1) + QStringLiteral(", korun_o=") +
                         SqlNumber(depreciation) + QStringLiteral(", korun_do = 0") +
                         QStringLiteral(", opravka_u=") + SqlNumber(accumulated) +
                         QStringLiteral(", opravka_d = 0") + QStringLiteral(", zh = 0"));
        temp.executeText(QStringLiteral("insert into odpisy select * from _pr"));
        temp.executeText(dropTemp);
    } catch (...) {
        // A table left behind would make every later shift on this connection
        // fail at its create. A lost connection took the table with it; a
        // cleanup that fails must not replace the error the user needs to see.
        if (temp.connection().isOpen()) {
            try {
                temp.executeText(dropTemp);
            } catch (const std::exception&) {
            }
        }
        throw;
    }

    if (extraRow) {
        // The extra row of this mode already holds the last year: the plan
        // keeps its number of rows.
        work.openText(QStringLiteral("select max(id) as id from odpisy where id_karta = ") + id);
        const QString appended = work.asString(QStringLiteral("id"));
        work.close();
        work.executeText(QStringLiteral("delete from odpisy where id = ") + appended);
    }
    sets_.rows.refresh();
    return true;
}

} // namespace kelvo
