/*
 * Shows the asset list in a read-only grid over the list's query, with a menu bar, a pop-up menu
 * and a status bar of totals, and dispatches the list's commands. Menu items, the double click and
 * the title click each run inside the command guard, so a failure shows the error box and the
 * window stays usable. Card commands hand the card window to CardEditingCycles, which shows it
 * modally inside its transaction; prints and exports go through PrintCommands and the export
 * writers. The grid's current row and the query's current row follow each other both ways. The
 * columns' order and widths are read from the program settings at construction and written back on
 * close.
 */
#include "ui/tform1.h"

#include "depreciation/lateposting.h"
#include "depreciation/yearlyposting.h"
#include "maintenance/installerstarter.h"
#include "maintenance/updatecommand.h"
#include "register/cardcycles.h"
#include "register/cardstate.h"
#include "register/commandguard.h"
#include "register/liststatus.h"
#include "register/startup.h"
#include "reports/listexport.h"
#include "reports/printcommands.h"
#include "reports/reportengine.h"
#include "reports/xlsxexport.h"
#include "reportui/reportwindows.h"
#include "ui/searchdialog.h"
#include "ui/tfdouctovani.h"
#include "ui/tffirma.h"
#include "ui/tfinventura.h"
#include "ui/tfkarta.h"
#include "ui/tfoznam.h"
#include "ui/tfrovnomerne.h"
#include "ui/tfservis.h"
#include "ui/tfskupina.h"
#include "ui/tfzrychlene.h"
#include "ui/tfzvysen10.h"
#include "ui/tfzvysen15.h"
#include "ui/tfzvysen20.h"

#include <QCloseEvent>
#include <QColor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>

namespace kelvo {
namespace {

// Builds the grid's columns in the model's logical order; a width of -1 leaves the view's default
// width, since buildGrid only sets widths above zero, and the two hidden columns (pora_cislo,
// vyrazen) are never shown, exported or saved in the layout.
std::vector<QueryColumn> listColumns() {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // Only the hidden columns pass the last argument; every other column takes visible = true.
    auto column = [](const char* field, const char* title, int width, Qt::Alignment values,
                     Qt::Alignment titles, bool visible = true) {
        return QueryColumn{
            QLatin1String(field), QString::fromUtf8(title), values, titles, width, visible};
    };
    return {
        column("pora_cislo", "Pořadové číslo", -1, right, centre, false),
        column("cislokarty", "Invent. číslo", 87, right, centre),
        column("nazev", "Název majetku", 295, left, left),
        column("dodavatel", "Dodavatel", 259, left, left),
        column("cena", "Vstupní cena", 100, right, centre),
        column("datum_za", "Datum pořízení", 100, right, centre),
        column("dokl_za", "Doklad pořízení", 110, right, centre),
        column("misto", "Umístění", 150, left, left),
        column("sk_odpisu", "Odpisová skupina", 116, right, centre),
        column("zp_odpisu", "Způsob odpisování", 126, right, centre),
        column("do_pouziti", "Uvedeno do používání", 130, right, left),
        column("datum_vy", "Datum vyřazení", 100, right, left),
        column("dokl_vy", "Doklad vyřazení", 110, right, left),
        column("dat_zhod", "Datum tech.zhod.", 100, right, left),
        column("dokl_zhod", "Doklad", 149, right, centre),
        column("koruny", "Kč", 100, right, centre),
        column("poznamka", "Poznámka", 300, left, left),
        column("vyrazen", "Vyřazen", -1, centre, left, false),
    };
}

} // namespace

// The construction order matters: the report engine, the report windows and the print commands
// each take a reference to the one before, buildMenus hangs the pop-up menu on the grid, and
// restoreListLayout moves the grid's header sections, so the grid comes first.
TForm1::TForm1(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)), list_(services_.connection),
      ZQuery3(services_.connection) {
    frxReport1 = std::make_unique<ReportEngine>(services_.clock, &services_.messages);
    reportWindows_ = std::make_unique<ReportWindows>(*frxReport1, &services_.messages, this);
    prints_ = std::make_unique<PrintCommands>(list_.query(), ZQuery3, *reportWindows_,
                                              services_.arguments, services_.messages);
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("ZERUT-seznam položek"));
    setMinimumSize(130, 32);
    // Must precede buildMenus, buildStatusBar and restoreListLayout, which all use suiDBGrid1 or
    // model_.
    buildGrid();
    buildMenus();
    buildStatusBar();
    restoreListLayout();

    // The list's area between the menu bar and the status bar is 1119 x 522,
    // centred on the screen.
    resize(1119, 522 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // With no primary screen the window keeps its default position; otherwise the frame, sized as
    // above, is moved so that its centre lies on the centre of the screen's available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // FormCreate runs inside the guard, so a failure there shows the error box instead of escaping
    // the constructor.
    run(&TForm1::FormCreate);
}

