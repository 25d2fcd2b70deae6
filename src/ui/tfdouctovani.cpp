/*
 * Asks for the year to post. LatePosting offers the starting year and judges the typed text, while
 * the dialog only steps the number with Up and Down and ends with 1 or 2, keeping the accepted
 * year for year().
 */
#include "ui/tfdouctovani.h"

#include "depreciation/lateposting.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvo {

Tfdouctovani::Tfdouctovani(const LatePosting& posting, QWidget* parent)
    : QDialog(parent), posting_(posting) {
    setObjectName(QStringLiteral("Tfdouctovani"));
    setWindowTitle(QStringLiteral("Doúčtování odpisů"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("&Rok, jehož nezaúčtované odpisy se mají zaúčtovat:"), this);
    Edit1 = new QLineEdit(QString::number(posting_.defaultYear()), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(4);
    Edit1->setAlignment(Qt::AlignCenter);
    Label1->setBuddy(Edit1);
    suiButton1 = new QPushButton(QStringLiteral("OK"), this);
    suiButton2 = new QPushButton(QStringLiteral("Storno"), this);
    suiButton1->setDefault(true);
    suiButton1->setAutoDefault(true);
    suiButton2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    // The year is typed over at once: it has the focus, selected.
    Edit1->setFocus();
    Edit1->selectAll();
    setTabOrder(Edit1, suiButton1);
    setTabOrder(suiButton1, suiButton2);

    connect(suiButton1, &QPushButton::clicked, this, &Tfdouctovani::suiButton1Click);
    // Esc goes through QDialog's reject and ends with 0, not the 2 of "Storno".
    connect(suiButton2, &QPushButton::clicked, this, [this] { done(2); });
}

void Tfdouctovani::keyPressEvent(QKeyEvent* event) {
    // The line edit leaves Up and Down to its window: they step the year.
    const int step = event->key() == Qt::Key_Up ? 1 : event->key() == Qt::Key_Down ? -1 : 0;
    bool isNumber = false;
    // Only Up and Down read the text; any other key leaves isNumber false and goes to QDialog,
    // which takes Enter and Esc. Up on "2023" shows "2024"; text that is no number passes the key
    // on unchanged.
    const int shown = step != 0 ? Edit1->text().trimmed().toInt(&isNumber) : 0;
    if (!isNumber) {
        QDialog::keyPressEvent(event);
        return;
    }
    Edit1->setText(QString::number(shown + step));
    Edit1->selectAll();
}

void Tfdouctovani::suiButton1Click() {
    // readYear decides; a refusal shows no message here and only puts the selected text back under
    // the cursor.
    const std::optional<int> typed = posting_.readYear(Edit1->text());
    if (!typed) {
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    year_ = *typed;
    // year_ is set before done(1), so year() holds it when exec returns 1.
    done(1);
}

} // namespace kelvo
