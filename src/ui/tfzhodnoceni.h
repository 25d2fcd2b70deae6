#pragma once

#include "card/lifeevents.h"
#include "core/formats.h"

#include <functional>
#include <QDialog>

class QPushButton;
class QTableWidget;

namespace kelvo {

// "Technická zhodnocení karty": the improvements recorded for the card shown in
// the card window, with a way to remove a wrongly entered one. Opened from the
// card window inside its editing cycle; a removal recomputes the plan at once,
// and "Storno" of the card window undoes it.
class Tfzhodnoceni final : public QDialog {
    Q_OBJECT
  public:
    // `list` reads the card's improvements, `remove` removes one by its id and
    // recomputes (false when refused; the refusal has been shown).
    Tfzhodnoceni(std::function<std::vector<StoredImprovement>()> list,
                 std::function<bool(qint64)> remove, const DateFormat& dateFormat,
                 QWidget* parent = nullptr);

    QTableWidget* table = nullptr;
    QPushButton* removeButton = nullptr; // "Odebrat"
    QPushButton* closeButton = nullptr;  // "Zavřít"

    // Removes the improvement of the table's current row.
    void removeCurrent();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void reload();

    std::function<std::vector<StoredImprovement>()> list_;
    std::function<bool(qint64)> remove_;
    const DateFormat& dateFormat_;
    std::vector<StoredImprovement> shown_;
};

} // namespace kelvo
