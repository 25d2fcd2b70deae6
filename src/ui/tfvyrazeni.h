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
// Enter confirms, Escape cancels.
class Tfvyrazeni final : public QDialog {
    Q_OBJECT
  public:
    // The three reasons in list order.
    static const QStringList& reasons();

    Tfvyrazeni(const StoredDisposal& initial, const DateFormat& dateFormat,
               MessageService& messages, QWidget* parent = nullptr);

    // What the dialog holds; the date is invalid while its text cannot be read.
    StoredDisposal disposal() const;

    QLineEdit* datum = nullptr;
    QLineEdit* doklad = nullptr;
    QComboBox* duvod = nullptr;
    QPushButton* okButton = nullptr;     // "OK"
    QPushButton* cancelButton = nullptr; // "Storno"

  public slots:
    void accept() override;

  private:
    const DateFormat& dateFormat_;
    MessageService& messages_;
};

} // namespace kelvo
