#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvo {

class LatePosting;

// "Doúčtování odpisů", the dialog that asks for the year whose unposted rows
// are to be posted. It offers the previous calendar year; Up and Down step the
// year, Enter confirms, Esc cancels. "OK" is refused (the dialog stays open)
// while the text is not a year that has ended.
class Tfdouctovani final : public QDialog {
    Q_OBJECT
  public:
    explicit Tfdouctovani(const LatePosting& posting, QWidget* parent = nullptr);

    // The year accepted by "OK".
    int year() const { return year_; }

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;        // the year
    QPushButton* suiButton1 = nullptr; // "OK", result 1
    QPushButton* suiButton2 = nullptr; // "Storno", result 2

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void suiButton1Click();

    const LatePosting& posting_;
    int year_ = 0;
};

} // namespace kelvo
