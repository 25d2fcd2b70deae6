#include "reports/printcommands.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kelvo {

QString unreadableTemplateText(const QString& templateFile) {
    const QFileInfo file(templateFile);
    const QString name = file.fileName();
    const QString directory = QDir::toNativeSeparators(file.absolutePath());
    if (file.exists())
        return QStringLiteral("Šablonu „%1“ ve složce „%2“ nelze přečíst.").arg(name, directory);
    return QStringLiteral("Šablona „%1“ nebyla nalezena ve složce „%2“.").arg(name, directory);
}

void RunReport(ReportFrontEnd& engine, MessageService& messages, const QStringList& arguments,
               const QString& templateFile, ReportDataSource& rows,
               const ReportVariables& variables) {
    engine.bind(rows);
    const bool loaded = engine.load(templateFile);
    for (const auto& [name, expression] : variables)
        engine.setVariable(name, expression);
    const QString notice = loaded ? QString() : unreadableTemplateText(templateFile);
    // The switch is exactly "/ES" in the first place after the program name.
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("/ES")) {
        engine.design(notice);
        return;
    }
    // A blank preview would look like a report without rows.
    if (!loaded) {
        messages.show(Message{MessageIcon::Warning, {QStringLiteral("OK")}, notice});
        return;
    }
    if (engine.prepare())
        engine.showPrepared();
}

PrintCommands::PrintCommands(Query& list, Query& reportQuery, ReportFrontEnd& engine,
                             QStringList arguments, MessageService& messages)
    : list_(list), reportQuery_(reportQuery), engine_(engine), arguments_(std::move(arguments)),
      messages_(messages), firm_(list.connection()) {}

void PrintCommands::run(const QString& templateFile, ReportDataSource& rows,
                        ReportVariables variables) {
    variables += firmVariables(firm_.read());
    RunReport(engine_, messages_, arguments_, templateFile, rows, variables);
}

void PrintCommands::run(const QString& templateFile, Query& dataSet, ReportVariables variables) {
    binding_.setQuery(dataSet);
    run(templateFile, binding_, std::move(variables));
}

QString PrintCommands::cardRowsStatement(qint64 cardId) {
    // The card statement's rows once more, with the columns it leaves out; the
    // columns both have match each row to its own.
    return QStringLiteral(
               "select odpisy.rok,odpisy.datum_odpisu,odpisy.koef_o,odpisy.procento_o,odpisy.zh,"
               "odpisy.korun_o,odpisy.korun_do,\n"
               " odpisy.odepsano,"
               " if(odpisy.odepsano = 'A', 'Zaúčtované odpisy', 'Plánované odpisy') as stav,\n"
               " odpisy.opravka_u,odpisy.opravka_d,odpisy.zh_d\n"
               "from karta, odpisy where karta.cislokarty = odpisy.cislokarty and karta.id=") +
           QString::number(cardId);
}

namespace {

// Each card's latest posted row, found as the inventory statement finds a
// card's latest row of a year; of the cards `ids` lists (in a statement's
// parentheses), or of every card when it is empty.
QString listSums(const QString& ids) {
    return QStringLiteral(
               "select karta.id,\n"
               " if(odpisy.id is null, 0, odpisy.opravka_u) as opravka_u,\n"
               " if(odpisy.id is null, karta.cena, odpisy.zh) as zh,\n"
               " if(odpisy.id is null, 0, odpisy.opravka_d) as opravka_d,\n"
               " if(odpisy.id is null, karta.cena, odpisy.zh_d) as zh_d\n"
               "from karta left join (select id_karta,"
               " cast(right(max(concat(rok, lpad(id, 11, '0'))), 11) as unsigned) as id\n"
               " from odpisy where odepsano = 'A'") +
           (ids.isEmpty() ? QString() : QStringLiteral(" and id_karta in (") + ids + u')') +
           QStringLiteral(" group by id_karta) latest on latest.id_karta = karta.id\n"
                          " left join odpisy on odpisy.id = latest.id") +
           (ids.isEmpty() ? QString() : QStringLiteral("\nwhere karta.id in (") + ids + u')');
}

} // namespace

QString PrintCommands::listSumsStatement() {
    return listSums({});
}

QString PrintCommands::listSumsStatement(const QList<qint64>& cardIds) {
    // Restricted on both sides, so that the server groups only these cards'
    // rows: some 30 ms for 500 cards, where all of 100 000 take it over 4 s.
    QStringList ids;
    for (qint64 id : cardIds)
        ids << QString::number(id);
    return listSums(ids.join(u','));
}

