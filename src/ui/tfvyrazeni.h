#pragma once

#include "card/lifeevents.h"
#include "core/formats.h"
#include "core/messageservice.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelvo {

// "Vyřazení majetku": the date, document and reason of a disposal, asked by the
// card window before it records one. The date is typed in the program's short
// date format; "OK" refuses a date it cannot read and keeps the dialog open.
// Enter confirms, Escape cancels. For a card already disposed of it also
// offers to take the disposal back.
class Tfvyrazeni final : public QDialog {
    Q_OBJECT
  public:
    // The three reasons in list order.
    static const QStringList& reasons();

    // What exec() returns after "Zrušit vyřazení".
    static constexpr int Undo = 2;

    // `recorded` shows "Zrušit vyřazení", which takes back the card's disposal.
    Tfvyrazeni(const StoredDisposal& initial, bool recorded, const DateFormat& dateFormat,
               MessageService& messages, QWidget* parent = nullptr);

    // What the dialog holds; the date is invalid while its text cannot be read.
    StoredDisposal disposal() const;

    QLineEdit* datum = nullptr;
    QLineEdit* doklad = nullptr;
    QComboBox* duvod = nullptr;
    QPushButton* okButton = nullptr;     // "OK"
    QPushButton* cancelButton = nullptr; // "Storno"
    QPushButton* undoButton = nullptr;   // "Zrušit vyřazení", for a recorded disposal

  public slots:
    void accept() override;

  private:
    const DateFormat& dateFormat_;
    MessageService& messages_;
};

} // namespace kelvo
