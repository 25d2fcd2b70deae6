#pragma once

#include "reports/firmdata.h"

#include <functional>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvo {

class MessageService;

// "Údaje o firmě": the firm's name, numbers, address and logo that every print
// offers its template. It reads the saved data when it opens and keeps them
// at "OK", once they pass the checks; "Storno" keeps nothing. Nothing is
// written to the database before the first "OK", not even a table.
class TfFirma final : public QDialog {
    Q_OBJECT
  public:
    TfFirma(Connection& connection, MessageService& messages, QWidget* parent = nullptr);

    // Shows the saved data and runs the dialog modally: 1 after "OK", 2 after
    // "Storno" or the title bar's close button.
    int edit();

    FirmData typed() const;

    // Asks for the logo's file; the file dialog unless a test sets another.
    std::function<QString(const QString& current)> chooseLogo;

    QLineEdit* nameEdit = nullptr;
    QLineEdit* icoEdit = nullptr;
    QLineEdit* dicEdit = nullptr;
    QPlainTextEdit* addressEdit = nullptr;
    QLineEdit* logoEdit = nullptr;
    QPushButton* chooseButton = nullptr; // "Vybrat…"
    QLabel* logoPreview = nullptr;
    QPushButton* okButton = nullptr;     // "OK", result 1
    QPushButton* cancelButton = nullptr; // "Storno", result 2

  private:
    void show(const FirmData& data);
    void okClick();
    void chooseClick();
    void showLogo();

    FirmStore store_;
    MessageService& messages_;
};

} // namespace kelvo
