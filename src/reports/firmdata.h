#pragma once

#include "db/connection.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kelvo {

// The firm whose register this is, as its prints name it.
struct FirmData {
    QString name;
    QString ico;     // identification number: 8 digits, the last a check digit
    QString dic;     // tax number: "CZ" and 8 to 10 digits
    QString address; // as typed, lines and all
    QString logo;    // the picture's file name

    bool isEmpty() const {
        return name.isEmpty() && ico.isEmpty() && dic.isEmpty() && address.isEmpty() &&
               logo.isEmpty();
    }
    bool operator==(const FirmData&) const = default;
};

// The data as it is kept: every value trimmed, blanks taken out of the
// numbers and the "CZ" of the tax number in capitals.
FirmData normalizedFirmData(FirmData data);

// Why the (normalized) data cannot be kept, as a Czech sentence; empty when it
// can. Every value may be left empty.
QString firmDataProblem(const FirmData& data);

// Whether an 8-digit identification number has the right check digit.
bool icoCheckDigitHolds(const QString& ico);

// The report variables every print gets: firma_nazev, firma_ico, firma_dic,
// firma_adresa (its lines joined by ", ", as headers print it on one line) and
// firma_logo, each as a quoted text expression.
QList<QPair<QString, QString>> firmVariables(const FirmData& data);

// Keeps the firm data in the table "firma", which the first save creates: a
// database where nobody ever saved them has no such table, and reading them
// there gives empty data without creating anything.
class FirmStore {
  public:
    explicit FirmStore(Connection& connection) : connection_(connection) {}

    // One select; empty data when the table does not exist yet.
    FirmData read();
    // Creates the table when missing and keeps `data` (normalized) as its one
    // row. The caller has checked it with firmDataProblem().
    void save(const FirmData& data);

  private:
    Connection& connection_;
};

} // namespace kelvo
