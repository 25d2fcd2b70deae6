#pragma once

#include <QStringList>

namespace kelvo {

class Connection;

// The numbers a new card is offered, so that the user need not look up the
// last card's: empty where nothing can be offered.
struct OfferedNumbers {
    QString sequenceNumber;
    QString inventoryNumber;
};

// The number after the highest of `numbers`: the last run of digits of each
// (blanks around it ignored) is read as a whole number, and the number whose run
// is the highest (the later one of equals) gets its run increased by one, kept
// at least as wide as it was ("INV-0042" gives "INV-0043", "2024/099" gives
// "2024/100", "9" gives "10"). With `wholeNumbersOnly` only numbers of nothing but
// digits count. Empty when no number counts or the result would be longer than
// `maxLength`.
QString numberAfterHighest(const QStringList& numbers, bool wholeNumbersOnly, int maxLength);

// The sequence number and the inventory number after the highest of all cards
// (discarded ones too, so that no number is offered twice). One select.
OfferedNumbers offeredNumbers(Connection& connection);

} // namespace kelvo
