// Finding text in the prepared pages, as the preview's find bar does.
#include "reportfixture.h"

#include "reports/datasource.h"
#include "reports/pagemodel.h"

namespace kelvo::test {
namespace {

// Three pages of ten rows, each page's runs: the ten rows, then "Strana n z N".
TEST(PageSearch, FindsForwardFromAPlaceIgnoringCaseWithinThePagesAsked) {
    EngineFixture f;
    MemoryDataSource rows{{QStringLiteral("NAZEV")}};
    for (int i = 1; i <= 25; ++i)
        rows.addRow({QStringLiteral("Položka %1").arg(i)});
    ASSERT_TRUE(f.prepare(kTenRowsToAPage, &rows));
    const PageModel& model = f.engine.pageModel();
    ASSERT_EQ(model.pageCount(), 3);

    const struct {
        const char* needle;
        int fromPage, fromRun, toPage;
        TextMatch found;
    } cases[] = {
        {"POLOŽKA 2", 0, 0, INT_MAX, {0, 1}},
        {"položka 2", 0, 2, INT_MAX, {1, 9}}, // past the first: "Položka 20"
        {"položka 2", 2, 5, INT_MAX, {}},     // after "Položka 25" on the last page
        {"položka 2", 1, 0, 1, {}},           // page 2 not asked for
        {"z 3", 1, 0, INT_MAX, {1, 10}},      // the page count as printed
        {"Položka 1", 2, 0, INT_MAX, {}},     // no wrapping round
        {"", 0, 0, INT_MAX, {}},
    };
    for (const auto& c : cases) {
        const TextMatch found =
            findText(model, QString::fromUtf8(c.needle), c.fromPage, c.fromRun, c.toPage);
        EXPECT_EQ(found, c.found) << c.needle << " from " << c.fromPage << "/" << c.fromRun << ": "
                                  << found.page << "/" << found.run;
    }
}

TEST(PageSearch, APageCountNotKnownYetIsNotFoundAsANumber) {
    EngineFixture f;
    MemoryDataSource rows{{QStringLiteral("NAZEV")}};
    for (int i = 1; i <= 300; ++i)
        rows.addRow({QStringLiteral("Položka %1").arg(i)});
    ASSERT_TRUE(f.startPreparing(kTenRowsToAPage, &rows));
    EXPECT_FALSE(findText(f.engine.pageModel(), QStringLiteral("z 30"), 0).found());
    EXPECT_EQ(findText(f.engine.pageModel(), QStringLiteral("z …"), 0), (TextMatch{0, 10}));
}

} // namespace
} // namespace kelvo::test
