/*
 * Collects the date, document and reason of a disposal in a modal form and returns them as a
 * StoredDisposal. The constructor fills the fields from `initial`. disposal() reads them back,
 * trimming the texts and parsing the date with the shared DateFormat. accept() calls disposal() to
 * refuse an unreadable date before it closes the dialog. "Zrušit vyřazení" ends the dialog through
 * done(Undo), so exec() gives 1 after OK, 0 after Storno and Undo after a taken-back disposal.
 */
#include "ui/tfvyrazeni.h"

#include <algorithm>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

// Built once as a function-local static and shared by the combo box and by the lookup of the
// initial reason, so both use the same order.
const QStringList& Tfvyrazeni::reasons() {
    static const QStringList list{QStringLiteral("prodej"), QStringLiteral("likvidace"),
                                  QStringLiteral("jiný")};
    return list;
}

Tfvyrazeni::Tfvyrazeni(const StoredDisposal& initial, bool recorded, const DateFormat& dateFormat,
                       MessageService& messages, QWidget* parent)
    : QDialog(parent), dateFormat_(dateFormat), messages_(messages) {
    setObjectName(QStringLiteral("Tfvyrazeni"));
    setWindowTitle(QStringLiteral("Vyřazení majetku"));
    setModal(true);

    datum = new QLineEdit(dateFormat_.format(initial.date), this);
    datum->setObjectName(QStringLiteral("datum"));
    doklad = new QLineEdit(initial.document, this);
    doklad->setObjectName(QStringLiteral("doklad"));
    doklad->setMaxLength(12); // vyrazeni.doklad and karta.dokl_vy hold 12 characters
    duvod = new QComboBox(this);
    duvod->setObjectName(QStringLiteral("duvod"));
    duvod->addItems(reasons());
    // indexOf gives -1 for a reason outside the list, and max turns that into 0. A stored reason
    // that is empty or unknown therefore shows as "prodej".
    duvod->setCurrentIndex(std::max(0, int(reasons().indexOf(initial.reason))));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Datum vyřazení"), datum);
    form->addRow(QStringLiteral("D&oklad"), doklad);
    form->addRow(QStringLiteral("Dův&od"), duvod);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Storno"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    // OK is connected to the overridden accept(), so the date check runs before the dialog closes.
    // Enter reaches OK as well, because it is the default button and neither other button is
    // auto-default.
    connect(okButton, &QPushButton::clicked, this, &Tfvyrazeni::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    undoButton = new QPushButton(QStringLiteral("Zrušit vyřazení"), this);
    undoButton->setObjectName(QStringLiteral("undoButton"));
    undoButton->setAutoDefault(false);
    undoButton->setVisible(recorded);
    connect(undoButton, &QPushButton::clicked, this, [this] { done(Undo); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(undoButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("V roce vyřazení se uplatní polovina ročního "
                                                "daňového odpisu, v dalších letech už žádný."),
                                 this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    datum->setFocus();
    datum->selectAll();
}

// The reason is the combo's shown text. The combo is not editable, so the text is always one of
// reasons().
StoredDisposal Tfvyrazeni::disposal() const {
    return StoredDisposal{dateFormat_.parse(datum->text().trimmed()), doklad->text().trimmed(),
                          duvod->currentText()};
}

void Tfvyrazeni::accept() {
    // The date text is parsed again here. On failure a Stop message quotes the trimmed text, and
    // the date field gets focus with its text selected so it can be retyped. The dialog stays
    // open.
    if (!disposal().date.isValid()) {
        messages_.show(Message{
            MessageIcon::Stop,
            {QStringLiteral("OK")},
            QStringLiteral("Datum vyřazení „%1“ není platné datum.").arg(datum->text().trimmed())});
        datum->setFocus();
        datum->selectAll();
        return;
    }
    QDialog::accept();
}

} // namespace kelvo