TForm1::~TForm1() = default;

// Every menu item, through addItem, and the grid's double click reach their handlers here;
// runCommand reports what the handler throws through services_.messages.
void TForm1::run(void (TForm1::*handler)()) {
    runCommand(services_.messages, [this, handler] { (this->*handler)(); });
}

void TForm1::FormCreate() {
    formCreate(services_.connection, services_.settings);
}

void TForm1::FormShow() {
    // The card window's rows data set is passed only when that window exists; otherwise FormShow
    // gets nullptr.
    formShow(list_, windows_.fkarta ? &windows_.fkarta->ZQuery2 : nullptr);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormShow runs once, on the first show the program itself asks for; later shows and those
    // coming from the window system are skipped through shown_ and spontaneous().
    if (shown_ || event->spontaneous())
        return;
    shown_ = true;
    run(&TForm1::FormShow);
}

void TForm1::buildGrid() {
    model_ = new QueryTableModel(list_.query(), listColumns(), services_.dateFormat,
                                 services_.messages, this);
    // suiDBGrid1DrawColumnCell: discarded cards (listed only while all cards are
    // shown) stand in grey text.
    model_->setRowColour([this](const Query&, int row) {
        return list_.isDiscarded(row) ? QVariant(QColor(128, 128, 128)) : QVariant();
    });

    suiDBGrid1 = new QTableView(this);
    suiDBGrid1->setObjectName(QStringLiteral("suiDBGrid1"));
    suiDBGrid1->setModel(model_);
    // The list is never edited in place; changes go through the card window's editing cycles.
    suiDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    suiDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    suiDBGrid1->setShowGrid(true);
    suiDBGrid1->verticalHeader()->setDefaultSectionSize(20);
    suiDBGrid1->verticalHeader()->setFixedWidth(14);
    suiDBGrid1->horizontalHeader()->setSectionsClickable(true);
    suiDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    suiDBGrid1->horizontalHeader()->setHighlightSections(false);
    suiDBGrid1->setStyleSheet(QStringLiteral(
        "QTableView { background-color: #E8E8E8; color: black; }"
        "QHeaderView::section:horizontal { background-color: #444AA0; color: white;"
        " border: 1px solid #30357A; }"
        "QHeaderView::section:vertical { background-color: #E8E8E8; border: 1px solid #C0C0C0; }"));
    const auto& columns = model_->columns();
    // Index i is both the model's column and the view's logical section, because the columns come
    // from the same listColumns vector.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].width > 0)
            suiDBGrid1->setColumnWidth(int(i), columns[i].width);
        suiDBGrid1->setColumnHidden(int(i), !columns[i].visible);
    }
    setCentralWidget(suiDBGrid1);
    // exportList asks for the target path only through chooseFile_, so the save dialog is opened
    // in this one place.
    chooseFile_ = [this](const QString& caption, const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, suggested, filter);
    };

    // The sorted column carries the header's sort mark; the list's own order none.
    suiDBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 clears the mark, which matches the list's own order until a title is clicked.
    suiDBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(suiDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        runCommand(services_.messages, [this, column] { suiDBGrid1TitleClick(column); });
        // Runs outside the guard, so after a failed title click the mark still shows the order the
        // query actually has.
        syncSortIndicator();
    });
    connect(suiDBGrid1, &QTableView::doubleClicked, this,
            [this] { run(&TForm1::suiDBGrid1DblClick); });
    connect(suiDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Moving the query only when its current row differs keeps the two directions from
                // chasing each other: when followListRow moves the grid to the query's row, this
                // test finds them equal and does nothing.
                if (current.isValid() && current.row() != list_.query().currentRow())
                    runCommand(services_.messages,
                               [this, current] { list_.query().moveTo(current.row()); });
            });
    // The query's current row, moved by any command, is followed by the grid's current index.
    connect(&list_.query(), &Query::currentChanged, this, &TForm1::followListRow);
}

