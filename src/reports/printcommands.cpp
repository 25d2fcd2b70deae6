#include "reports/printcommands.h"

#include <QDir>
#include <QFileInfo>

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
      messages_(messages) {}

void PrintCommands::run(const QString& templateFile, Query& dataSet,
                        const ReportVariables& variables) {
    binding_.setQuery(dataSet);
    RunReport(engine_, messages_, arguments_, templateFile, binding_, variables);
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
    openCardRows(QString::number(list_.asInteger(QStringLiteral("id"))));
    run(QStringLiteral("karta.fr3"), reportQuery_);
    list_.refresh();
}

void PrintCommands::openCardRows(const QString& id) {
    reportQuery_.close();
    reportQuery_.clearText();
    reportQuery_.addLine(QStringLiteral(
        "select karta.* , odpisy.rok,odpisy.datum_odpisu,odpisy.koef_o,odpisy.procento_o,"
        "odpisy.zh,odpisy.korun_o,odpisy.korun_do from karta, odpisy"
        " where karta.cislokarty = odpisy.cislokarty"));
    reportQuery_.addLine(QStringLiteral(" and karta.id=") + id);
    reportQuery_.open();
}

void PrintCommands::design(const QString& templateFile, Query& dataSet,
                           const ReportVariables& variables) {
    binding_.setQuery(dataSet);
    engine_.bind(binding_);
    const bool loaded = engine_.load(templateFile);
    for (const auto& [name, expression] : variables)
        engine_.setVariable(name, expression);
    engine_.design(loaded ? QString() : unreadableTemplateText(templateFile));
}

void PrintCommands::designTemplate(DesignedPrint print, const QDate& inventoryDate) {
    switch (print) {
    case DesignedPrint::Card: {
        // Without a card the template is still designed, on its columns alone.
        const bool hasCard = list_.isOpen() && !list_.isEmpty();
        openCardRows(hasCard ? QString::number(list_.asInteger(QStringLiteral("id")))
                             : QStringLiteral("0"));
        design(QStringLiteral("karta.fr3"), reportQuery_);
        break;
    }
    case DesignedPrint::List:
        design(QStringLiteral("seznam.fr3"), list_);
        break;
    case DesignedPrint::PostedDepreciation:
        reportQuery_.setText(
            QStringLiteral("select * from odpisy where odepsano=\"A\"  order by rok"));
        reportQuery_.open();
        design(QStringLiteral("odpisy.fr3"), reportQuery_);
        reportQuery_.close();
        break;
    case DesignedPrint::Inventory:
        reportQuery_.close();
        reportQuery_.clearText();
        for (const QString& line : inventoryStatement(inventoryDate))
            reportQuery_.addLine(line);
        reportQuery_.open();
        design(QStringLiteral("invent.fr3"), reportQuery_,
               {{QStringLiteral("kdatu"), QLatin1Char('\'') +
                                              inventoryDate.toString(QStringLiteral("dd.MM.yyyy")) +
                                              QLatin1Char('\'')}});
        break;
    }
}

void PrintCommands::printList() {
    run(QStringLiteral("seznam.fr3"), list_);
}

void PrintCommands::printPostedDepreciation() {
    reportQuery_.setText(QStringLiteral("select * from odpisy where odepsano=\"A\"  order by rok"));
    reportQuery_.open();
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
    reportQuery_.open();
    QString quoted = date.text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    run(QStringLiteral("invent.fr3"), reportQuery_,
        {{QStringLiteral("kdatu"), QLatin1Char('\'') + quoted + QLatin1Char('\'')}});
    list_.refresh();
}

} // namespace kelvo
