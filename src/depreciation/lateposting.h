#pragma once

#include "core/clock.h"
#include "core/messageservice.h"
#include "db/query.h"

#include <functional>
#include <optional>

namespace kelvo {

// "Doúčtování odpisů": posts the rows of a chosen past year that are not yet
// posted. "Provést odpisy" refuses a year once any of its rows is posted, so
// the rows of a card entered after that posting would otherwise stay open for
// good. The rows are listed and confirmed as in the yearly posting, and marked
// with today's date at midnight in the same way; rows posted before keep
// their flag and date.
class LatePosting {
  public:
    // Shows the open data set of the rows to be posted (ordered by inventory
    // number) in the depreciation list report and returns when it is closed.
    using PrintPostingList = std::function<void(Query& rowsToPost)>;

    LatePosting(Connection& connection, MessageService& messages, const Clock& clock,
                PrintPostingList printPostingList);

    // The year offered first: the previous calendar year, as the yearly posting takes.
    int defaultYear() const;

    // Reads the year as the user typed it: four digits of a year that has
    // ended. Otherwise says why and returns nothing.
    std::optional<int> readYear(const QString& typed) const;

    // Lists the unposted rows of `year`, asks, and posts them. Returns true
    // when rows were posted.
    bool post(int year);

  private:
    // Why `year` cannot be posted, or an empty text.
    QString refusal(int year) const;

    Connection& connection_;
    MessageService& messages_;
    const Clock& clock_;
    PrintPostingList printPostingList_;
};

} // namespace kelvo