// Maps the query's sort back to a header section: for example field "nazev" in descending order
// gives logical column 2 with Qt::DescendingOrder, and SortOrder::None gives -1, which clears the
// mark.
void TForm1::syncSortIndicator() {
    const Query& rows = list_.query();
    const int column =
        rows.sortOrder() == SortOrder::None ? -1 : model_->columnOf(rows.sortField());
    suiDBGrid1->horizontalHeader()->setSortIndicator(
        column,
        rows.sortOrder() == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TForm1::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("suiStatusBar1"));
    bar->setSizeGripEnabled(true);
    // The labels are added to the bar in the order they are made: cards, price, filter.
    auto label = [this, bar](const char* name) {
        auto* text = new QLabel(this);
        text->setObjectName(QLatin1String(name));
        text->setContentsMargins(6, 0, 6, 0);
        bar->addWidget(text);
        return text;
    };
    statusCards = label("statusCards");
    statusPrice = label("statusPrice");
    statusFilter = label("statusFilter");
    // The figures come from the rows already loaded, whatever loaded them:
    // the first show, a refresh, the filter, a card saved, discarded or deleted.
    const Query* rows = &list_.query();
    connect(rows, &Query::reset, this, &TForm1::updateStatusBar);
    connect(rows, &Query::rowChanged, this, &TForm1::updateStatusBar);
    connect(rows, &Query::rowRemoved, this, &TForm1::updateStatusBar);
    connect(rows, &Query::rowAppended, this, &TForm1::updateStatusBar);
    // The first fill happens before any rows are loaded, so the labels hold the empty list's
    // figures until the first reset.
    updateStatusBar();
}

void TForm1::updateStatusBar() {
    // value(i) gives an empty string when statusTexts returns fewer than three texts, so a short
    // list blanks the remaining labels.
    const QStringList texts = statusTexts(listStatus(list_));
    statusCards->setText(texts.value(0));
    statusPrice->setText(texts.value(1));
    statusFilter->setText(texts.value(2));
}

// The columns' widths and order are the user's: what was dragged is put back
// at the next start, from kelvo.ini.
void TForm1::restoreListLayout() {
    // parseListLayout is given only the visible columns' fields, so the hidden ones never come
    // back from the saved text.
    const auto& columns = model_->columns();
    QStringList fields;
    for (const QueryColumn& column : columns) {
        if (column.visible)
            fields << column.field;
    }
    const std::vector<ListColumnLayout> saved = parseListLayout(
        services_.programSettings.readString(kListLayoutSection, kListLayoutKey, QString()),
        fields);
    // Without a saved layout the grid keeps the order and widths listColumns gives.
    if (saved.empty())
        return;
    QHeaderView* header = suiDBGrid1->horizontalHeader();
    // The saved columns first, in their order; a column the file does not name
    // follows them in its own order.
    int visual = 0;
    // The hidden columns are moved to the front first: pora_cislo (logical 0) goes to visual 0 and
    // vyrazen (logical 17) to visual 1, so the saved columns are placed from visual 2 on and each
    // unnamed visible column is pushed after them.
    for (int logical = 0; logical < int(columns.size()); ++logical) {
        if (!columns[size_t(logical)].visible)
            header->moveSection(header->visualIndex(logical), visual++);
    }
    for (const ListColumnLayout& column : saved) {
        const int logical = model_->columnOf(column.field);
        header->moveSection(header->visualIndex(logical), visual++);
        // Widths are set per logical section, so they stay with their column whatever visual place
        // it takes.
        header->resizeSection(logical, column.width);
    }
}

// Walks the header in visual order and skips hidden sections, so the text lists the visible fields
// as they stand on screen with their widths, the form restoreListLayout reads back.
void TForm1::saveListLayout() {
    QHeaderView* header = suiDBGrid1->horizontalHeader();
    std::vector<ListColumnLayout> layout;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            layout.push_back(
                {model_->columns()[size_t(logical)].field, header->sectionSize(logical)});
    }
    const QString text = listLayoutText(layout);
    const SettingsFile& settings = services_.programSettings;
    // Written only when changed; a file that cannot be written costs the
    // layout, which is not worth a box on the way out.
    if (settings.readString(kListLayoutSection, kListLayoutKey, QString()) != text)
        settings.writeString(kListLayoutSection, kListLayoutKey, text);
}

