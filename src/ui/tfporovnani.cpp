/*
 * Builds the method comparison dialog. The constructor computes both tax plans once from the
 * card's input, lays out the header, the rate spin box, the table, the notes and the close button,
 * and then calls fill. fill asks compareMethods for the rows at the current rate and rewrites
 * every cell of the table. It is connected to the spin box's valueChanged, so each change of rate
 * rebuilds the whole table from the two stored plans. Two helpers format the number of years in
 * Czech and make read-only cells.
 */
#include "ui/tfporovnani.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvo {
namespace {

// Picks the Czech plural form: 1 gives "1 rok", 2 to 4 give "roky", and every other value,
// including 0, negatives and 5 upward, gives "let". For example, 5 becomes "5 let".
QString yearsText(int years) {
    if (years == 1)
        return QStringLiteral("1 rok");
    if (years >= 2 && years <= 4)
        return QStringLiteral("%1 roky").arg(years);
    return QStringLiteral("%1 let").arg(years);
}

// The flags leave out ItemIsEditable, so the cell can be selected but not edited. The new item
// passes to the table when setItem receives it.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment, bool bold) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    return item;
}

} // namespace

// The two plans are computed once in the member initialisers. fill then reuses them on every rate
// change and only recomputes the comparison.
TfPorovnani::TfPorovnani(const CardComparisonInput& card, const DateFormat& dateFormat,
                         QWidget* parent)
    : QDialog(parent), straightLine_(taxPlan(card.input, DepreciationMethod::StraightLine)),
      accelerated_(taxPlan(card.input, DepreciationMethod::Accelerated)) {
    setObjectName(QStringLiteral("TfPorovnani"));
    setWindowTitle(QStringLiteral("Porovnání metod odpisování"));
    setModal(true);
    resize(860, 420);

    auto* layout = new QVBoxLayout(this);
    hlavicka =
        new QLabel(QStringLiteral("Vstupní cena %1 Kč, odpisová skupina %2 (%3), "
                                  "uvedeno do používání %4. Daňové odpisy po letech:")
                       .arg(formatNumber(card.input.price, kAmountFormat), card.groupLabel,
                            yearsText(card.input.years), dateFormat.format(card.input.inUse)),
                   this);
    hlavicka->setObjectName(QStringLiteral("hlavicka"));
    hlavicka->setWordWrap(true);
    layout->addWidget(hlavicka);

    auto* rateLine = new QHBoxLayout;
    auto* rateLabel = new QLabel(QStringLiteral("Sazba daně z příjmů:"), this);
    sazbaDane = new QDoubleSpinBox(this);
    sazbaDane->setObjectName(QStringLiteral("sazbaDane"));
    sazbaDane->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    sazbaDane->setRange(0, 100);
    sazbaDane->setDecimals(2);
    sazbaDane->setSingleStep(1);
    sazbaDane->setSuffix(QStringLiteral(" %"));
    // This value is set before valueChanged is connected at the end of the constructor, so it does
    // not trigger fill. fill is called explicitly there instead.
    sazbaDane->setValue(21);
    rateLabel->setBuddy(sazbaDane);
    rateLine->addWidget(rateLabel);
    rateLine->addWidget(sazbaDane);
    rateLine->addStretch();
    layout->addLayout(rateLine);

    tabulka = new QTableWidget(this);
    tabulka->setObjectName(QStringLiteral("tabulka"));
    tabulka->setColumnCount(ColumnCount);
    tabulka->setHorizontalHeaderLabels({
        QStringLiteral("Rok"),
        QStringLiteral("Rovnoměrný odpis"),
        QStringLiteral("Zrychlený odpis"),
        QStringLiteral("Rozdíl (Z − R)"),
        QStringLiteral("Rozdíl kumulovaně"),
        QStringLiteral("Odložená daň"),
        QStringLiteral("Daňový efekt roku"),
    });
    tabulka->verticalHeader()->hide();
    tabulka->setSelectionMode(QAbstractItemView::SingleSelection);
    tabulka->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabulka->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every column stretches to share the width, except the year column, which only fits its
    // contents.
    tabulka->horizontalHeader()->setSectionResizeMode(Year, QHeaderView::ResizeToContents);
    layout->addWidget(tabulka, 1);

    QStringList notes;
    // Collects the notes of the straight-line plan, then the accelerated one, skipping empty ones.
    // The label stays hidden when neither plan has a note.
    for (const MethodPlan* plan : {&straightLine_, &accelerated_})
        if (!plan->note.isEmpty())
            notes << plan->note;
    poznamky = new QLabel(notes.join(QLatin1Char('\n')), this);
    poznamky->setObjectName(QStringLiteral("poznamky"));
    poznamky->setWordWrap(true);
    poznamky->setStyleSheet(QStringLiteral("color: #a00000;"));
    poznamky->setVisible(!notes.isEmpty());
    layout->addWidget(poznamky);

    vysvetleni = new QLabel(
        QStringLiteral("Rozdíl je zrychlený odpis minus rovnoměrný. Odložená daň je daň, kterou "
                       "firma se zrychleným odpisem do konce roku zaplatila méně; zaplatí ji v "
                       "dalších letech. Daňový efekt roku: kladný firma v daném roce ušetří, "
                       "záporný v daném roce zaplatí navíc."),
        this);
    vysvetleni->setObjectName(QStringLiteral("vysvetleni"));
    vysvetleni->setWordWrap(true);
    layout->addWidget(vysvetleni);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    zavrit = new QPushButton(QStringLiteral("Zavřít"), this);
    zavrit->setObjectName(QStringLiteral("zavrit"));
    // Keeps the close button from becoming the dialog's default button when it takes focus.
    zavrit->setAutoDefault(false);
    buttons->addWidget(zavrit);
    layout->addLayout(buttons);
    connect(zavrit, &QPushButton::clicked, this, &QDialog::accept);

    connect(sazbaDane, &QDoubleSpinBox::valueChanged, this, &TfPorovnani::fill);
    fill();
}

