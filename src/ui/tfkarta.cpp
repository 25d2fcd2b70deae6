#include "ui/tfkarta.h"

#include "card/rowtotals.h"
#include "register/commandguard.h"
#include "register/querytablemodel.h"
#include "ui/cardinputs.h"
#include "ui/tfporovnani.h"
#include "ui/tfvyrazeni.h"
#include "ui/tfzhodnoceni.h"

#include <QAction>
#include <QBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

namespace kelvo {
namespace {

// Client area at the start (the least it can be) and the rows of the
// label-above-input pairs.
constexpr int kWidth = 1033;
constexpr int kHeight = 375;
constexpr int kEditHeight = 19;
constexpr int kLabelHeight = 14;

const QStringList kAmountColumns{"korun_o", "korun_do", "zh", "opravka_u", "opravka_d", "zh_d"};

std::vector<QueryColumn> rowColumns() {
    const auto centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    auto column = [](const char* field, const char* title, int width, Qt::Alignment values) {
        return QueryColumn{QLatin1String(field), QString::fromUtf8(title), values,
                           Qt::AlignHCenter | Qt::AlignVCenter, width};
    };
    return {
        column("rok", "RO", 40, centre),
        column("koef_o", "Koef", 30, centre),
        column("procento_o", "%", 33, centre),
        column("korun_o", "KČ", 83, right),
        column("opravka_u", "Oprávka_U", 80, right),
        column("zh", "ZH", 83, right),
        column("korun_do", "DO", 83, right),
        column("opravka_d", "Oprávka_D", 75, right),
        column("zh_d", "ZH_D", 83, right),
        column("datum_odpisu", "Dat.odpisu", 73, centre),
    };
}

// Item views leave a few pixels beside each cell's text; the grid keeps one.
class NarrowCellStyle final : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QLabel* addLabel(QWidget* panel, const QString& text, int x, int y, int width, int lines = 1) {
    auto* label = new QLabel(text, panel);
    label->setGeometry(x, y, width, kLabelHeight * lines);
    return label;
}

} // namespace

bool CardRowsGrid::hasChangedEditor() const {
    const auto* editor = qobject_cast<const QLineEdit*>(indexWidget(currentIndex()));
    return editor && editor->text() != currentIndex().data(Qt::EditRole).toString();
}

bool CardRowsGrid::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitColumns();
    return handled;
}

void CardRowsGrid::fitColumns() {
    const auto* rows = qobject_cast<const QueryTableModel*>(model());
    if (!rows)
        return;
    const auto& columns = rows->columns();
    int own = 0;
    for (const QueryColumn& column : columns)
        own += column.width;
    const int room = viewport()->width();
    if (own <= 0 || columns.empty())
        return;
    const double scale = std::max(1.0, double(room) / own);
    int used = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int width = i + 1 < columns.size() ? int(columns[i].width * scale)
                                                 : std::max(columns[i].width, room - used);
        setColumnWidth(int(i), width);
        used += width;
    }
}