// A negative row (no current card) and the row already current are ignored; otherwise the grid
// keeps its column, e.g. current cell (3, 2) and query row 7 give (7, 2), and with no current cell
// the inventory-number column is used.
void TForm1::followListRow(int row) {
    const QModelIndex current = suiDBGrid1->currentIndex();
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    int column =
        current.isValid() ? current.column() : model_->columnOf(QStringLiteral("cislokarty"));
    suiDBGrid1->setCurrentIndex(model_->index(row, column));
}

QAction* TForm1::addItem(QMenu* menu, const char* name, const QString& caption,
                         void (TForm1::*handler)()) {
    // Each action calls its handler through run, and the action is returned so that the caller can
    // add shortcuts or keep it.
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
    return action;
}

void TForm1::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("suiMainMenu1"));
    QMenu* main = bar->addMenu(QStringLiteral("Hlavní nabídka"));
    // The everyday commands have keys; a shortcut triggers the menu item itself.
    addItem(main, "Novkarta1", QStringLiteral("Nová karta"), &TForm1::Novkarta1Click)
        ->setShortcut(QKeySequence(Qt::Key_Insert));
    // Both the main Return key and the keypad Enter open the current card.
    addItem(main, "Opravakarty1", QStringLiteral("Oprava karty"), &TForm1::Opravakarty1Click)
        ->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    addItem(main, "Vyaditkartu1", QStringLiteral("Vyřadit kartu"), &TForm1::Vyaditkartu1Click);
    main->addSeparator();
    addItem(main, "Provstodpis1", QStringLiteral("Provést odpisy"), &TForm1::Provstodpis1Click);
    addItem(main, "Douctovaniodpisu1", QStringLiteral("Doúčtování odpisů…"),
            &TForm1::Douctovaniodpisu1Click);

    QMenu* print = bar->addMenu(QStringLiteral("Tisk"));
    addItem(print, "Vybrankarta1", QStringLiteral("Tisk karty"), &TForm1::Vybrankarta1Click);
    addItem(print, "Seznamkaret1", QStringLiteral("Tisk seznamu"), &TForm1::Seznamkaret1Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addItem(print, "tiskodpis1", QStringLiteral("Tisk odpisů"), &TForm1::tiskodpis1Click);
    print->addSeparator();
    addItem(print, "Inventurnsoupis1", QStringLiteral("Inventurní soupis"),
            &TForm1::Inventurnsoupis1Click);
    addItem(print, "Tiskstitku1", QStringLiteral("Tisk štítků"), &TForm1::Tiskstitku1Click);
    print->addSeparator();
    addItem(print, "Exportseznamuxlsx1", QStringLiteral("Export seznamu do Excelu…"),
            &TForm1::Exportseznamuxlsx1Click);
    addItem(print, "Exportseznamucsv1", QStringLiteral("Export seznamu do CSV…"),
            &TForm1::Exportseznamucsv1Click);
    print->addSeparator();
    addItem(print, "Navrhsestav1", QStringLiteral("Návrh tiskových sestav"),
            &TForm1::Navrhsestav1Click);

    QMenu* service = bar->addMenu(QStringLiteral("Servis"));
    service->setObjectName(QStringLiteral("Servis1"));
    addItem(service, "Definiceodpisovchskupin1", QStringLiteral("Odpisové skupiny"),
            &TForm1::Definiceodpisovchskupin1Click);
    addItem(service, "Rovnomrnodpis1", QStringLiteral("Rovnoměrný odpis"),
            &TForm1::Rovnomrnodpis1Click);
    addItem(service, "Zrychlenodpis1", QStringLiteral("Zrychlený odpis"),
            &TForm1::Zrychlenodpis1Click);
    addItem(service, "Odpiszveno101", QStringLiteral("Odpis-zvýšen o 10%"),
            &TForm1::Odpiszveno101Click);
    addItem(service, "Odpiszveno151", QStringLiteral("Odpis-zvýšen o 15%"),
            &TForm1::Odpiszveno151Click);
    addItem(service, "Odpiszveno201", QStringLiteral("Odpis-zvýšen o 20%"),
            &TForm1::Odpiszveno201Click);
    service->addSeparator();
    addItem(service, "Nastavenprogramu1", QStringLiteral("Nastavení programu"),
            &TForm1::Nastavenprogramu1Click);
    addItem(service, "Kontrolanovverze1", QStringLiteral("Kontrola nové verze"),
            &TForm1::Kontrolanovverze1Click);
    service->addSeparator();
    addItem(service, "Udajeofirme1", QStringLiteral("Údaje o firmě"), &TForm1::Udajeofirme1Click);

    QMenu* end = bar->addMenu(QStringLiteral("Konec"));
    addItem(end, "Opravdu1", QStringLiteral("Opravdu"), &TForm1::Opravdu1Click);

    // The pop-up menu is owned by the window and shown on demand from the grid's context-menu
    // request.
    suiPopupMenu1 = new QMenu(this);
    suiPopupMenu1->setObjectName(QStringLiteral("suiPopupMenu1"));
    // The pop-up menu is not in the window until it pops up; its items with a
    // key are added to the window as well, so that the key works at any time.
    QAction* search = addItem(suiPopupMenu1, "Hledatvseznamu1", QStringLiteral("Hledat v seznamu"),
                              &TForm1::Hledatvseznamu1Click);
    search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* erase = addItem(suiPopupMenu1, "Vymazatzznam1", QStringLiteral("Vymazat záznam"),
                             &TForm1::Vymazatzznam1Click);
    erase->setShortcut(QKeySequence(Qt::Key_Delete));
    addItem(suiPopupMenu1, "Vyaditkartu2", QStringLiteral("Vyřadit kartu"),
            &TForm1::Vyaditkartu2Click);
    suiPopupMenu1->addSeparator();
    Zobrazitjenaktuln1 =
        addItem(suiPopupMenu1, "Zobrazitjenaktuln1", QStringLiteral("Zobrazit jen aktuální"),
                &TForm1::Zobrazitjenaktuln1Click);
    Zobrazitjenaktuln1->setCheckable(true);
    Zaaditkartu2 = addItem(suiPopupMenu1, "Zaaditkartu2", QStringLiteral("Zařadit kartu"),
                           &TForm1::Zaaditkartu2Click);
    suiPopupMenu1->addSeparator();
    QAction* reload = addItem(suiPopupMenu1, "Obnovitseznam1", QStringLiteral("Obnovit seznam"),
                              &TForm1::Obnovitseznam1Click);
    reload->setShortcut(QKeySequence(Qt::Key_F5));
    addActions({search, erase, reload});
    // Sets the check mark and the reinstate item from the list's state before the menu is first
    // shown.
    syncFilterItems();

    // The request's position is in the viewport's coordinates, so it is mapped to global ones for
    // popup.
    suiDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(suiDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        suiPopupMenu1->popup(suiDBGrid1->viewport()->mapToGlobal(pos));
    });
}

