// The four templates shipped with the program, rendered to PDF from a few
// in-memory rows and read back with pdftotext.
#include "reportfixture.h"

#include "reports/datasource.h"
#include "reports/firmdata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kelvo::test {
namespace {

// The columns of `karta`, as the card, list and inventory statements return them.
const QStringList kCardColumns = {
    "id",         "pora_cislo", "cislokarty", "nazev",        "dodavatel",  "dat_zhod", "dokl_zhod",
    "koruny",     "cena",       "datum_za",   "dokl_za",      "do_pouziti", "datum_vy", "dokl_vy",
    "vyrazen",    "misto",      "sk_odpisu",  "zp_odpisu",    "poznamka",   "opravky",  "skupina",
    "rokyodpisu", "prvnirok",   "dalsi",      "zvyseny_vstup"};

// The few values that tell the sample cards apart; cardValues fills every other karta column with
// values shared by all cards.
struct Card {
    qlonglong id;
    QString number;
    QString name;
    double price;
    QDate acquired;
};

// Returns the 25 values in the order of kCardColumns, so a column added there needs its value at
// the same place here. The id fills id and, as text, pora_cislo. The acquisition date fills both
// datum_za and do_pouziti. dokl_za is "FP-" and the id, which makes the lathe's FP-1 as the card
// case expects.
QVariantList cardValues(const Card& c) {
    return {c.id,
            QStringLiteral("%1").arg(c.id),
            c.number,
            c.name,
            QStringLiteral("Strojírny Brno a.s."),
            QVariant(),
            QString(),
            0.0,
            c.price,
            c.acquired,
            QStringLiteral("FP-%1").arg(c.id),
            c.acquired,
            QVariant(),
            QString(),
            QStringLiteral("N"),
            QStringLiteral("Dílna 2"),
            QStringLiteral("2"),
            QStringLiteral("rovnoměrný"),
            QStringLiteral("Pravidelná revize"),
            0.0,
            qlonglong(2),
            qlonglong(5),
            11.0,
            22.25,
            0.0};
}

// The lathe's 125 000 and 15 March 2012 must print as "125 000,00 Kč" and "15.03.2012" on the
// card.
const Card kLathe{1, "000123", "Soustruh SV18", 125000.0, QDate(2012, 3, 15)};
const Card kDrill{2, "000124", "Vrtačka stolní", 2500.5, QDate(2013, 6, 1)};
const Card kCar{3, "000200", "Osobní automobil", 480000.0, QDate(2014, 1, 31)};

// The lathe's card print: 2012 and 2013 posted, 2014 still planned; the
// accounting and the tax plan apart, each with its accumulated depreciation
// and residual value.
MemoryDataSource cardRows() {
    // Each row is the lathe's whole card followed by one year's depreciation figures, so all three
    // rows repeat the same card values.
    MemoryDataSource data(kCardColumns + QStringList{"rok", "datum_odpisu", "koef_o", "procento_o",
                                                     "zh", "korun_o", "korun_do", "odepsano",
                                                     "stav", "opravka_u", "opravka_d", "zh_d"});
    // Worked out: accounting accumulates 11 000, 39 500 and 68 000, leaving 114 000, 85 500 and 57
    // 000. Tax accumulates 12 500, 40 625,50 and 68 750,50, leaving 112 500, 84 374,50 and 56
    // 249,50. These are the figures the card case looks for.
    const double accounting[] = {11000, 28500, 28500};
    const double tax[] = {12500, 28125.5, 28125};
    double accumulated = 0, accumulatedTax = 0;
    for (int i = 0; i < 3; ++i) {
        accumulated += accounting[i];
        accumulatedTax += tax[i];
        // Only 2012 and 2013 are posted: odepsano "A" and a date of 31 January of the next year,
        // so 2013 gives 31.01.2014. The 2014 row has no date, so it falls under the planned
        // heading.
        const bool posted = i < 2;
        data.addRow(cardValues(kLathe) +
                    QVariantList{QString::number(2012 + i),
                                 posted ? QVariant(QDateTime(QDate(2013 + i, 1, 31), QTime(0, 0)))
                                        : QVariant(),
                                 QStringLiteral("P"), 11.0, kLathe.price - accumulated,
                                 accounting[i], tax[i], posted ? "A" : "N",
                                 posted ? "Zaúčtované odpisy" : "Plánované odpisy", accumulated,
                                 accumulatedTax, kLathe.price - accumulatedTax});
    }
    return data;
}

// The list with what each card's posted years depreciated and left: the lathe
// posted 2012 and 2013, the drill 2013, the car nothing yet.
MemoryDataSource listRows() {
    // The appended columns are each card's accumulated accounting and tax depreciation and what is
    // left. For the lathe these are 125 000 − 39 500 = 85 500 and 125 000 − 40 625,5 = 84 374,5,
    // matching cardRows after its two posted years.
    MemoryDataSource data(kCardColumns + QStringList{"opravka_u", "zh", "opravka_d", "zh_d"});
    data.addRow(cardValues(kLathe) + QVariantList{39500.0, 85500.0, 40625.5, 84374.5});
    data.addRow(cardValues(kDrill) + QVariantList{1000.0, 1500.5, 1250.25, 1250.25});
    // The car has depreciated nothing, so its whole price stays. The list totals then come to 607
    // 500,50 in price, 40 500,00 and 567 000,50 in accounting, and 41 875,75 and 565 624,75 in
    // tax.
    data.addRow(cardValues(kCar) + QVariantList{0.0, 480000.0, 0.0, 480000.0});
    return data;
}

// Only the lathe and the drill as of 2014. Their sums are 127 500,50 in price, 69 000,25
// depreciated and 58 500,25 left, the totals the inventory case expects.
MemoryDataSource inventoryRows() {
    MemoryDataSource data(kCardColumns + QStringList{"rok", "datum_odpisu", "opravka_u",
                                                     "opravka_d", "zh", "korun_o", "korun_do"});
    data.addRow(cardValues(kLathe) +
                QVariantList{"2014", QVariant(), 68000.0, 68750.5, 57000.0, 28500.0, 28125.0});
    data.addRow(cardValues(kDrill) +
                QVariantList{"2014", QVariant(), 1000.25, 1000.25, 1500.25, 500.0, 500.0});
    return data;
}

// `odpisy` rows: `perYear` rows in each of 2013 and 2014.
MemoryDataSource depreciationRows(int perYear) {
    MemoryDataSource data({"id", "rok", "cislokarty", "nazev", "cena", "datum_za", "odepsano",
                           "datum_odpisu", "sk_odpisu", "zp_odpisu", "korun_o", "korun_do"});
    // id keeps counting across both years, so the ids run from 1 to 2 × perYear.
    int id = 0;
    // Each C string in the braced list becomes a QString. year.toInt() + 1 then dates each row's
    // depreciation in January of the following year.
    for (const QString year : {"2013", "2014"}) {
        for (int i = 0; i < perYear; ++i) {
            // Even positions take the lathe and odd ones the drill. With perYear 2, each year
            // holds one of each, which brings 000124 onto the page.
            const Card& c = i % 2 ? kDrill : kLathe;
            // Each row carries korun_o 1000 and korun_do 1 250,25, dated 15 January after its
            // year, so 2014 rows show 15.01.2015. With perYear 2, korun_do sums to 2 500,50 a year
            // and 5 001,00 over both years.
            data.addRow({++id, year, c.number, c.name, c.price, c.acquired, "A",
                         QDateTime(QDate(year.toInt() + 1, 1, 15), QTime(0, 0)), "2", "zrychlený",
                         1000.0, 1250.25});
        }
    }
    return data;
}

// One template run: the file under src/reports/templates, the function that builds its rows, the
// kdatu value, and substrings the pdftotext output must contain.
struct TemplateCase {
    const char* file;
    // A plain function pointer, so the capture-less lambdas that call depreciationRows convert to
    // it.
    MemoryDataSource (*rows)();
    // A null string leaves kdatu unset. Any other value is passed as written, quotes included.
    QString kdatu;
    QStringList expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const TemplateCase& c, std::ostream* os) {
    *os << c.file;
}

class DefaultTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(DefaultTemplate, PrintsItsFieldsAndTotalsToPdf) {
    const TemplateCase& c = GetParam();
    EngineFixture f;
    f.engine.setTextMeasurer(std::make_unique<FontTextMeasurer>());
    MemoryDataSource data = c.rows();
    // The data set is bound before the template loads. data is a local, so it outlives every
    // engine call in the test.
    f.engine.bindDataSet(&data);
    f.engine.loadFromFile(QStringLiteral(KELVO_SOURCE_DIR "/src/reports/templates/") +
                          QLatin1String(c.file));
    // Load errors are kept apart from prepare's errors, so each is asserted on its own with its
    // own text.
    ASSERT_TRUE(f.engine.loadError().isEmpty()) << f.engine.loadError().toStdString();
    // isNull rather than isEmpty: only a default-constructed string skips the variable.
    if (!c.kdatu.isNull())
        f.engine.setVariable(QStringLiteral("kdatu"), c.kdatu);
    ASSERT_TRUE(f.engine.prepare()) << f.engine.errorText().toStdString();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(f.engine.exportPdf(pdf));
    // Without a page number the whole document's text is read. Each expected string is a separate
    // check, and a miss prints that string with the full text.
    const QString text = pdfText(pdf);
    for (const QString& expected : c.expected)
        EXPECT_TRUE(text.contains(expected)) << "missing: " << expected.toStdString() << "\n"
                                             << text.toStdString();
}

// Amounts are expected with a space between thousands and a decimal comma, so 28125.5 must read
// "28 125,50".
INSTANTIATE_TEST_SUITE_P(
    Templates, DefaultTemplate,
    ::testing::Values(
        TemplateCase{"karta.fr3",
                     cardRows,
                     QString(),
                     {"KARTA DLOUHODOBÉHO MAJETKU", "vytištěno 01.10.2014", "000123",
                      "Soustruh SV18", "Strojírny Brno a.s.", "125 000,00 Kč", "15.03.2012", "FP-1",
                      "Dílna 2", "rovnoměrný", "Pravidelná revize", "2012", "11,00", "28 125,50",
                      "31.01.2014", "56 249,50", "68 000,00", "68 750,50", "Zaúčtované odpisy",
                      "39 500,00", "40 625,50", "Plánované odpisy", "Strana 1 / 1"}},
        TemplateCase{"seznam.fr3",
                     listRows,
                     QString(),
                     {"SEZNAM MAJETKU", "Invent. číslo", "Vstupní cena", "Soustruh SV18",
                      "Vrtačka stolní", "Osobní automobil", "2 500,50", "31.01.2014", "607 500,50",
                      "40 500,00", "567 000,50", "41 875,75", "565 624,75",
                      "počet karet: 3", "Strana 1 / 1"}},
        TemplateCase{"odpisy.fr3",
                     [] { return depreciationRows(2); },
                     QString(),
                     {"SEZNAM",     "ODPISŮ",          "Datum tisku: 01.10.2014",
                      "Inv. číslo", "název",           "Cena",
                      "Odepsáno",   "Datum odpisu",    "Sk. odpisu",
                      "Zp. odpisu", "Rok odpisu 2013", "Rok odpisu 2014",
                      "000124",     "Celkem za rok 2013", "Celkem za všechny roky",
                      "5 001,00",   "2 500,50",        "15.01.2015",
                      "zrychlený",  "Strana 1 / 1"}},
        TemplateCase{"invent.fr3",
                     inventoryRows,
                     QStringLiteral("'01.10.2014'"),
                     {"INVENTURNÍ SOUPIS MAJETKU ke dni 01.10.2014", "Soustruh SV18",
                      "Vrtačka stolní", "127 500,50", "69 000,25", "58 500,25", "položek: 2",
                      "Inventura provedena dne:", "Inventarizační komise",
                      "Předseda:", "Podpis:", "Strana 1 / 1"}}),
    [](const auto& info) {
        // Names each instance after the file up to its first dot, so "karta.fr3" becomes "karta",
        // since a test name cannot hold the dot.
        return std::string(QString::fromLatin1(info.param.file).section('.', 0, 0).toStdString());
    });

TEST(DefaultTemplates, LongDepreciationListRepeatsHeadersAndNumbersPages) {
    EngineFixture f;
    f.engine.setTextMeasurer(std::make_unique<FontTextMeasurer>());
    // 40 rows a year, 80 in all, must spill over at least three pages.
    MemoryDataSource data = depreciationRows(40);
    f.engine.bindDataSet(&data);
    f.engine.loadFromFile(QStringLiteral(KELVO_SOURCE_DIR "/src/reports/templates/odpisy.fr3"));
    ASSERT_TRUE(f.engine.prepare()) << f.engine.errorText().toStdString();
    ASSERT_GE(f.engine.pageCount(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("odpisy.pdf"));
    ASSERT_TRUE(f.engine.exportPdf(pdf));
    // The count comes from the engine, so "Strana 2 / N" is checked against whatever N the layout
    // reached.
    const QString pages = QString::number(f.engine.pageCount());
    // Page 2 alone: the column and year headings must repeat there, but not the title.
    const QString second = pdfText(pdf, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Datum odpisu"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Rok odpisu"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Strana 2 / ") + pages)) << pages.toStdString() << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("SEZNAM")))
        << "the title is on the first page only";
    // 40 rows of 1 250,25 tax depreciation a year, 80 in all.
    const QString all = pdfText(pdf);
    // 40 × 1 250,25 = 50 010,00 for each of the two years, and their sum 100 020,00 is the grand
    // total. The leading space keeps a longer number ending in the same digits from being counted.
    EXPECT_EQ(all.count(QStringLiteral(" 50 010,00")), 2) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("100 020,00")));
}

// A firm as the dialog keeps it; the quotes in its name must reach the page.
const FirmData kFirm{"Strojírny 'Na Výsluní' s.r.o.", "25596641", "CZ25596641",
                     "Průmyslová 1548/12\n602 00 Brno", ""};

// Each default template over its rows, with the firm data and the variables
// its print sets, prepared as the program prepares it.
struct Printed {
    // The engine keeps a pointer to data, so both live in the same object and are used only while
    // it exists.
    EngineFixture f;
    MemoryDataSource data;