void CardRowsGrid::commitOpenEditor() {
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

GridTotalsRow::GridTotalsRow(QTableView* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setFixedHeight(18);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            qOverload<>(&QWidget::update));
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

void GridTotalsRow::setCells(QHash<QString, QString> cells, const QString& description) {
    cells_ = std::move(cells);
    setToolTip(cells_.isEmpty()
                   ? description
                   : description + QStringLiteral(" Podbarvené řádky jsou zaúčtované."));
    update();
}

void GridTotalsRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(grid_->font());
    const QWidget* viewport = grid_->viewport();
    const int origin = viewport->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(origin, 0, origin + viewport->width(), 0);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setClipRect(QRect(origin, 0, viewport->width(), height()));
    const int first = origin + grid_->columnViewportPosition(0) + 3;
    if (cells_.isEmpty()) {
        painter.drawText(QRect(first, 0, viewport->width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, toolTip());
        return;
    }
    const auto* model = qobject_cast<const QueryTableModel*>(grid_->model());
    for (int column = 0; model && column < model->columnCount(); ++column) {
        const QString text = cells_.value(model->columns()[size_t(column)].field);
        if (text.isEmpty())
            continue;
        const QRect cell(origin + grid_->columnViewportPosition(column), 0,
                         grid_->columnWidth(column) - 3, height());
        painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    QFont bold = grid_->font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRect(first, 0, 100, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Celkem"));
}

Tfkarta::Tfkarta(CardWindowServices services, QWidget* parent)
    : QDialog(parent), ZQuery1(services.connection), ZQuery2(services.connection),
      ZQuery3(services.connection), ZQuery4(services.connection), services_(std::move(services)),
      commands_(dataSets(), services_.messages, services_.programSettings),
      shift_(dataSets(), services_.messages),
      plan_(dataSets(), services_.messages, services_.dateFormat),
      life_(dataSets(), services_.messages) {
    setObjectName(QStringLiteral("Tfkarta"));
    setWindowTitle(QStringLiteral("Karta položky"));
    setModal(true);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // A long plan wants a taller window and a wider grid: the window can be
    // enlarged, and the rows panel takes what it gains.
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
    setSizeGripEnabled(true);

    ZQuery4.setText(QStringLiteral("select * from def_skupiny"));
    for (const QString& field : kAmountColumns)
        ZQuery2.setDisplayFormat(field, kAmountFormat);
    inputs_ = new CardInputs(ZQuery1, ZQuery4, services_.dateFormat, services_.messages, this);

    auto panel = [this](const QSize& size) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setMinimumSize(size);
        return frame;
    };
    // The inputs' panels keep their size at the top; the rows panel grows both
    // ways and the button bar across.
    QFrame* left = panel(QSize(206, 326));
    QFrame* middle = panel(QSize(120, 326));
    QFrame* right = panel(QSize(691, 326));
    QFrame* bar = panel(QSize(1025, 37));
    left->setFixedWidth(206);
    middle->setFixedWidth(120);
    bar->setFixedHeight(37);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    grid->addWidget(left, 0, 0, Qt::AlignTop);
    grid->addWidget(middle, 0, 1, Qt::AlignTop);
    grid->addWidget(right, 0, 2);
    grid->addWidget(bar, 1, 0, 1, 3);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(2, 1);
    left->setFixedHeight(326);
    middle->setFixedHeight(326);
    buildLeftPanel(left);
    buildMiddlePanel(middle);
    buildRightPanel(right);
    buildButtonBar(bar);

    QList<QWidget*> order{suiDBEdit1,  suiDBEdit3,     suiDBEdit2,  suiDBEdit4,
                          suiDBEdit5,  suiDBEdit6,     suiDBEdit7,  suiDBEdit14,
                          suiDBEdit8,  suiDBEdit9,     suiDBEdit10, suiDBEdit11,
                          suiDBEdit15, suiDBEdit12,    suiDBEdit13, suiDBComboBox2,
                          suiDBGrid1,  suiButton6,     Porovnatmetody1,
                          suiDBLookupComboBox1,
                          suiButton1,  suiButton2,     suiButton3,  suiButton4,
                          suiButton5,  Vyrazeni};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QWidget* input : order) {
        if (input != suiDBGrid1 && !qobject_cast<QPushButton*>(input))
            input->installEventFilter(this);
    }
    // These commands write the pending input and report what they refuse, or
    // ask before dropping it; an input left for one of them does not report a
    // refusal itself. "Tisk karty" neither writes nor drops it.
    inputs_->setCommandWidgets({suiButton1, suiButton2, suiButton4, suiButton5, suiButton6,
                                Porovnatmetody1, TechZhodnoceni, SeznamZhodnoceni, Vyrazeni});
    // The improvement's buttons sit under the improvement's inputs and the
    // note; Enter passes them on like the inputs (Space presses them).
    setTabOrder(suiDBEdit14, TechZhodnoceni);
    setTabOrder(TechZhodnoceni, SeznamZhodnoceni);
    TechZhodnoceni->installEventFilter(this);
    SeznamZhodnoceni->installEventFilter(this);
}

Tfkarta::~Tfkarta() = default;

QLineEdit* Tfkarta::addEdit(QWidget* panel, const char* name, const QString& label,
                            const QRect& at, const QString& field, int kind, int labelWidth) {
    if (!label.isEmpty())
        addLabel(panel, label, at.x(), at.y() - kLabelHeight - 1,
                 labelWidth > 0 ? labelWidth : at.width() + 4);
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(at);
    inputs_->bind(edit, field, InputKind(kind));
    return edit;
}

void Tfkarta::buildLeftPanel(QWidget* panel) {
    const int text = int(InputKind::Text);
    const int date = int(InputKind::Date);
    const int number = int(InputKind::Number);
    // Sequence number and name share the first line, the inventory number and
    // the supplier the second; then the technical improvement and the note.
    suiDBEdit1 = addEdit(panel, "suiDBEdit1", QStringLiteral("Poř. číslo"),
                         QRect(6, 22, 52, kEditHeight), QStringLiteral("pora_cislo"), text);
    suiDBEdit2 = addEdit(panel, "suiDBEdit2", QStringLiteral("Název majetku"),
                         QRect(64, 22, 136, kEditHeight), QStringLiteral("nazev"), text);
    suiDBEdit3 = addEdit(panel, "suiDBEdit3", QStringLiteral("Inventární číslo"),
                         QRect(6, 68, 86, kEditHeight), QStringLiteral("cislokarty"), text);
    suiDBEdit4 = addEdit(panel, "suiDBEdit4", QStringLiteral("Dodavatel"),
                         QRect(98, 68, 102, kEditHeight), QStringLiteral("dodavatel"), text);
    suiDBEdit5 = addEdit(panel, "suiDBEdit5", QStringLiteral("Datum tech. zhodnocení"),
                         QRect(6, 114, 86, kEditHeight), QStringLiteral("dat_zhod"), date, 194);
    suiDBEdit6 = addEdit(panel, "suiDBEdit6", QStringLiteral("Doklad"),
                         QRect(6, 160, 100, kEditHeight), QStringLiteral("dokl_zhod"), text);
    suiDBEdit7 = addEdit(panel, "suiDBEdit7", QStringLiteral("Kč"),
                         QRect(112, 160, 88, kEditHeight), QStringLiteral("koruny"), number);
    suiDBEdit14 = addEdit(panel, "suiDBEdit14", QStringLiteral("Poznámka"),
                          QRect(6, 206, 194, kEditHeight), QStringLiteral("poznamka"), text);
    TechZhodnoceni = addButton(panel, "TechZhodnoceni", QStringLiteral("Technické zhodnocení"),
                               &Tfkarta::TechZhodnoceniClick);
    TechZhodnoceni->setGeometry(6, 236, 194, 26);
    SeznamZhodnoceni = addButton(panel, "SeznamZhodnoceni", QStringLiteral("Zhodnocení karty…"),
                                 &Tfkarta::SeznamZhodnoceniClick);
    SeznamZhodnoceni->setGeometry(6, 266, 194, 26);
}

void Tfkarta::buildMiddlePanel(QWidget* panel) {
    const int text = int(InputKind::Text);
    const int date = int(InputKind::Date);
    const QRect first(6, 22, 106, kEditHeight);
    auto at = [&first](int step, int extra = 0) { return first.translated(0, step * 40 + extra); };
    suiDBEdit8 = addEdit(panel, "suiDBEdit8", QStringLiteral("Vstupní cena"), at(0),
                         QStringLiteral("cena"), int(InputKind::Number));
    suiDBEdit9 = addEdit(panel, "suiDBEdit9", QStringLiteral("Dat. pořízení"), at(1),
                         QStringLiteral("datum_za"), date);
    suiDBEdit10 =
        addEdit(panel, "suiDBEdit10", QStringLiteral("Doklad"), at(2), QStringLiteral("dokl_za"), text);
    addLabel(panel, QStringLiteral("Uvedeno\ndo používání"), 6, at(3).y() - kLabelHeight - 1, 106, 2);
    suiDBEdit11 = addEdit(panel, "suiDBEdit11", QString(), at(3, kLabelHeight + 1),
                          QStringLiteral("do_pouziti"), date);
    suiDBEdit15 = addEdit(panel, "suiDBEdit15", QStringLiteral("Umístění"), at(4, kLabelHeight + 1),
                          QStringLiteral("misto"), text);
    suiDBEdit12 = addEdit(panel, "suiDBEdit12", QStringLiteral("Dat. vyřazení"),
                          at(5, kLabelHeight + 1), QStringLiteral("datum_vy"), date);
    suiDBEdit13 = addEdit(panel, "suiDBEdit13", QStringLiteral("Doklad"), at(6, kLabelHeight + 1),
                          QStringLiteral("dokl_vy"), text);
}

void Tfkarta::buildRightPanel(QWidget* rightPanel) {
    // The method, the group, the plan's buttons and the legend stand where they
    // always stood; the grid and the totals line below them take the rest.
    auto* panel = new QWidget(rightPanel);
    panel->setFixedHeight(64);
    addLabel(panel, QStringLiteral("Způsob odpisování"), 6, 6, 160);
    suiDBComboBox2 = new QComboBox(panel);
    suiDBComboBox2->setObjectName(QStringLiteral("suiDBComboBox2"));
    suiDBComboBox2->addItems(depreciationMethodNames());
    suiDBComboBox2->setGeometry(6, 21, 170, 21);
    inputs_->bindMethod(suiDBComboBox2);

    addLabel(panel, QStringLiteral("Odpisová skupina"), 190, 6, 120);
    suiDBLookupComboBox1 = new QComboBox(panel);
    suiDBLookupComboBox1->setObjectName(QStringLiteral("suiDBLookupComboBox1"));
    suiDBLookupComboBox1->setGeometry(190, 21, 110, 21);
    inputs_->bindGroup(suiDBLookupComboBox1);

    suiButton6 = new QPushButton(QStringLiteral("Generace vět odpisů"), panel);
    suiButton6->setObjectName(QStringLiteral("suiButton6"));
    suiButton6->setAutoDefault(false);
    suiButton6->setGeometry(520, 17, 165, 26);
    connect(suiButton6, &QPushButton::clicked, this, [this] { run(&Tfkarta::suiButton6Click); });

    // Beside the plan button: the two tax plans of the card as typed, side by
    // side, before a method is chosen. It writes nothing.
    Porovnatmetody1 = new QPushButton(QStringLiteral("Porovnat metody…"), panel);
    Porovnatmetody1->setObjectName(QStringLiteral("Porovnatmetody1"));
    Porovnatmetody1->setAutoDefault(false);
    Porovnatmetody1->setGeometry(390, 17, 125, 26);
    connect(Porovnatmetody1, &QPushButton::clicked, this,
            [this] { run(&Tfkarta::Porovnatmetody1Click); });

    legend = new QLabel(QStringLiteral("* RO - rok o., KČ - účetní o., DO - daňový o., "
                                       "ZH - účetní zůstat.h., ZH_D - daňová zůstat.h."),
                        panel);
    legend->setGeometry(6, 48, 679, 16);

    buildRowsGrid(rightPanel);
    totalsLine = new GridTotalsRow(suiDBGrid1, rightPanel);
    totalsLine->setObjectName(QStringLiteral("totalsLine"));
    auto* column = new QVBoxLayout(rightPanel);
    column->setContentsMargins(0, 0, 6, 6);
    column->setSpacing(2);
    column->addWidget(panel);
    auto* gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(6, 0, 0, 0);
    gridRow->addWidget(suiDBGrid1);
    column->addLayout(gridRow, 1);
    auto* totalsRow = new QHBoxLayout;
    totalsRow->setContentsMargins(6, 0, 0, 0);
    totalsRow->addWidget(totalsLine);
    column->addLayout(totalsRow);
    // The line follows the rows whatever changes them: the cycle's open, the
    // plan, the shift, a typed cell, an added row.
    connect(&ZQuery2, &Query::reset, this, &Tfkarta::updateTotalsLine);
    connect(&ZQuery2, &Query::rowChanged, this, &Tfkarta::updateTotalsLine);
    connect(&ZQuery2, &Query::rowRemoved, this, &Tfkarta::updateTotalsLine);
    connect(&ZQuery2, &Query::rowAppended, this, &Tfkarta::updateTotalsLine);
    updateTotalsLine();
}

void Tfkarta::updateTotalsLine() {
    const RowTotals totals = totalsOf(planRowAmounts(ZQuery2));
    totalsLine->setCells(totalsCells(totals), totalsText(totals));
}

void Tfkarta::buildRowsGrid(QWidget* panel) {
    rowsModel_ =
        new QueryTableModel(ZQuery2, rowColumns(), services_.dateFormat, services_.messages, this);
    rowsModel_->setEditable(true);
    // Rows belong to their card; a blank row typed in here would be stored
    // without one, so rows come only from the commands.
    rowsModel_->setAppendAllowed(false);
    // A posted year is booked history: it is shown, never changed in place.
    rowsModel_->setLockedRows(
        [](const Query& rows, int row) {
            return rows.valueAt(row, rows.fieldIndex(QStringLiteral("odepsano"))).toString() ==
                   QLatin1String("A");
        },
        QStringLiteral("Odpis zaúčtován – řádek nelze měnit"), QColor(0xc4, 0xcc, 0xd8));

    suiDBGrid1 = new CardRowsGrid(panel);
    suiDBGrid1->setObjectName(QStringLiteral("suiDBGrid1"));
    // The narrow columns ("22,25" in 33 pixels) need a slightly smaller font
    // and cells without the style's text margins.
    QFont gridFont = suiDBGrid1->font();
    gridFont.setPixelSize(10);
    suiDBGrid1->setFont(gridFont);
    auto* gridStyle = new NarrowCellStyle;
    gridStyle->setParent(suiDBGrid1);
    suiDBGrid1->setStyle(gridStyle);
    suiDBGrid1->setModel(rowsModel_);
    suiDBGrid1->setMinimumSize(300, 120);
    suiDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab passes through the grid like through any input (the arrows move
    // between its cells); F2 or typing starts editing a cell, Enter ends it.
    suiDBGrid1->setTabKeyNavigation(false);
    suiDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    suiDBGrid1->verticalHeader()->setDefaultSectionSize(20);
    suiDBGrid1->verticalHeader()->setFixedWidth(12);
    suiDBGrid1->horizontalHeader()->setHighlightSections(false);
    suiDBGrid1->horizontalHeader()->setFixedHeight(20);
    const auto& columns = rowsModel_->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        suiDBGrid1->setColumnWidth(int(i), columns[i].width);

    // Leaving a row writes it; a refused write brings the grid back to it.
    connect(suiDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (!current.isValid() || current.row() == previous.row())
                    return;
                if (!rowsModel_->goToRow(current.row()) && previous.isValid()) {
                    const int back = ZQuery2.currentRow();
                    QTimer::singleShot(0, this, [this, back, previous] {
                        suiDBGrid1->setCurrentIndex(rowsModel_->index(back, previous.column()));
                    });
                }
            });
    connect(&ZQuery2, &Query::currentChanged, this, &Tfkarta::followRowsRow);

    suiPopupMenu1 = new QMenu(this);
    Posunodpisu1 = suiPopupMenu1->addAction(QStringLiteral("Posunout odpis"));
    Posunodpisu1->setObjectName(QStringLiteral("Posunodpisu1"));
    Preruseni1 = suiPopupMenu1->addAction(QStringLiteral("Přerušit daňový odpis"));
    Preruseni1->setObjectName(QStringLiteral("Preruseni1"));
    connect(Preruseni1, &QAction::triggered, this, [this] { run(&Tfkarta::Preruseni1Click); });
    // The entry undoes an interruption of the current row's year.
    connect(suiPopupMenu1, &QMenu::aboutToShow, this, [this] {
        runCommand(services_.messages, [this] {
            Preruseni1->setText(life_.currentYearInterrupted()
                                    ? QStringLiteral("Zrušit přerušení odpisu")
                                    : QStringLiteral("Přerušit daňový odpis"));
        });
    });
    suiPopupMenu1->addSeparator();
    Uloitzznam1 = suiPopupMenu1->addAction(QStringLiteral("Přidat záznam"));
    Uloitzznam1->setObjectName(QStringLiteral("Uloitzznam1"));
    connect(Posunodpisu1, &QAction::triggered, this, [this] { run(&Tfkarta::Posunodpisu1Click); });
    connect(Uloitzznam1, &QAction::triggered, this, [this] { run(&Tfkarta::Uloitzznam1Click); });
    suiDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(suiDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        suiPopupMenu1->popup(suiDBGrid1->viewport()->mapToGlobal(pos));
    });
}