void TForm1::syncFilterItems() {
    // The check mark shows whether only current cards are listed; "Zařadit kartu" is shown only
    // while the list offers reinstating.
    Zobrazitjenaktuln1->setChecked(list_.onlyCurrent());
    Zaaditkartu2->setVisible(list_.reinstateOffered());
}

// --- Commands whose behaviour comes with later work. Each stays its own
// handler so that it can be filled in where it is.

// --- The card editing cycles: the card window, shown modally, edits inside
// the cycle's transaction.

void TForm1::runCardCycle(const std::function<void(CardEditingCycles&)>& cycle) {
    // Without a card window no cycle runs. The cycles get a callback that tells the window which
    // kind of cycle it is before showing it modally, and pass on exec's result.
    Tfkarta* window = windows_.fkarta;
    if (!window)
        return;
    CardEditingCycles cycles(
        services_.connection, list_.query(), list_.statements(), window->dataSets(),
        [window](CardCycle kind) {
            window->setCycle(kind);
            return window->exec();
        },
        services_.messages);
    // Each command picks its cycle, new card or edit, on the same setup.
    cycle(cycles);
}

void TForm1::Novkarta1Click() {
    runCardCycle([](CardEditingCycles& cycles) { cycles.newCard(); });
}

// Differs from the double click only in the CopyCardColumnsForm value it passes.
void TForm1::Opravakarty1Click() {
    runCardCycle(
        [](CardEditingCycles& cycles) { cycles.editCard(CopyCardColumnsForm::Menu); });
}

void TForm1::suiDBGrid1DblClick() {
    runCardCycle(
        [](CardEditingCycles& cycles) { cycles.editCard(CopyCardColumnsForm::DoubleClick); });
}

