/*
 * Shows a card's improvements in a read-only three-column table and removes the selected one
 * through a callback. The dialog keeps no data of its own. reload() asks `list_` for the current
 * improvements, keeps them in `shown_` and rebuilds the table, so table row i is element i of
 * `shown_`. removeCurrent() maps the current row to its id in `shown_`, passes the id to `remove_`
 * and then reloads. Both the Delete key and "Odebrat" lead to removeCurrent().
 */
#include "ui/tfzhodnoceni.h"

#include "core/formats.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvo {

Tfzhodnoceni::Tfzhodnoceni(std::function<std::vector<StoredImprovement>()> list,
                           std::function<bool(qint64)> remove, const DateFormat& dateFormat,
                           QWidget* parent)
    : QDialog(parent), list_(std::move(list)), remove_(std::move(remove)), dateFormat_(dateFormat) {
    setObjectName(QStringLiteral("Tfzhodnoceni"));
    setWindowTitle(QStringLiteral("Technická zhodnocení karty"));
    setModal(true);

    // The table starts with no rows; reload() sets the count.
    table = new QTableWidget(0, 3, this);
    table->setObjectName(QStringLiteral("table"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Datum"), QStringLiteral("Doklad"), QStringLiteral("Kč")});
    // Cells cannot be edited and only one whole row can be selected, so the current row always
    // stands for one improvement.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);

    removeButton = new QPushButton(QStringLiteral("Odebrat"), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    // Neither button is auto-default, so Enter presses neither of them.
    removeButton->setAutoDefault(false);
    closeButton = new QPushButton(QStringLiteral("Zavřít"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoDefault(false);
    connect(removeButton, &QPushButton::clicked, this, &Tfzhodnoceni::removeCurrent);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(removeButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Po odebrání zhodnocení se odpisy hned přepočítají "
                                                "(klávesa Delete)."),
                                 this));
    layout->addWidget(table);
    layout->addLayout(buttons);
    resize(380, 240);
    // Fills the table before the dialog is first shown.
    reload();
}

void Tfzhodnoceni::reload() {
    shown_ = list_();
    // setRowCount drops the rows past the new count, so a shorter list after a removal leaves no
    // old rows behind. Every remaining cell is replaced by setItem.
    table->setRowCount(int(shown_.size()));
    for (size_t i = 0; i < shown_.size(); ++i) {
        const StoredImprovement& s = shown_[i];
        auto* amount = new QTableWidgetItem(formatNumber(s.amount, kAmountFormat));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(int(i), 0, new QTableWidgetItem(dateFormat_.format(s.date)));
        table->setItem(int(i), 1, new QTableWidgetItem(s.document));
        table->setItem(int(i), 2, amount);
    }
    // The first row becomes current, so removeCurrent has a row at once. When the list is empty
    // the button is disabled instead.
    if (!shown_.empty())
        table->setCurrentCell(0, 0);
    removeButton->setEnabled(!shown_.empty());
}

void Tfzhodnoceni::removeCurrent() {
    const int row = table->currentRow();
    // A current row of -1 (none) or one past `shown_` does nothing.
    if (row < 0 || row >= int(shown_.size()))
        return;
    // The result of remove_ is ignored. A refusal has already been shown by the callback, and
    // reload() shows the list as it now stands.
    remove_(shown_[size_t(row)].id);
    reload();
}

void Tfzhodnoceni::keyPressEvent(QKeyEvent* event) {
    // Delete is handled and accepted here, so QDialog never receives it. Every other key, Escape
    // included, goes on to QDialog.
    if (event->key() == Qt::Key_Delete) {
        removeCurrent();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kelvo