QPushButton* Tfkarta::addButton(QWidget* bar, const char* name, const QString& caption,
                                void (Tfkarta::*handler)()) {
    auto* button = new QPushButton(caption, bar);
    button->setObjectName(QLatin1String(name));
    // Enter moves the focus; it never presses a button on its own.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, handler] { run(handler); });
    return button;
}

void Tfkarta::buildButtonBar(QWidget* bar) {
    // "Nová karta" and "Klonovat záznam" at the left end, "Tisk karty",
    // "Uložit" and "Storno" at the right end.
    suiButton4 = addButton(bar, "suiButton4", QStringLiteral("Nová karta"), &Tfkarta::suiButton4Click);
    suiButton4->setFixedSize(110, 27);
    suiButton5 =
        addButton(bar, "suiButton5", QStringLiteral("Klonovat záznam"), &Tfkarta::suiButton5Click);
    suiButton5->setFixedSize(120, 27);
    Vyrazeni = addButton(bar, "Vyrazeni", QStringLiteral("Vyřazení majetku…"),
                         &Tfkarta::VyrazeniClick);
    Vyrazeni->setFixedSize(130, 27);
    suiButton3 = addButton(bar, "suiButton3", QStringLiteral("Tisk karty"), &Tfkarta::suiButton3Click);
    suiButton3->setFixedSize(100, 27);
    suiButton1 = addButton(bar, "suiButton1", QStringLiteral("Uložit"), &Tfkarta::suiButton1Click);
    suiButton1->setFixedSize(100, 27);
    suiButton1->setToolTip(QStringLiteral("Uložit kartu (Ctrl+S)"));
    suiButton2 = addButton(bar, "suiButton2", QStringLiteral("Storno"), &Tfkarta::suiButton2Click);
    suiButton2->setFixedSize(100, 27);
    suiButton2->setToolTip(QStringLiteral("Zahodit změny karty (Esc)"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(6);
    row->addWidget(suiButton4);
    row->addWidget(suiButton5);
    row->addSpacing(2);
    row->addWidget(Vyrazeni);
    row->addStretch(1);
    row->addWidget(suiButton3);
    row->addSpacing(2);
    row->addWidget(suiButton1);
    row->addSpacing(2);
    row->addWidget(suiButton2);

    // Ctrl+S is "Uložit" itself: the button's own click, so the same command
    // runs with the same checks and statements.
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    save->setObjectName(QStringLiteral("UlozitShortcut"));
    connect(save, &QShortcut::activated, suiButton1, &QPushButton::click);
}

void Tfkarta::run(void (Tfkarta::*handler)()) {
    runCommand(services_.messages, [this, handler] { (this->*handler)(); });
}

void Tfkarta::followRowsRow(int row) {
    const QModelIndex current = suiDBGrid1->currentIndex();
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    suiDBGrid1->setCurrentIndex(rowsModel_->index(row, current.isValid() ? current.column() : 0));
}

void Tfkarta::syncPlanButton() {
    suiButton6->setEnabled(commands_.planButtonEnabled());
}

bool Tfkarta::hasUnwrittenInput() const {
    return inputs_->hasUnwrittenInput() || suiDBGrid1->hasChangedEditor();
}

// --- Window events.

void Tfkarta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    run(&Tfkarta::FormShow);
    suiDBEdit1->setFocus();
}

void Tfkarta::reject() {
    done(2);
}

void Tfkarta::keyPressEvent(QKeyEvent* event) {
    // Escape never ends the window on its own: it is "Storno", which asks first.
    // (A cell editor or an open list takes its own Escape before this.)
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        suiButton2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tfkarta::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on like Tab; leaving the input writes it.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Handlers.

void Tfkarta::FormShow() {
    commands_.formShow();
    life_.rememberPlanBasis();
    syncPlanButton();
    inputs_->reload(); // the price now shows in the amount format
}

void Tfkarta::suiButton1Click() {
    suiDBGrid1->commitOpenEditor();
    // What is typed must reach the card before the cycle writes it; an input
    // that cannot be read keeps the window open.
    if (!inputs_->writePending())
        return;
    // A plan that no longer matches a corrected price, date, group or method
    // is offered for recomputation; an unchanged card is saved as it was.
    if (commands_.save() && life_.offerRecomputation(commands_.accountingMode()))
        done(1);
}

void Tfkarta::suiButton2Click() {
    if (commands_.discard())
        done(2);
}

void Tfkarta::suiButton3Click() {
    if (services_.printCard)
        services_.printCard();
}

void Tfkarta::suiButton4Click() {
    if (commands_.newCard(hasUnwrittenInput())) {
        life_.rememberPlanBasis();
        syncPlanButton();
    }
}

void Tfkarta::suiButton5Click() {
    if (commands_.cloneCard(hasUnwrittenInput())) {
        life_.rememberPlanBasis();
        syncPlanButton();
    }
}

void Tfkarta::suiButton6Click() {
    // The in-use date is checked by the plan generation itself, from its text.
    if (!inputs_->writePending(suiDBEdit11))
        return;
    if (plan_.GeneratePlan(suiDBEdit11->text(), commands_.accountingMode()))
        life_.rememberPlanBasis();
}

void Tfkarta::Porovnatmetody1Click() {
    // The comparison is of the card as typed: a price or date typed but not
    // yet left counts.
    if (!inputs_->writePending())
        return;
    const CardComparisonInput read = comparisonInputOfCard(dataSets());
    if (!read.refusal.isEmpty()) {
        services_.messages.show(Message{MessageIcon::Stop, {QStringLiteral("OK")}, read.refusal});
        return;
    }
    TfPorovnani window(read, services_.dateFormat, this);
    window.exec();
}

void Tfkarta::Posunodpisu1Click() {
    // A price typed but not yet saved is the first year's residual value.
    if (!inputs_->writePending())
        return;
    shift_.Posunodpisu(commands_.accountingMode());
}

void Tfkarta::Uloitzznam1Click() {
    commands_.addRow();
}

void Tfkarta::TechZhodnoceniClick() {
    suiDBGrid1->commitOpenEditor();
    if (!inputs_->writePending())
        return;
    life_.improve(commands_.accountingMode());
}

void Tfkarta::SeznamZhodnoceniClick() {
    suiDBGrid1->commitOpenEditor();
    if (!inputs_->writePending())
        return;
    Tfzhodnoceni dialog([this] { return life_.improvements(); },
                        [this](qint64 id) {
                            bool removed = false;
                            runCommand(services_.messages, [&] {
                                removed = life_.removeImprovement(id, commands_.accountingMode());
                            });
                            return removed;
                        },
                        services_.dateFormat, this);
    zhodnoceni = &dialog;
    dialog.exec();
    zhodnoceni = nullptr;
}

void Tfkarta::Preruseni1Click() {
    suiDBGrid1->commitOpenEditor();
    if (!inputs_->writePending())
        return;
    life_.toggleInterruption(commands_.accountingMode());
}

void Tfkarta::VyrazeniClick() {
    suiDBGrid1->commitOpenEditor();
    if (!inputs_->writePending() || !life_.mayDispose())
        return;
    // The date the card already has, else today; the document the card has.
    const Clock& clock = services_.clock;
    StoredDisposal initial;
    const QDate typed = ZQuery1.asDate(QStringLiteral("datum_vy"));
    initial.date = typed.isValid() ? typed : clock.today();
    initial.document = ZQuery1.asString(QStringLiteral("dokl_vy")).trimmed();
    const std::optional<StoredDisposal> recorded = life_.disposal();
    if (recorded)
        initial.reason = recorded->reason;
    Tfvyrazeni dialog(initial, recorded.has_value(), services_.dateFormat, services_.messages,
                      this);
    vyrazeni = &dialog;
    const int result = dialog.exec();
    vyrazeni = nullptr;
    if (result == Tfvyrazeni::Undo) {
        if (life_.undoDisposal(commands_.accountingMode()))
            inputs_->reload();
        return;
    }
    if (result != QDialog::Accepted)
        return;
    const std::optional<double> residual =
        life_.dispose(dialog.disposal(), commands_.accountingMode());
    if (!residual)
        return;
    inputs_->reload(); // the card's date and document of disposal
    services_.messages.show(
        infoMessage(QStringLiteral("Daňová zůstatková cena při vyřazení: %1 Kč")
                        .arg(formatNumber(*residual, kAmountFormat))));
}

} // namespace kelvo