void TForm1::Provstodpis1Click() {
    // A posting object is built for each run; the list of rows to post is printed through prints_
    // from inside it.
    YearlyPosting posting(services_.connection, services_.messages, services_.clock,
                          [this](Query& rowsToPost) { prints_->printPostingList(rowsToPost); });
    posting.Provstodpis();
}

void TForm1::Douctovaniodpisu1Click() {
    LatePosting posting(services_.connection, services_.messages, services_.clock,
                        [this](Query& rowsToPost) { prints_->printPostingList(rowsToPost); });
    Tfdouctovani dialog(posting, this);
    // Only a dialog ended with 1 posts, and then for the year chosen in it.
    if (dialog.exec() != 1)
        return;
    posting.post(dialog.year());
}

// --- Prints.

void TForm1::Vybrankarta1Click() {
    prints_->printCard();
}

void TForm1::Seznamkaret1Click() {
    prints_->printList(list_.onlyCurrent());
}

void TForm1::tiskodpis1Click() {
    prints_->printPostedDepreciation();
}

void TForm1::Inventurnsoupis1Click() {
    // A missing inventory window or any result other than 1 ends the command; the date is read
    // from the window after it closes.
    if (!windows_.finventura || windows_.finventura->exec() != 1)
        return;
    prints_->printInventory(windows_.finventura->inventoryDate());
}

void TForm1::Tiskstitku1Click() {
    prints_->printLabels();
}

void TForm1::Exportseznamuxlsx1Click() {
    exportList(true);
}

void TForm1::Exportseznamucsv1Click() {
    exportList(false);
}

// The list goes out as the grid shows it: its visible columns in the order they
// stand, under their captions, the rows in their shown order.
void TForm1::exportList(bool xlsx) {
    // The flag picks the caption, suggested name and filter; an empty path means the save dialog
    // was cancelled.
    const QString path =
        xlsx ? chooseFile_(QStringLiteral("Export seznamu do Excelu"),
                           QStringLiteral("seznam.xlsx"), QStringLiteral("Sešity Excelu (*.xlsx)"))
             : chooseFile_(QStringLiteral("Export seznamu do CSV"), QStringLiteral("seznam.csv"),
                           QStringLiteral("Soubory CSV (*.csv)"));
    if (path.isEmpty())
        return;
    const QHeaderView* header = suiDBGrid1->horizontalHeader();
    std::vector<ShownColumn> columns;
    // Visual order gives the columns as they stand; sections with no logical column or hidden ones
    // are skipped, and each caption is taken from the model's header.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || header->isSectionHidden(logical))
            continue;
        columns.push_back({model_->columns()[size_t(logical)].field,
                           model_->headerData(logical, Qt::Horizontal).toString()});
    }
    const ReportTable table = shownListTable(list_.query(), columns);
    QString error;
    // The writer fills error when it fails, and only then is the error box shown.
    if (!(xlsx ? writeXlsx(table, path, &error) : writeCsv(table, path, &error)))
        services_.messages.showError(error);
}