void TfPorovnani::fill() {
    const MethodComparison comparison =
        compareMethods(straightLine_, accelerated_, sazbaDane->value());
    // An empty optional shows as an empty cell, so a value the comparison leaves out stays blank
    // rather than showing 0.
    const auto amount = [](const std::optional<double>& value) {
        return value ? formatNumber(*value, kAmountFormat) : QString();
    };
    const auto putRow = [&](int row, const QString& year, const MethodComparisonRow& values,
                            bool bold) {
        tabulka->setItem(row, Year, cell(year, Qt::AlignHCenter, bold));
        // Member pointers listed in the order of the Column enum. The index c - StraightLine maps
        // column StraightLine (1) to straightLine and column YearTax (6) to yearTax, so this array
        // must follow the enum.
        const std::optional<double> MethodComparisonRow::*columns[] = {
            &MethodComparisonRow::straightLine, &MethodComparisonRow::accelerated,
            &MethodComparisonRow::difference,   &MethodComparisonRow::cumulative,
            &MethodComparisonRow::deferredTax,  &MethodComparisonRow::yearTax,
        };
        for (int c = StraightLine; c < ColumnCount; ++c)
            tabulka->setItem(row, c,
                             cell(amount(values.*columns[c - StraightLine]), Qt::AlignRight, bold));
    };

    const int years = int(comparison.years.size());
    // One extra row holds the totals. Five years give rows 0 to 4 and the total row at index 5;
    // with no years the table holds only the total row. Calling setItem again replaces the old
    // items, so a rate change rewrites the cells in place.
    tabulka->setRowCount(years + 1);
    for (int i = 0; i < years; ++i)
        putRow(i, QString::number(comparison.years[size_t(i)].year), comparison.years[size_t(i)],
               false);
    putRow(years, QStringLiteral("Celkem"), comparison.total, true);
}

} // namespace kelvo
