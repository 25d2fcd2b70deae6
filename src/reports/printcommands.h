#pragma once

#include "core/messageservice.h"
#include "db/query.h"
#include "reports/extracolumns.h"
#include "reports/firmdata.h"
#include "reports/querydatasource.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>

namespace kelvo {

// A report variable: its name and its value as an expression of the report
// engine ('01.10.2014' in single quotes is that text).
using ReportVariables = QList<QPair<QString, QString>>;

// What the print commands need of the report engine and its windows, in the
// order they use it. The windows provide the real one; templates reach the
// bound rows under the name "frxDBDataset1".
class ReportFrontEnd {
  public:
    virtual ~ReportFrontEnd() = default;
    virtual void bind(ReportDataSource& rows) = 0;
    // Discards the previous report, variables included, and reads the template
    // file. False when the file cannot be read (missing or unreadable): the
    // report is then empty.
    virtual bool load(const QString& fileName) = 0;
    virtual void setVariable(const QString& name, const QString& expression) = 0;
    // The template designer, modal, on the loaded template with the data bound;
    // `notice`, when not empty, stands in its status line as it opens.
    virtual void design(const QString& notice) = 0;
    // Lays the report out, or begins to (the preview may lay out the rest while it
    // is shown); false when it failed (the engine has told the user why).
    virtual bool prepare() = 0;
    // The modal preview of the prepared pages. Once it returns the rows are not
    // read again, so the caller may close or refresh them.
    virtual void showPrepared() = 0;
};

// The print sequence every print shares: bind, load by bare file name from the
// current directory, set the variables, then the designer when the program was
// started with "/ES" as its first argument, otherwise the preview of the
// prepared report.
//
// A template that cannot be read is named, with the directory it was looked
// for in: in a warning box instead of a blank preview, or in the designer's
// status line, where the empty designer lets a new template be made.
void RunReport(ReportFrontEnd& engine, MessageService& messages, const QStringList& arguments,
               const QString& templateFile, ReportDataSource& rows,
               const ReportVariables& variables = {});

// What a print says of a template file it could not read, the directory
// included (a bare name is looked for in the current directory).
QString unreadableTemplateText(const QString& templateFile);

// The inventory date dialog's two readings of its date edit.
struct InventoryDate {
    QString text; // the characters exactly as shown
    QDate date;   // the text read as a date; invalid when it is none
};

// The prints whose templates "Návrh tiskových sestav" opens.
enum class DesignedPrint { Card, List, PostedDepreciation, Inventory, Labels };

// The print commands of the main window. Besides what each print's own
// statements give, every print reads the firm data once they have run and
// offers them as the variables of firmVariables().
class PrintCommands {
  public:
    // `list` is the asset list (ZQuery1 of the main window), `reportQuery` the
    // main window's report query (ZQuery3).
    PrintCommands(Query& list, Query& reportQuery, ReportFrontEnd& engine, QStringList arguments,
                  MessageService& messages);

    // "Tisk karty": the list's current card with its depreciation rows. Each
    // row also carries its posted flag (ODEPSANO, with STAV the words a group
    // header prints), its accumulated depreciation and its tax residual value
    // (OPRAVKA_U, OPRAVKA_D, ZH_D), read by a second select of the same rows.
    void printCard();
    // "Tisk seznamu": the list as shown, filter and sort included. Each card
    // also carries what its posted years depreciated and left (OPRAVKA_U, ZH,
    // OPRAVKA_D, ZH_D of its latest posted row; nothing depreciated and the
    // price left for a card with none), read as the layout reaches the cards,
    // a chunk of cards a select, and the variable "rozsah_seznamu" says
    // whether discarded cards are listed.
    void printList(bool onlyCurrent);
    // "Tisk odpisů": every posted depreciation row, by year.
    void printPostedDepreciation();
    // "Inventurní soupis", after the date dialog ended with "OK". The dialog
    // lets no unreadable date through; one that comes anyway prints nothing,
    // as an empty list would pass for a real inventory.
    void printInventory(const InventoryDate& date);
    // "Tisk štítků": an inventory label for every card of the list as shown,
    // filter and sort included, as "Tisk seznamu" prints them.
    void printLabels();
    // The yearly posting's list of the rows about to be posted.
    void printPostingList(Query& rowsToPost);

    // "Návrh tiskových sestav": the designer on one print's template with the
    // data and variables its print binds: the list's current card (none when
    // the list is empty), the list as shown (`onlyCurrent` as its filter), the
    // posted rows, the inventory at `inventoryDate` with "kdatu" set, or the
    // labels of the list. Nothing is prepared or previewed.
    void designTemplate(DesignedPrint print, const QDate& inventoryDate, bool onlyCurrent);

    // The statement of the inventory list at a (valid) date, as its lines.
    static QStringList inventoryStatement(const QDate& date);
    // The second selects of the card and list prints: the list's sums of every
    // card, or of the given cards (not none), as the list print reads them a
    // chunk of cards at a time.
    static QString cardRowsStatement(qint64 cardId);
    static QString listSumsStatement();
    static QString listSumsStatement(const QList<qint64>& cardIds);

  private:
    // The card print's rows of one card (none for id 0) with their further
    // columns, and the list with each card's sums: the data of the card and
    // list prints, bound for the engine.
    ReportDataSource& cardRows(qint64 cardId);
    ReportDataSource& listWithSums();
    static ReportVariables listScope(bool onlyCurrent);
    void design(const QString& templateFile, ReportDataSource& rows,
                ReportVariables variables = {});
    void run(const QString& templateFile, ReportDataSource& rows, ReportVariables variables = {});
    void run(const QString& templateFile, Query& dataSet, ReportVariables variables = {});

    Query& list_;
    Query& reportQuery_;
    ReportFrontEnd& engine_;
    QStringList arguments_;
    MessageService& messages_;
    QueryDataSource binding_;     // frxDBDataset1: stays on the last print's data set
    ExtraColumnsSource extended_; // binding_ with the card and list prints' further columns
    FirmStore firm_;
};

} // namespace kelvo