void TForm1::Navrhsestav1Click() {
    // The four prints' templates, each designed over the data its print binds.
    static const std::pair<const char*, DesignedPrint> choices[] = {
        {"Karta majetku (karta.fr3)", DesignedPrint::Card},
        {"Seznam majetku (seznam.fr3)", DesignedPrint::List},
        {"Odpisy (odpisy.fr3)", DesignedPrint::PostedDepreciation},
        {"Inventurní soupis (invent.fr3)", DesignedPrint::Inventory},
        {"Štítky (stitky.fr3)", DesignedPrint::Labels},
    };
    QStringList names;
    for (const auto& choice : choices)
        names << QString::fromUtf8(choice.first);
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("Navrhsestav"));
    dialog.setWindowTitle(QStringLiteral("Návrh tiskových sestav"));
    dialog.setLabelText(QStringLiteral("Kterou sestavu navrhnout?"));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(QStringLiteral("Navrhnout"));
    dialog.setCancelButtonText(QStringLiteral("Storno"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The names were built from choices in the same order, so the chosen text's index selects its
    // print; text not in the list ends the command.
    const qsizetype chosen = names.indexOf(dialog.textValue());
    if (chosen < 0)
        return;
    // The inventory template shows the holding as of today.
    prints_->designTemplate(choices[chosen].second, services_.clock.today(),
                            list_.onlyCurrent());
}

void TForm1::Kontrolanovverze1Click() {
    // The installer starter and the update command are made on the first check and kept for later
    // ones; the update command holds a reference to installer_, so both live as long as the
    // window.
    if (!update_) {
        installer_ = std::make_unique<ProcessInstallerStarter>();
        FtpWaiting waiting;
        // A wait for the update server stops once the window has begun closing.
        waiting.shouldAbort = [this] { return closing_; };
        update_ = std::make_unique<UpdateCommand>(
            services_.programSettings, services_.messages, services_.dateFormat,
            [this] { return std::make_unique<Tfoznam>(this); }, *installer_, [this] { close(); },
            UpdatePlaces::forRunningProgram(), waiting);
    }
    update_->Kontrolanovverze1Click();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // closing_ is set before the layout is saved and the close goes on, so an update wait in
    // progress sees it.
    closing_ = true;
    saveListLayout();
    QMainWindow::closeEvent(event);
}

// --- Discard, reinstate, delete.

void TForm1::Vyaditkartu1Click() {
    discardCard(list_, services_.messages);
}

void TForm1::Vyaditkartu2Click() {
    // The pop-up menu's item does the same as the one in the main menu.
    discardCard(list_, services_.messages);
}

void TForm1::Zaaditkartu2Click() {
    reinstateCard(list_, services_.messages);
}

void TForm1::Vymazatzznam1Click() {
    deleteCard(list_, services_.messages);
}

// --- The list.

void TForm1::Zobrazitjenaktuln1Click() {
    // The check mark and the offer of "Zařadit kartu" follow the filter even
    // when reopening the list fails.
    struct Sync {
        TForm1* window;
        // The destructor runs whether toggleOnlyCurrent returns or throws, and it also refreshes
        // the status bar's filter text.
        ~Sync() {
            window->syncFilterItems();
            window->updateStatusBar();
        }
    } sync{this};
    list_.toggleOnlyCurrent();
}

void TForm1::Obnovitseznam1Click() {
    // The list as the other commands refresh it: the same rows again, the sort
    // and the current card kept.
    list_.query().refresh();
}

// Clicks outside the model's columns or on a hidden column do nothing; otherwise the list decides
// the new order from the clicked field.
void TForm1::suiDBGrid1TitleClick(int column) {
    if (column < 0 || column >= int(model_->columns().size()) ||
        !model_->columns()[size_t(column)].visible)
        return;
    list_.titleClicked(model_->columns()[size_t(column)].field);
}

void TForm1::Hledatvseznamu1Click() {
    // The search starts in the current column's field; with no current cell an empty field is
    // passed.
    const QModelIndex current = suiDBGrid1->currentIndex();
    const QString field =
        current.isValid() ? model_->columns()[size_t(current.column())].field : QString();
    SearchDialog dialog(list_.query(), services_.messages, services_.dateFormat,
                        ListSearch::fieldPosition(field), this);
    dialog.exec();
}

// --- "Servis".

void TForm1::showTableWindow(TableWindow* window) {
    // A window that does not exist is skipped; its table is opened before the window is shown
    // modally.
    if (!window)
        return;
    window->openTable();
    window->exec();
}

void TForm1::Definiceodpisovchskupin1Click() {
    showTableWindow(windows_.fskupina);
}

void TForm1::Rovnomrnodpis1Click() {
    showTableWindow(windows_.frovnomerne);
}

void TForm1::Zrychlenodpis1Click() {
    showTableWindow(windows_.fzrychlene);
}

void TForm1::Odpiszveno101Click() {
    showTableWindow(windows_.fzvysen10);
}

void TForm1::Odpiszveno151Click() {
    showTableWindow(windows_.fzvysen15);
}

void TForm1::Odpiszveno201Click() {
    showTableWindow(windows_.fzvysen20);
}

void TForm1::Nastavenprogramu1Click() {
    // The settings window is shown only when it exists.
    if (windows_.fservis)
        windows_.fservis->exec();
}

void TForm1::Udajeofirme1Click() {
    // The company dialog is made for each call, and edit runs it.
    TfFirma dialog(services_.connection, services_.messages, this);
    dialog.edit();
}

void TForm1::Opravdu1Click() {
    // Closing goes through closeEvent, which saves the list's layout.
    close();
}

} // namespace kelvo