void PrintCommands::printPostingList(Query& rowsToPost) {
    run(QStringLiteral("odpisy.fr3"), rowsToPost);
}

void PrintCommands::printCard() {
    // Without a current card the statement would end in "karta.id=" and the
    // server would refuse it; say so plainly instead.
    if (!list_.isOpen() || list_.isEmpty()) {
        messages_.show(infoMessage(QStringLiteral("V seznamu není žádná karta k tisku.")));
        return;
    }
    run(QStringLiteral("karta.fr3"), cardRows(list_.asInteger(QStringLiteral("id"))));
    list_.refresh();
}

ReportDataSource& PrintCommands::cardRows(qint64 cardId) {
    reportQuery_.close();
    reportQuery_.clearText();
    reportQuery_.addLine(QStringLiteral(
        "select karta.* , odpisy.rok,odpisy.datum_odpisu,odpisy.koef_o,odpisy.procento_o,"
        "odpisy.zh,odpisy.korun_o,odpisy.korun_do from karta, odpisy"
        " where karta.cislokarty = odpisy.cislokarty"));
    reportQuery_.addLine(QStringLiteral(" and karta.id=") + QString::number(cardId));
    reportQuery_.open();
    binding_.setQuery(reportQuery_);
    extended_.set(binding_, list_.connection().select(cardRowsStatement(cardId)),
                  {QStringLiteral("rok"), QStringLiteral("datum_odpisu"), QStringLiteral("koef_o"),
                   QStringLiteral("procento_o"), QStringLiteral("zh"), QStringLiteral("korun_o"),
                   QStringLiteral("korun_do")});
    return extended_;
}

ReportDataSource& PrintCommands::listWithSums() {
    binding_.setQuery(list_);
    // The sums are read as the layout reaches the cards, so that the first page
    // of a large list does not wait for those of every card. The ids ahead are
    // read from the list's rows by position rather than by walking it, which
    // would move the list's current row (and the window's grid) back and forth.
    extended_.setReadAhead(
        binding_, {QStringLiteral("id")},
        {QStringLiteral("opravka_u"), QStringLiteral("zh"), QStringLiteral("opravka_d"),
         QStringLiteral("zh_d")},
        [this](int position, int count) {
            const int idField = list_.fieldIndex(QStringLiteral("id"));
            std::vector<ExtraColumnsSource::Key> keys;
            const int end = std::min(list_.rowCount(), position + count);
            for (int row = position; row < end; ++row)
                keys.push_back({list_.valueAt(row, idField)});
            return keys;
        },
        [this](const std::vector<ExtraColumnsSource::Key>& keys) {
            QList<qint64> ids;
            for (const ExtraColumnsSource::Key& key : keys)
                if (key.at(0).isValid())
                    ids << key.at(0).toLongLong();
            // A row without an id has no card to read for.
            return ids.isEmpty() ? ResultSet() : list_.connection().select(listSumsStatement(ids));
        });
    return extended_;
}

ReportVariables PrintCommands::listScope(bool onlyCurrent) {
    return {{QStringLiteral("rozsah_seznamu"),
             onlyCurrent ? QStringLiteral("'Jen aktuální karty, bez vyřazených'")
                         : QStringLiteral("'Všechny karty včetně vyřazených'")}};
}

void PrintCommands::printList(bool onlyCurrent) {
    run(QStringLiteral("seznam.fr3"), listWithSums(), listScope(onlyCurrent));
}

void PrintCommands::printLabels() {
    run(QStringLiteral("stitky.fr3"), list_);
}

void PrintCommands::design(const QString& templateFile, ReportDataSource& rows,
                           ReportVariables variables) {
    variables += firmVariables(firm_.read());
    engine_.bind(rows);
    const bool loaded = engine_.load(templateFile);
    for (const auto& [name, expression] : variables)
        engine_.setVariable(name, expression);
    engine_.design(loaded ? QString() : unreadableTemplateText(templateFile));
}

