/*
 * Checks numberAfterHighest against a table of cases, each giving the existing numbers, whether
 * only whole numbers count, and the expected next number. The cases expect the highest number by
 * the value of its last run of digits 0–9, with its zeros and surrounding text kept, the later of
 * equal numbers winning, and an empty result when nothing qualifies.
 */
#include "card/nextnumbers.h"

#include <gtest/gtest.h>

using namespace kelvo;

namespace {

struct NextNumberCase {
    const char* what;
    QStringList numbers;
    bool wholeNumbersOnly;
    const char* next;
};

// Lets gtest name a failing case by its what text.
void PrintTo(const NextNumberCase& c, std::ostream* os) {
    *os << c.what;
}

class NextNumberTest : public ::testing::TestWithParam<NextNumberCase> {};

TEST_P(NextNumberTest, FollowsTheHighestNumbersPattern) {
    const NextNumberCase& c = GetParam();
    // The 12 is the column width: "ABCDEFGHIJ99" would grow to 13 characters and gives an empty
    // result, while "ABCDEFGHIJ98" still fits.
    EXPECT_EQ(numberAfterHighest(c.numbers, c.wholeNumbersOnly, 12), QString::fromUtf8(c.next));
}

const NextNumberCase kCases[] = {
    {"no cards", {}, false, ""},
    {"no number has a digit", {"", "bez čísla"}, false, ""},
    {"zeros kept", {"INV-0042"}, false, "INV-0043"},
    {"highest by value, not as text", {"I10", "I9", "I2"}, false, "I11"},
    {"highest whatever its prefix", {"INV-0042", "X-7", "INV-0007"}, false, "INV-0043"},
    {"a run of nines grows", {"INV-099"}, false, "INV-100"},
    {"without zeros it grows too", {"INV-99"}, false, "INV-100"},
    {"the last run of digits counts", {"2024/017"}, false, "2024/018"},
    {"text after the digits stays", {"INV-0042/A"}, false, "INV-0043/A"},
    {"the later of equal numbers", {"A-5", "B-5"}, false, "B-6"},
    {"blanks around are dropped", {" INV-7  "}, false, "INV-8"},
    {"longer than the column", {"ABCDEFGHIJ99"}, false, ""},
    {"as long as the column", {"ABCDEFGHIJ98"}, false, "ABCDEFGHIJ99"},
    {"digits of another script are text", {"INV-٤٢"}, false, ""},
    {"sequence numbers: whole numbers only", {"10", "9", "12a", "x15"}, true, "11"},
    {"sequence numbers keep their zeros", {"0042", "7"}, true, "0043"},
    {"sequence numbers: none whole", {"12a", ""}, true, ""},
};

INSTANTIATE_TEST_SUITE_P(Numbers, NextNumberTest, ::testing::ValuesIn(kCases));

} // namespace
