#pragma once

#include "reports/printcommands.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelvo {

class MessageService;

// "Inventura", the dialog that asks for the date of the inventory list. It is
// created once and reused, so the typed date stays from one use to the next.
// "OK" is refused while the text is no date: an empty list printed for it
// would pass for a real inventory.
class Tfinventura final : public QDialog {
    Q_OBJECT
  public:
    explicit Tfinventura(MessageService& messages, QWidget* parent = nullptr);

    // The date edit's two readings: its text exactly as shown, and that text
    // read as a date (invalid when it is none).
    InventoryDate inventoryDate() const;

    QLabel* Label1 = nullptr;
    QLineEdit* DateEdit1 = nullptr;  // a masked day.month.year input
    QToolButton* calendarButton = nullptr;
    QPushButton* suiButton1 = nullptr;  // "OK", result 1
    QPushButton* suiButton2 = nullptr;  // "Storno", result 2

  private:
    void suiButton1Click();
    void dropDownCalendar();

    MessageService& messages_;
};

} // namespace kelvo