    // data is built from the case's rows in the initializer list, before the body binds it.
    Printed(const TemplateCase& c) : data(c.rows()) {
        f.engine.setTextMeasurer(std::make_unique<FontTextMeasurer>());
        f.engine.bindDataSet(&data);
        f.engine.loadFromFile(QStringLiteral(KELVO_SOURCE_DIR "/src/reports/templates/") +
                              QLatin1String(c.file));
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a constructor. A
        // failure is recorded and the test goes on with whatever the engine holds.
        EXPECT_TRUE(f.engine.loadError().isEmpty()) << f.engine.loadError().toStdString();
        if (!c.kdatu.isNull())
            f.engine.setVariable(QStringLiteral("kdatu"), c.kdatu);
        // Set for every template, used or not, so each prints with the variables a print gives it.
        f.engine.setVariable(QStringLiteral("rozsah_seznamu"),
                             QStringLiteral("'Jen aktuální karty, bez vyřazených'"));
        // firmVariables turns kFirm into name and value pairs, each set before prepare so the firm
        // shows on the first layout.
        for (const auto& [name, value] : firmVariables(kFirm))
            f.engine.setVariable(name, value);
        EXPECT_TRUE(f.engine.prepare()) << f.engine.errorText().toStdString();
    }
};

// The same four runs with no expected strings; these tests check reference files and geometry
// instead.
const TemplateCase kWithFirm[] = {
    {"karta.fr3", cardRows, QString(), {}},
    {"seznam.fr3", listRows, QString(), {}},
    {"odpisy.fr3", [] { return depreciationRows(2); }, QString(), {}},
    {"invent.fr3", inventoryRows, QStringLiteral("'01.10.2014'"), {}},
};

class DefaultTemplateWithFirm : public ::testing::TestWithParam<TemplateCase> {};

// The first page as pdftotext lays it out, against a reference written by hand
// from the rows above and reviewed against the rendered page.
TEST_P(DefaultTemplateWithFirm, FirstPageReadsAsItsReviewedReference) {
    const TemplateCase& c = GetParam();
    Printed printed(c);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(printed.f.engine.exportPdf(pdf));
    // Only the first page. A trailing form feed is dropped so the comparison stays with the page's
    // own text.
    QString text = pdfText(pdf, 1);
    if (text.endsWith(QLatin1Char('\f'))) // the page break after the page
        text.chop(1);

    // For example "invent.fr3" is compared against reference/invent.txt, decoded as UTF-8, as a
    // whole.
    const QString name = QString::fromLatin1(c.file).section('.', 0, 0);
    QFile reference(QStringLiteral(KELVO_SOURCE_DIR "/tests/reports/reference/") + name +
                    QStringLiteral(".txt"));
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << reference.fileName().toStdString();
    const QString expected = QString::fromUtf8(reference.readAll());
    EXPECT_EQ(text, expected) << "rendered page:\n" << text.toStdString();
}

// No text of a default template stands over another one, on any page.
TEST_P(DefaultTemplateWithFirm, NoTextIsPrintedOverAnother) {
    Printed printed(GetParam());
    const PageModel& model = printed.f.engine.pageModel();
    for (int p = 0; p < model.pageCount(); ++p) {
        const Page& page = model.pages[size_t(p)];
        for (size_t i = 0; i < page.texts.size(); ++i) {
            for (size_t j = i + 1; j < page.texts.size(); ++j) {
                const TextRun& a = page.texts[i];
                const TextRun& b = page.texts[j];
                // Two runs are apart when one ends left of, right of, above or below the other.
                // eps lets edges touch or overlap by up to 0.01: a run ending at 30 and one
                // starting at 29.995 still pass.
                const double eps = 0.01;
                const bool apart = a.x + a.width <= b.x + eps || b.x + b.width <= a.x + eps ||
                                   a.y + a.height <= b.y + eps || b.y + b.height <= a.y + eps;
                // Runs are named by their text, resolved with the page count, so a failure shows
                // which labels collide.
                EXPECT_TRUE(apart) << "page " << p + 1 << ": \""
                                   << page.text(a, model.pageCount()).toStdString() << "\" over \""
                                   << page.text(b, model.pageCount()).toStdString() << "\"";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, DefaultTemplateWithFirm, ::testing::ValuesIn(kWithFirm),
                         [](const auto& info) {
                             return std::string(QString::fromLatin1(info.param.file)
                                                    .section('.', 0, 0)
                                                    .toStdString());
                         });

// The firm's logo stands in each default template's title (on every label of
// the label sheet) without covering any text, and the texts stand where they
// stood without a logo, on the labels the firm's name on a narrower line.
class DefaultTemplateWithLogo : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(DefaultTemplateWithLogo, TheLogoCoversNoTextAndMovesNone) {
    const TemplateCase& c = GetParam();
    // Only the label sheet repeats the logo and narrows its texts, so it gets its own expectations
    // below.
    const bool labels = QLatin1String(c.file) == QLatin1String("stitky.fr3");
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    // 300 × 100 pixels, a 3 : 1 ratio, which each placed logo must keep.
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    ASSERT_TRUE(wide.save(logo));

    Printed plain(c);
    ASSERT_GT(plain.f.engine.pageCount(), 0);
    // The plain print has no image on its first page, so the images counted below come from the
    // logo alone.
    EXPECT_TRUE(plain.f.engine.pageModel().pages[0].images.empty());
    Printed printed(c);
    printed.f.engine.setVariable(QStringLiteral("firma_logo"), QStringLiteral("'%1'").arg(logo));
    // Printed already prepared once without the logo, so prepare runs again after the variable is
    // set.
    ASSERT_TRUE(printed.f.engine.prepare()) << printed.f.engine.errorText().toStdString();
    const Page& page = printed.f.engine.pageModel().pages[0];
    const Page& before = plain.f.engine.pageModel().pages[0];

    const size_t labelCount = size_t(plain.data.rowCount());
    // One logo per label, that is per row, capped at 24 on the first page. listRows gives 3, and
    // every other template gives 1.
    ASSERT_EQ(page.images.size(), labels ? std::min<size_t>(labelCount, 24) : 1u);
    for (const ImageRun& image : page.images) {
        // In proportion, 3 : 1, and inside the page.
        EXPECT_NEAR(image.width / image.height, 3.0, 0.01);
        EXPECT_GE(image.x, 0);
        EXPECT_LE(image.x + image.width, printed.f.engine.pageModel().pageWidth + 0.01);
        for (const TextRun& text : page.texts) {
            const double eps = 0.01;
            const bool apart =
                image.x + image.width <= text.x + eps || text.x + text.width <= image.x + eps ||
                image.y + image.height <= text.y + eps || text.y + text.height <= image.y + eps;
            EXPECT_TRUE(apart) << "the logo covers \"" << page.text(text, 1).toStdString() << "\"";
        }
    }
    // The texts must match one to one, in the same order, so they can be compared by index.
    ASSERT_EQ(page.texts.size(), before.texts.size());
    for (size_t i = 0; i < page.texts.size(); ++i) {
        EXPECT_EQ(page.text(page.texts[i], 1), before.text(before.texts[i], 1));
        EXPECT_FLOAT_EQ(page.texts[i].x, before.texts[i].x);
        EXPECT_FLOAT_EQ(page.texts[i].y, before.texts[i].y);
        // Widths are compared only off the label sheet, where the firm's name is allowed a
        // narrower line to make room.
        if (!labels) {
            EXPECT_FLOAT_EQ(page.texts[i].width, before.texts[i].width);
        }
    }
}

// The four runs above plus the label sheet, fed the list rows.
const TemplateCase kWithLogo[] = {
    {"karta.fr3", cardRows, QString(), {}},
    {"seznam.fr3", listRows, QString(), {}},
    {"odpisy.fr3", [] { return depreciationRows(2); }, QString(), {}},
    {"invent.fr3", inventoryRows, QStringLiteral("'01.10.2014'"), {}},
    {"stitky.fr3", listRows, QString(), {}},
};

INSTANTIATE_TEST_SUITE_P(
    Templates, DefaultTemplateWithLogo, ::testing::ValuesIn(kWithLogo), [](const auto& info) {
        return std::string(QString::fromLatin1(info.param.file).section('.', 0, 0).toStdString());
    });

} // namespace
} // namespace kelvo::test
