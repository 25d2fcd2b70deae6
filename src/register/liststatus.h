#pragma once

#include <QStringList>

namespace kelvo {

class AssetList;

// What the main window's status bar says about the cards listed.
struct ListStatus {
    int cards = 0;
    double inputPrice = 0; // the sum of their "cena"
    bool discardedShown = false;
};

// Read from the rows the list holds; sends nothing.
ListStatus listStatus(const AssetList& list);

// The status bar's three texts: the count, the sum of input prices, the filter.
QStringList statusTexts(const ListStatus& status);

// Column widths and order of the list as the user left them, kept in
// kelvo.ini in a section of their own.
inline const QString kListLayoutSection = QStringLiteral("Seznam");
inline const QString kListLayoutKey = QStringLiteral("Sloupce");

struct ListColumnLayout {
    QString field;
    int width = 0;
};

// "cislokarty:87,nazev:295,…": the shown columns left to right with their widths.
QString listLayoutText(const std::vector<ListColumnLayout>& columns);
// Reads that text back, keeping only `fields` (any letter case, each once) with
// a width a user can have dragged; anything else in the text is passed over.
std::vector<ListColumnLayout> parseListLayout(const QString& text, const QStringList& fields);

} // namespace kelvo
