#pragma once

#include "core/formats.h"
#include "depreciation/methodcomparison.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kelvo {

// "Porovnání metod odpisování": the straight-line and the accelerated tax plan
// of the card's price, group and year of putting into use side by side, one row
// per year and a row of totals, with the difference, the cumulative difference
// and what it means for tax at the rate in the spin box. It reads nothing
// itself and writes nothing; the rate recomputes the tax columns at once.
class TfPorovnani final : public QDialog {
    Q_OBJECT
  public:
    TfPorovnani(const CardComparisonInput& card, const DateFormat& dateFormat,
                QWidget* parent = nullptr);

    // Columns of the table; the last row holds the totals.
    enum Column {
        Year,
        StraightLine,
        Accelerated,
        Difference,
        Cumulative,
        DeferredTax,
        YearTax,
        ColumnCount
    };

    QLabel* hlavicka = nullptr;          // what the plans are computed from
    QDoubleSpinBox* sazbaDane = nullptr; // the tax rate in per cent
    QTableWidget* tabulka = nullptr;
    QLabel* poznamky = nullptr;   // a method without a plan, and why
    QLabel* vysvetleni = nullptr; // what the tax columns mean
    QPushButton* zavrit = nullptr;

  private:
    void fill();

    MethodPlan straightLine_;
    MethodPlan accelerated_;
};

} // namespace kelvo