void PrintCommands::designTemplate(DesignedPrint print, const QDate& inventoryDate,
                                   bool onlyCurrent) {
    switch (print) {
    case DesignedPrint::Card: {
        // Without a card the template is still designed, on its columns alone.
        const bool hasCard = list_.isOpen() && !list_.isEmpty();
        design(QStringLiteral("karta.fr3"),
               cardRows(hasCard ? list_.asInteger(QStringLiteral("id")) : 0));
        break;
    }
    case DesignedPrint::List:
        design(QStringLiteral("seznam.fr3"), listWithSums(), listScope(onlyCurrent));
        break;
    case DesignedPrint::PostedDepreciation:
        reportQuery_.setText(
            QStringLiteral("select * from odpisy where odepsano=\"A\"  order by rok"));
        // The designer lays out the pages it shows: it needs the first rows only.
        reportQuery_.openStreamed();
        binding_.setQuery(reportQuery_);
        design(QStringLiteral("odpisy.fr3"), binding_);
        reportQuery_.close();
        break;
    case DesignedPrint::Inventory:
        reportQuery_.close();
        reportQuery_.clearText();
        for (const QString& line : inventoryStatement(inventoryDate))
            reportQuery_.addLine(line);
        reportQuery_.open();
        binding_.setQuery(reportQuery_);
        design(QStringLiteral("invent.fr3"), binding_,
               {{QStringLiteral("kdatu"), QLatin1Char('\'') +
                                              inventoryDate.toString(QStringLiteral("dd.MM.yyyy")) +
                                              QLatin1Char('\'')}});
        break;
    case DesignedPrint::Labels:
        binding_.setQuery(list_);
        design(QStringLiteral("stitky.fr3"), binding_);
        break;
    }
}

void PrintCommands::printPostedDepreciation() {
    reportQuery_.setText(QStringLiteral("select * from odpisy where odepsano=\"A\"  order by rok"));
    // Every posted row of a large firm: the preview starts at the first ones.
    reportQuery_.openStreamed();
    run(QStringLiteral("odpisy.fr3"), reportQuery_);
    reportQuery_.close();
}

QStringList PrintCommands::inventoryStatement(const QDate& date) {
    // Every card held at the date: acquired by then and not yet discarded (a
    // card flagged discarded without a date of discarding counts as gone).
    // Each comes once, with its row of the date's year, or else with the sums
    // as they stand: those after its last year before the date, and nothing
    // depreciated yet when its plan starts later or it has none.
    //
    // Rows are reached through id_karta, the link the program keeps: an
    // inventory number may repeat or be empty and would bring in other cards'
    // rows. A card's latest row up to the year is found in one pass over the
    // rows, grouped by card: its year and id joined into one text (the id
    // padded to a fixed width) make the greatest text that of the latest year,
    // and of the later row when a year repeats; the row itself is then read by
    // its id. A lookup per card through the id_karta index would read every
    // row of every card, several times over.
    const QString day =
        QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    const QString year =
        QLatin1Char('\'') + date.toString(QStringLiteral("yyyy")) + QLatin1Char('\'');
    return {
        QStringLiteral("select karta.* , %1 as rok,").arg(year),
        QStringLiteral(" if(odpisy.rok = %1, odpisy.datum_odpisu, null) as datum_odpisu,")
            .arg(year),
        QStringLiteral(" if(odpisy.id is null, 0, odpisy.opravka_u) as opravka_u,"),
        QStringLiteral(" if(odpisy.id is null, 0, odpisy.opravka_d) as opravka_d,"),
        QStringLiteral(" if(odpisy.id is null, karta.cena, odpisy.zh) as zh,"),
        QStringLiteral(" if(odpisy.rok = %1, odpisy.korun_o, 0) as korun_o,").arg(year),
        QStringLiteral(" if(odpisy.rok = %1, odpisy.korun_do, 0) as korun_do").arg(year),
        QStringLiteral("from karta left join (select id_karta,"
                       " cast(right(max(concat(rok, lpad(id, 11, '0'))), 11) as unsigned) as id"),
        QStringLiteral(
            " from odpisy where rok <= %1 group by id_karta) latest on latest.id_karta = karta.id")
            .arg(year),
        QStringLiteral(" left join odpisy on odpisy.id = latest.id"),
        QStringLiteral("where karta.datum_za <= %1").arg(day),
        QStringLiteral(
            " and (karta.datum_vy > %1 or karta.datum_vy is null and karta.vyrazen <> 'A')")
            .arg(day),
        QStringLiteral("order by karta.pora_cislo, karta.id"),
    };
}

void PrintCommands::printInventory(const InventoryDate& date) {
    if (!date.date.isValid())
        return;
    reportQuery_.close();
    reportQuery_.clearText();
    for (const QString& line : inventoryStatement(date.date))
        reportQuery_.addLine(line);
    reportQuery_.openStreamed();
    QString quoted = date.text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    run(QStringLiteral("invent.fr3"), reportQuery_,
        {{QStringLiteral("kdatu"), QLatin1Char('\'') + quoted + QLatin1Char('\'')}});
    // The data set stays open after the print, and whole, as a plain open leaves it.
    reportQuery_.fetchAll();
    list_.refresh();
}

} // namespace kelvo
