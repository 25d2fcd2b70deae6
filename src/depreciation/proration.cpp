#include "depreciation/proration.h"

#include "depreciation/rounding.h"
#include "depreciation/statements.h"

namespace kelvo {

void ProrateAccountingPlan(Query& work, const QString& cardId,
                           const std::vector<PlanRow>& prorated) {
    const QString rowsInYearOrder =
        statementOf({QStringLiteral("select * from odpisy where id_karta=") + cardId +
                     QStringLiteral(" order by rok")});
    work.openText(rowsInYearOrder);
    // Without a first row there is nothing to prorate, and editing one would
    // create a row that belongs to no card.
    if (work.isEmpty() || prorated.empty()) {
        work.close();
        return;
    }
    const auto writeEach = [&work, &prorated](const QString& column, auto valueOf) {
        size_t i = 0;
        for (work.first(); !work.eof() && i < prorated.size(); work.next(), ++i) {
            work.setFloat(column, valueOf(i));
            work.post();
        }
    };

    // The yearly rows take their prorated amounts; the extra row is a copy of
    // the last one with the rest of the first year.
    writeEach(QStringLiteral("korun_op"), [&](size_t i) { return prorated[i].korun_op; });
    work.executeText(statementOf({QStringLiteral("drop temporary table if exists _vlozit")}));
    work.executeText(statementOf({QStringLiteral("create temporary table _vlozit select * from odpisy where id_karta=") +
                                  cardId + QStringLiteral(" order by rok desc limit 0, 1")}));
    work.executeText(statementOf({
        QStringLiteral("update _vlozit set id = 0"),
        QStringLiteral(", korun_op = ") + SqlNumber(prorated.back().korun_op),
        QStringLiteral(", rok = rok + 1, zh = 0, korun_do = 0,opravka_d = 0, zh_d = 0"),
    }));
    work.executeText(statementOf({QStringLiteral("insert into odpisy select * from _vlozit")}));
    work.executeText(statementOf({QStringLiteral("update odpisy set korun_o = korun_op"),
                                  QStringLiteral("where id_karta = ") + cardId}));

    // Running sums in hundredths. The extra row carries no tax: it first takes
    // the sum carried from the year before, then 0.
    work.openText(rowsInYearOrder);
    const size_t last = prorated.size() - 1;
    writeEach(QStringLiteral("opravka_u"), [&](size_t i) { return prorated[i].opravka_u; });
    writeEach(QStringLiteral("opravka_d"), [&](size_t i) {
        return i == last && last > 0 && prorated[last].korun_do == 0 ? prorated[last - 1].opravka_d
                                                                     : prorated[i].opravka_d;
    });
    work.last();
    if (work.asFloat(QStringLiteral("korun_do")) == 0) {
        work.setFloat(QStringLiteral("opravka_d"), prorated.back().opravka_d);
        work.post();
    }
    writeEach(QStringLiteral("zh"), [&](size_t i) { return prorated[i].zh; });
    work.close();
}

} // namespace kelvo
