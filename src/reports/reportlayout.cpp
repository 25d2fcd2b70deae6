/*
 * Lays out a report template over a row source, page by page, into a page model of text, line,
 * rectangle, image and barcode runs. The template is compiled first: variables, group conditions
 * and every band's items become CompiledBand and CompiledItem records whose expressions are bound
 * to field indexes, variable indexes and SUM slots. State is both the scope those expressions read
 * and the walk's position. For each row, advance() closes the groups whose key changed, places new
 * group headers and the data band, then adds the row to every sum and count; pages begin and end
 * inside ensureRoom. Restart points copy the walk's position and the page under way, so another
 * layout can resume mid-report, and finished pages can be taken out while the walk goes on.
 */
#include "reports/reportlayout.h"

#include "reports/barcode.h"
#include "reports/expression.h"
#include "reports/templatexml.h"
#include "reports/valueformat.h"

#include <climits>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <utility>

namespace kelvo {

namespace {

// Tolerance for comparing measured doubles, so a band or word that fits exactly is not pushed to
// the next line or page by rounding; wrapText and ensureRoom both use it.
constexpr double kEpsilon = 1e-6;

// An item ready to evaluate: its text split into literal and bound expression parts, an index into
// model.styles that includes its font overrides, and indexes into model.colors. Line and Rect
// items leave parts empty and style at 0.
struct CompiledItem {
    const ReportItem* item = nullptr;
    std::vector<TextPart> parts;
    ExprPtr visible; // null: always printed
    quint16 style = 0;
    HAlign align = HAlign::Left;
    quint16 color = 0;
    quint16 fill = kNoColor;
};

// Band levels as compile() assigns them: 0 for the title, page header, group headers, data and
// summary; i+1 for the footer of group i; pageLevel() for the page footer. The level picks the row
// of State::sums and State::counts that the band reads.
struct CompiledBand {
    const ReportBand* band = nullptr;
    std::vector<CompiledItem> items;
    ExprPtr visible;
    int aggregateLevel = 0; // whose SUM and COUNT the band shows
};

// A text run whose coordinates are relative to the band's top left. hasPageCount is true when
// evaluating the text read the Pages special, so the text holds kPageCountMark and not a number.
struct PendingText {
    float x, y, width, height;
    QString text;
    quint16 style;
    HAlign align;
    bool hasPageCount;
    quint16 color;
};

// One evaluated band, ready to be put on a page at some height.
struct BandInstance {
    // Starts as the band's own height and grows when wrapped text needs more room.
    double height = 0;
    std::vector<PendingText> texts;
    std::vector<LineRun> lines;
    std::vector<RectRun> rects;
    std::vector<ImageRun> images;
    bool visible = true; // false: the band is skipped and takes no space
    std::vector<BarcodeRun> barcodes;

    // Resets visible to true as well, so a reused scratch instance does not keep a hidden state
    // from the band it held before.
    void clear() {
        height = 0;
        texts.clear();
        lines.clear();
        rects.clear();
        images.clear();
        visible = true;
        barcodes.clear();
    }
};

// A report variable. source comes from the template and may be replaced by the caller's input;
// expr stays null when source is blank, and such a variable evaluates to an empty string.
struct Variable {
    QString name;
    QString source;
    ExprPtr expr;
    int line = 0;
};

// Breaks a text into lines no wider than `width`, at blanks; a word wider than
// the line keeps a line of its own.
QStringList wrapText(const QString& text, double width, const ReportStyle& style,
                     TextMeasurer& measurer) {
    // Example: with width 50, if "ab cd" measures 60 the result is "ab" and "cd". Runs of blanks
    // count as one, because empty words are skipped.
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The first word of a line is always taken, however wide, which keeps an over-wide
            // word on a line of its own.
            if (line.isEmpty() || measurer.width(candidate, style) <= width + kEpsilon) {
                line = candidate;
            } else {
                lines << line;
                line = word;
            }
        }
        // An empty paragraph still adds an empty line, so a blank line in the text keeps its
        // height.
        lines << line;
    }
    return lines;
}

} // namespace

// Where the walk over the rows stands between two rows: a restart point keeps
// a copy, so everything the pages after it depend on belongs here.
struct WalkPosition {
    // The cursor: the paper y where the next band goes.
    double y = 0;
    // True once the page holds a band beyond its page header and repeated group headers;
    // ensureRoom lets an empty page take any band.
    bool pageHasBody = false;
    // The number of outer groups currently open; startPage repeats the headers of these that ask
    // for it.
    int openLevels = 0;
    // True until the first row is processed; footers and the summary then read live fields, since
    // no snapshot exists yet.
    bool firstRow = true;
    // Rows processed so far; the Line special reports it.
    qint64 line = 0;
    // The text of each group condition for the last row, compared with the next row's to find a
    // group change.
    std::vector<QString> groupKeys;
    // A label sheet: the data band fills the cells of a grid row by row; the
    // next cell of the open grid row, 0 when none is open.
    int gridColumn = 0;
    double gridRowTop = 0;
    // Accumulators per level: 0 the report, 1..G the groups, G+1 the page.
    std::vector<std::vector<double>> sums;
    // Rows counted per level, with the same levels as sums.
    std::vector<qint64> counts;
    // The last row's values, for the footers printed after it.
    std::vector<QVariant> snapshot;
};

// Everything of a walk between two rows that the pages after it depend on.
struct RestartPoint::Walk {
    // Pages completed when the point was kept.
    int page = 0;
    int position = 0; // the data source's, at the row laid out next
    Page current;     // the page under way, as far as it is filled
    WalkPosition at;
    // Pictures met so far keep their indexes, and what was said is not said again.
    std::vector<QImage> images;
    QHash<QString, int> imageFiles;
    QStringList warnings;
    bool barcodeRefused = false;
};

// 0 for a point that holds no walk.
int RestartPoint::page() const {
    return walk_ ? walk_->page : 0;
}

// Derives from EvalScope so that evaluate(expr, *this) reads fields, variables, specials and sums
// from here, and from WalkPosition so that a restart point copies and restores the walk's place by
// a plain slice assignment.
struct ReportLayout::State final : EvalScope, WalkPosition {
    const ReportTemplate& report;
    LayoutInput input;
    QString error;
    int errorLine = 0;

    // Compiled template.
    std::vector<Variable> variables;
    // Each stays empty when the template lacks that band.
    std::optional<CompiledBand> title, pageHeader, masterData, summary, pageFooter;
    std::vector<CompiledBand> groupHeaders, groupFooters; // footers may have no band
    // Text parts whose evaluated text is a group's key for the current row.
    std::vector<std::vector<TextPart>> groupConditions;
    // The argument of each SUM node in binding order; a node's index is its slot in every level's
    // sums vector.
    std::vector<const Expr*> sumArguments;
    // Distinct field indexes that bound expressions use; only these are copied into snapshot.
    std::vector<int> usedFields;
    // Also keeps -1 for unreadable files, so each failure is warned about once.
    QHash<QString, int> imageFiles; // file name: index into model.images, -1 unreadable
    QStringList warnings;
    bool barcodeRefused = false;

    // Walk state.
    enum class Phase { NotStarted, Rows, Done } phase = Phase::NotStarted;
    PageModel model;
    // Pages finished, their footers placed.
    int completed = 0;
    size_t taken = 0; // complete pages the caller has taken out of the model
    // The rest of the walk's place: WalkPosition.

    // Evaluation state.
    int aggregateLevel = 0;
    // When true, field() reads the copied values of the last processed row instead of the source's
    // current row; footers placed after the row has moved on set it.
    bool fromSnapshot = false;
    // Mutable because special() is const and still records that the page count was asked for.
    mutable bool pageCountUsed = false;
    int variableDepth = 0;
    // Reused between bands to keep their vectors' storage; dataInstance holds the current row's
    // data band.
    BandInstance scratch, pageScratch, dataInstance;
    // One evaluated header per group, filled from the changed level on.
    std::vector<BandInstance> headerInstances;

    // Restart points kept as the walk goes (see setRestartInterval), and the
    // source's position where the walk left it, -1 for a source that cannot
    // seek: another walk over the same rows may move it meanwhile.
    int restartInterval = 0;
    int nextRestartPage = 0;
    std::vector<RestartPoint> restartPoints;
    int position = -1;

    State(const ReportTemplate& r, LayoutInput in) : report(r), input(std::move(in)) {}

    int groupCount() const { return int(report.groups.size()); }
    // Pages begun so far, the one being filled included; the page number of the last.
    size_t pagesStarted() const { return taken + model.pages.size(); }
    // The last accumulator level, after the report level 0 and groups 1..G.
    int pageLevel() const { return groupCount() + 1; }

    // --- EvalScope
    QVariant field(int index) const override {
        // A negative index is a field left unbound because no rows were given, and reads as empty.
        if (index < 0)
            return {};
        // The snapshot only holds used fields; bound expressions never ask for others.
        return fromSnapshot ? snapshot[size_t(index)] : input.source->value(index);
    }
    // Evaluated anew on each use, so a variable reading fields follows the current row or the
    // snapshot.
    QVariant variable(int index) override {
        // Cycles are refused when compiling; the depth guard is a last safety net.
        if (variableDepth > 32 || !variables[size_t(index)].expr)
            return QString();
        ++variableDepth;
        QVariant value = evaluate(*variables[size_t(index)].expr, *this);
        --variableDepth;
        return value;
    }
    QVariant special(ExprKind kind) const override {
        switch (kind) {
        // The number of the page being filled, counting pages already taken out of the model.
        case ExprKind::Page:
            return qlonglong(pagesStarted());
        // The total is not known while pages are still being laid out, so a mark is returned and
        // the flag lets instantiate tag the text run.
        case ExprKind::Pages:
            pageCountUsed = true;
            return QString(kPageCountMark);
        case ExprKind::Date:
            return input.printDate;
        case ExprKind::Line:
            return line;
        case ExprKind::Count:
            return counts[size_t(aggregateLevel)];
        default:
            return {};
        }
    }
    QVariant sum(int slot) const override { return sums[size_t(aggregateLevel)][size_t(slot)]; }

    // --- Compiling
    bool fail(int sourceLine, const QString& message) {
        if (error.isEmpty()) {
            error = TemplateError{sourceLine, message}.text();
            errorLine = sourceLine;
        }
        return false;
    }

    // Names compare case-insensitively; the first match wins.
    int variableIndex(const QString& name) const {
        for (size_t i = 0; i < variables.size(); ++i) {
            if (variables[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    // Resolves names in an expression tree to indexes; after the first failure the remaining nodes
    // are skipped.
    bool bind(Expr& root, int sourceLine) {
        bool ok = true;
        forEachNode(root, [&](Expr& node) {
            if (!ok)
                return;
            if (node.kind == ExprKind::Field) {
                if (node.dataSet.compare(kDataSetName, Qt::CaseInsensitive) != 0) {
                    ok = fail(sourceLine,
                              QStringLiteral("neznámá datová sada „%1“").arg(node.dataSet));
                    return;
                }
                // Without bound rows the fields are empty; with rows a wrong name is an error.
                if (!input.source || input.source->fieldCount() == 0)
                    return;
                node.index = input.source->fieldIndex(node.name);
                if (node.index < 0)
                    ok = fail(sourceLine, QStringLiteral("datová sada %1 nemá pole „%2“")
                                              .arg(kDataSetName, node.name));
                else if (std::find(usedFields.begin(), usedFields.end(), node.index) ==
                         usedFields.end())
                    usedFields.push_back(node.index);
            } else if (node.kind == ExprKind::Variable) {
                node.index = variableIndex(node.name);
                if (node.index < 0)
                    ok = fail(sourceLine, QStringLiteral("neznámá proměnná „%1“").arg(node.name));
            } else if (node.kind == ExprKind::Sum) {
                // Each SUM node gets a fresh slot, so two identical SUM expressions take two
                // slots; the first SUM bound gets slot 0, the next 1, and prepareWalk sizes each
                // level's sums to the final count.
                node.index = int(sumArguments.size());
                sumArguments.push_back(node.left.get());
            }
        });
        return ok;
    }

    // parseText splits the text into literal parts and expression parts; a message from it fails
    // the compile, then each expression is bound.
    bool compileText(const QString& text, int sourceLine, std::vector<TextPart>& parts) {
        QString message;
        parts = parseText(text, &message);
        if (!message.isEmpty())
            return fail(sourceLine, message);
        for (TextPart& part : parts) {
            if (part.expr && !bind(*part.expr, sourceLine))
                return false;
        }
        return true;
    }

    // A blank condition leaves out null, which shown() treats as always true.
    bool compileCondition(const QString& text, int sourceLine, ExprPtr& out) {
        if (text.trimmed().isEmpty())
            return true;
        QString message;
        out = parseExpression(text, &message);
        if (!out)
            return fail(sourceLine, message);
        return bind(*out, sourceLine);
    }

    // An empty text gives index 0; any other color is looked up by its RGB value and appended
    // once, so "#ff0000" in two items yields one entry.
    quint16 colorIndex(const QString& text) {
        if (text.isEmpty())
            return 0;
        const QRgb rgb = QColor::fromString(text).rgb();
        const auto found = std::find(model.colors.begin(), model.colors.end(), rgb);
        if (found != model.colors.end())
            return quint16(found - model.colors.begin());
        model.colors.push_back(rgb);
        return quint16(model.colors.size() - 1);
    }

    // The item's style with its font overrides, added to the model's styles once
    // for each combination so that measuring and painting see the real font.
    quint16 styleIndex(const ReportItem& item) {
        const int base = report.styleIndex(item.style);
        // An item without overrides uses the template's style index unchanged.
        if (!item.fontSize && !item.bold && !item.italic)
            return quint16(base);
        ReportStyle style = model.styles[size_t(base)];
        style.size = item.fontSize.value_or(style.size);
        style.bold = item.bold.value_or(style.bold);
        style.italic = item.italic.value_or(style.italic);
        const auto same = [&](const ReportStyle& s) {
            return s.name == style.name && s.family == style.family && s.size == style.size &&
                   s.bold == style.bold && s.italic == style.italic && s.align == style.align;
        };
        // Overrides that repeat the base style's values need no new entry.
        if (same(model.styles[size_t(base)]))
            return quint16(base);
        // Only styles added here are searched; the template's own ones start the vector.
        for (size_t i = report.styles.size(); i < model.styles.size(); ++i) {
            if (same(model.styles[i]))
                return quint16(i);
        }
        model.styles.push_back(style);
        return quint16(model.styles.size() - 1);
    }

    // Items keep template coordinates relative to the band; errors name the band's or the item's
    // source line.
    bool compileBand(const ReportBand& band, int level, CompiledBand& out) {
        out.band = &band;
        out.aggregateLevel = level;
        if (!compileCondition(band.visibleIf, band.sourceLine, out.visible))
            return false;
        for (const ReportItem& item : band.items) {
            CompiledItem compiled;
            compiled.item = &item;
            if (!compileCondition(item.visibleIf, item.sourceLine, compiled.visible))
                return false;
            compiled.color = colorIndex(item.color);
            compiled.fill = item.fill.isEmpty() ? kNoColor : colorIndex(item.fill);
            if (item.kind == ItemKind::Text || item.kind == ItemKind::Image ||
                item.kind == ItemKind::Barcode) {
                if (!compileText(item.text, item.sourceLine, compiled.parts))
                    return false;
                compiled.style = styleIndex(item);
                const ReportStyle& style = model.styles[compiled.style];
                // An item's own alignment wins; otherwise text takes its style's alignment, and
                // images and barcodes align left.
                compiled.align =
                    item.align.value_or(item.kind == ItemKind::Text ? style.align : HAlign::Left);
                // Checked here so that instantiate can use input.measurer for wrapped text without
                // a null test.
                if (item.kind == ItemKind::Text && item.wrap && !input.measurer)
                    return fail(item.sourceLine,
                                QStringLiteral("zalamovaný text potřebuje měření písma"));
            }
            out.items.push_back(std::move(compiled));
        }
        return true;
    }

    // A missing band is not an error; out stays empty.
    bool compileOptional(const std::optional<ReportBand>& band, int level,
                         std::optional<CompiledBand>& out) {
        if (!band)
            return true;
        out.emplace();
        return compileBand(*band, level, *out);
    }

    // The template's variables come first; an input variable of the same name, compared
    // case-insensitively, replaces its source, and other input variables are appended.
    bool compileVariables() {
        for (const auto& [name, source] : report.variables) {
            if (variableIndex(name) < 0)
                variables.push_back({name, source, nullptr, 0});
        }
        for (const auto& [name, source] : input.variables) {
            const int index = variableIndex(name);
            if (index >= 0)
                variables[size_t(index)].source = source;
            else
                variables.push_back({name, source, nullptr, 0});
        }
        // All sources are parsed before any is bound, so an expression may name a variable
        // declared after it.
        for (Variable& v : variables) {
            if (v.source.trimmed().isEmpty())
                continue;
            QString message;
            v.expr = parseExpression(v.source, &message);
            if (!v.expr)
                return fail(0, QStringLiteral("proměnná „%1“: %2").arg(v.name, message));
        }
        for (Variable& v : variables) {
            if (v.expr && !bind(*v.expr, 0))
                return false;
        }
        // A variable must not reach itself through others.
        for (size_t i = 0; i < variables.size(); ++i) {
            if (reaches(int(i), int(i), 0))
                return fail(
                    0,
                    QStringLiteral("proměnná „%1“ odkazuje sama na sebe").arg(variables[i].name));
        }
        return true;
    }

    // Depth is capped at the variable count, which stops recursion along a cycle that does not
    // pass through target. Example: a uses b and b uses a; reaches(a, a) finds b, then reaches(b,
    // a) finds a, which is target.
    bool reaches(int from, int target, int depth) {
        if (depth > int(variables.size()) || !variables[size_t(from)].expr)
            return false;
        bool found = false;
        forEachNode(*variables[size_t(from)].expr, [&](Expr& node) {
            if (node.kind == ExprKind::Variable && !found)
                found = node.index == target || reaches(node.index, target, depth + 1);
        });
        return found;
    }

    // Order matters: model.styles is filled before any band compiles, since styleIndex reads and
    // extends it, and variables compile first, since bind resolves variable names.
    bool compile() {
        model.pageWidth = report.page.width();
        model.pageHeight = report.page.height();
        model.landscape = report.page.landscape;
        model.styles = report.styles;
        if (model.styles.empty())
            model.styles.push_back(ReportStyle{QStringLiteral("default")});
        if (!compileVariables())
            return false;
        const int groups = groupCount();
        groupHeaders.resize(size_t(groups));
        groupFooters.resize(size_t(groups));
        groupConditions.resize(size_t(groups));
        for (int i = 0; i < groups; ++i) {
            const ReportGroup& g = report.groups[size_t(i)];
            // Group headers read the report level; footer i reads group level i+1, which
            // closeGroups resets after printing it.
            if (!compileText(g.condition, g.sourceLine, groupConditions[size_t(i)]) ||
                !compileBand(g.header, 0, groupHeaders[size_t(i)]))
                return false;
            if (g.footer && !compileBand(*g.footer, i + 1, groupFooters[size_t(i)]))
                return false;
        }
        return compileOptional(report.title, 0, title) &&
               compileOptional(report.pageHeader, 0, pageHeader) &&
               compileOptional(report.masterData, 0, masterData) &&
               compileOptional(report.summary, 0, summary) &&
               compileOptional(report.pageFooter, pageLevel(), pageFooter);
    }

    // --- Evaluating bands
    QString textOf(const std::vector<TextPart>& parts, const QString& format) {
        QString text;
        for (const TextPart& part : parts)
            text += part.expr ? formatValue(evaluate(*part.expr, *this), format) : part.literal;
        return text;
    }

    bool shown(const ExprPtr& condition) {
        return !condition || toCondition(evaluate(*condition, *this));
    }

    // The picture of a file, read once per report; -1 when it cannot be read,
    // which is said once and the report goes on without it.
    int imageFor(const QString& file) {
        // Files that failed are cached as -1 too, so a missing picture is read and reported once.
        const auto known = imageFiles.constFind(file);
        if (known != imageFiles.constEnd())
            return *known;
        const QImage image(file);
        int index = -1;
        if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
            warnings << QStringLiteral("Obrázek „%1“ nelze načíst; sestava se tiskne bez něj.")
                            .arg(file);
        } else {
            index = int(model.images.size());
            model.images.push_back(image);
        }
        imageFiles.insert(file, index);
        return index;
    }

    void placeImage(const CompiledItem& c, BandInstance& out) {
        const ReportItem& item = *c.item;
        // The file name is the item's evaluated text; a blank name or an item with no area draws
        // nothing.
        const QString file = textOf(c.parts, QString()).trimmed();
        if (file.isEmpty() || item.width <= 0 || item.height <= 0)
            return;
        const int index = imageFor(file);
        if (index < 0)
            return;
        const QImage& image = model.images[size_t(index)];
        // The image's pixel size and alignment go to pictureBox together with the item's box; the
        // result stays band-relative like every run here.
        const QRectF place = pictureBox(QSizeF(image.size()),
                                        QRectF(item.x, item.y, item.width, item.height), c.align);
        out.images.push_back({float(place.x()), float(place.y()), float(place.width()),
                              float(place.height()), quint32(index)});
    }

    // An item's frame and background over its box, `height` high.
    void placeFrame(const CompiledItem& c, double height, BandInstance& out) {
        // Skips items with neither a frame nor a fill.
        const ReportItem& item = *c.item;
        if (item.frame == FrameNone && c.fill == kNoColor)
            return;
        out.rects.push_back({float(item.x), float(item.y), float(item.width), float(height),
                             float(item.lineWidth), c.color, c.fill, item.frame});
    }

    // Sets aggregateLevel first so SUM and COUNT inside the band read its level. A hidden band
    // ends with visible false and height 0 and adds no runs.
    void instantiate(const CompiledBand& band, BandInstance& out) {
        out.clear();
        aggregateLevel = band.aggregateLevel;
        if (!shown(band.visible)) {
            out.visible = false;
            return;
        }
        out.height = band.band->height;
        for (const CompiledItem& c : band.items) {
            const ReportItem& item = *c.item;
            if (!shown(c.visible))
                continue;
            if (item.kind == ItemKind::Line) {
                out.lines.push_back({float(item.x), float(item.y), float(item.x + item.width),
                                     float(item.y + item.height), float(item.lineWidth), c.color});
                continue;
            }
            if (item.kind == ItemKind::Rect) {
                // A Rect item is always framed on all sides, whatever its frame setting.
                out.rects.push_back({float(item.x), float(item.y), float(item.width),
                                     float(item.height), float(item.lineWidth), c.color, c.fill,
                                     FrameAll});
                continue;
            }
            if (item.kind == ItemKind::Image) {
                placeFrame(c, item.height, out);
                placeImage(c, out);
                continue;
            }
            if (item.kind == ItemKind::Barcode) {
                instantiateBarcode(c, out);
                continue;
            }
            // Reset per item so the flag tells whether this item's own text asked for the page
            // count.
            pageCountUsed = false;
            QString text = textOf(c.parts, item.format);
            const bool pages = pageCountUsed;
            // Unwrapped text is one run in the item's box; an empty text still gets its frame or
            // fill.
            if (!item.wrap || text.isEmpty()) {
                placeFrame(c, item.height, out);
                if (!text.isEmpty())
                    out.texts.push_back({float(item.x), float(item.y), float(item.width),
                                         float(item.height), std::move(text), c.style, c.align,
                                         pages, c.color});
                continue;
            }
            const ReportStyle& style = model.styles[c.style];
            const double lineHeight = input.measurer->lineHeight(style);
            // Wrapped text is one run per line, lineHeight apart. Example: an item at y 10 wrapped
            // into 3 lines of height 5 ends at 25, so its frame is 15 high if the item is shorter
            // and a band 20 high grows to 25.
            const QStringList lines = wrapText(text, item.width, style, *input.measurer);
            double lineY = item.y;
            for (const QString& l : lines) {
                out.texts.push_back({float(item.x), float(lineY), float(item.width),
                                     float(lineHeight), l, c.style, c.align, pages, c.color});
                lineY += lineHeight;
            }
            placeFrame(c, std::max(item.height, lineY - item.y), out);
            out.height = std::max(out.height, lineY);
        }
    }

    // An empty text prints no code. A text the code cannot carry is printed as
    // it is, framed where the code would stand, so the label still says what it
    // is for; the print says so once.
    void instantiateBarcode(const CompiledItem& c, BandInstance& out) {
        const ReportItem& item = *c.item;
        pageCountUsed = false;
        QString text = textOf(c.parts, item.format);
        if (text.isEmpty())
            return;
        QString error;
        // A symbol comes back when the text can be encoded; otherwise error says why.
        if (auto symbol = encodeBarcode(item.barcode, text, &error)) {
            out.barcodes.push_back({float(item.x), float(item.y), float(item.width),
                                    float(item.height), std::move(symbol)});
            return;
        }
        if (!barcodeRefused) {
            barcodeRefused = true;
            warnings << QStringLiteral("Čárový kód nelze vytvořit: %1. Takové kódy jsou "
                                       "vytištěny jako text v rámečku.")
                            .arg(error);
        }
        out.rects.push_back({float(item.x), float(item.y), float(item.width), float(item.height),
                             float(item.lineWidth), c.color, kNoColor, FrameAll});
        out.texts.push_back({float(item.x), float(item.y), float(item.width), float(item.height),
                             std::move(text), c.style, HAlign::Center, pageCountUsed, c.color});
    }

    // --- Pages
    double bodyBottom() const {
        // The lowest y a body band may reach. Example: paper 297 high, bottom margin 10 and a 15
        // high page footer give 272.
        const double footer = pageFooter ? pageFooter->band->height : 0;
        return model.pageHeight - report.page.bottomMargin - footer;
    }

    void place(const BandInstance& band) {
        // A full-width band closes any open grid row, so the next label cell starts a new grid row
        // below it.
        gridColumn = 0;
        placeAt(band, report.page.leftMargin, y);
        y += band.height;
    }

    // Puts a band's runs on the page with its top left corner at (left, top)
    // of the paper; the cursor stays.
    void placeAt(const BandInstance& band, double bandLeft, double bandTop) {
        Page& page = model.pages.back();
        const float left = float(bandLeft);
        const float top = float(bandTop);
        for (const PendingText& t : band.texts) {
            // The run stores its length in 16 bits, so longer texts are cut at 0xFFFF characters;
            // runs point into the page's string pool by offset.
            const qsizetype length = std::min<qsizetype>(t.text.size(), 0xFFFF);
            page.texts.push_back({left + t.x, top + t.y, t.width, t.height,
                                  quint32(page.pool.size()), quint16(length), t.style, t.align,
                                  t.hasPageCount, t.color});
            page.pool.append(QStringView(t.text).left(length));
        }
        for (const LineRun& l : band.lines)
            page.lines.push_back(
                {left + l.x1, top + l.y1, left + l.x2, top + l.y2, l.width, l.color});
        // Taken by value so the band's own runs stay band-relative.
        for (RectRun r : band.rects) {
            r.x += left;
            r.y += top;
            page.rects.push_back(r);
        }
        for (ImageRun i : band.images) {
            i.x += left;
            i.y += top;
            page.images.push_back(i);
        }
        for (const BarcodeRun& b : band.barcodes)
            page.barcodes.push_back({left + b.x, top + b.y, b.width, b.height, b.symbol});
    }

    bool isLabelSheet() const { return report.page.columns > 1 || report.page.rows > 0; }

    // The cells of a label sheet divide the printable width into the columns
    // and the height between page header and page footer into the rows; without
    // rows a cell is as high as the data band.
    double cellWidth() const {
        const PageSetup& p = report.page;
        // Example: paper 210 wide with margins 10 and 10 and 3 columns gives cells 63.33 wide.
        return (p.width() - p.leftMargin - p.rightMargin) / std::max(1, p.columns);
    }
    double cellHeight() const {
        const PageSetup& p = report.page;
        if (p.rows <= 0)
            return masterData->band->height;
        const double header = pageHeader ? pageHeader->band->height : 0;
        const double footer = pageFooter ? pageFooter->band->height : 0;
        // Example: paper 297 high, margins 10 and 10, header 20, footer 17 and 8 rows give cells
        // 30 high.
        return (p.height() - p.topMargin - p.bottomMargin - header - footer) / p.rows;
    }

    // Places the data band in the next cell, left to right, then a new grid row
    // below, then a new page.
    void placeInCell(BandInstance& data, size_t evaluatedOn) {
        // No grid row open, or the last cell used: a new grid row is opened, moving to a new page
        // when it does not fit, and the cursor jumps below the whole row at once. With 3 columns,
        // rows 1 to 3 fill cells 0 to 2 and row 4 opens a new grid row.
        if (gridColumn == 0 || gridColumn >= std::max(1, report.page.columns)) {
            const double height = cellHeight();
            ensureRoom(height);
            gridColumn = 0;
            gridRowTop = y;
            y += height;
        }
        // If opening the grid row began a new page, the band is evaluated again so [PAGE] shows
        // the page it lands on.
        if (pagesStarted() != evaluatedOn)
            instantiate(*masterData, data);
        placeAt(data, report.page.leftMargin + gridColumn * cellWidth(), gridRowTop);
        ++gridColumn;
    }

    void placeBand(const CompiledBand& band) {
        instantiate(band, scratch);
        if (!scratch.visible)
            return;
        ensureRoom(scratch.height);
        place(scratch);
    }

    // Page accumulators restart on each page; report and group ones run on.
    void startPage() {
        model.pages.emplace_back();
        y = report.page.topMargin;
        gridColumn = 0;
        pageHasBody = false;
        std::fill(sums[size_t(pageLevel())].begin(), sums[size_t(pageLevel())].end(), 0.0);
        counts[size_t(pageLevel())] = 0;
        // The title prints only on the report's first page, counting pages already taken out; a
        // visible title counts as body, so a band after it may move to a new page.
        if (pagesStarted() == 1 && title) {
            instantiate(*title, pageScratch);
            place(pageScratch);
            pageHasBody = pageScratch.visible;
        }
        // The page header is placed without a room check.
        if (pageHeader) {
            instantiate(*pageHeader, pageScratch);
            place(pageScratch);
        }
        // The groups that run on from the last page show their headers again.
        for (int i = 0; i < openLevels; ++i) {
            if (report.groups[size_t(i)].repeatOnNewPage) {
                instantiate(groupHeaders[size_t(i)], pageScratch);
                place(pageScratch);
            }
        }
    }

    void finishPage() {
        if (pageFooter) {
            // The footer's fields show the last row placed on the page, not the
            // row that opens the next one (or none at the end).
            const bool live = fromSnapshot;
            // Before any row there is no snapshot, so the footer reads live fields; the previous
            // mode is restored afterwards.
            fromSnapshot = !firstRow;
            instantiate(*pageFooter, pageScratch);
            fromSnapshot = live;
            // The footer sits against the bottom margin, wherever the cursor stands.
            y = model.pageHeight - report.page.bottomMargin - pageScratch.height;
            place(pageScratch);
        }
        ++completed;
    }

    // Moves to a new page unless `height` fits below the cursor. A page with
    // nothing but its header takes the band anyway, so a band taller than a page
    // cannot push pages forever.
    void ensureRoom(double height) {
        // Example: cursor 260, band 15 and body bottom 272: 275 does not fit, so the page is
        // finished and a new one begun, unless the page has no body yet.
        if (y + height <= bodyBottom() + kEpsilon || !pageHasBody) {
            pageHasBody = true;
            return;
        }
        finishPage();
        startPage();
        pageHasBody = true;
    }

    // Closes groups from the innermost down to level. openLevels is set before each footer so that
    // a page break inside it repeats only the headers of groups still open outside it; a group's
    // sums and count restart after its footer is printed.
    void closeGroups(int level) {
        // Footers belong to the rows already processed, so they read the snapshot.
        fromSnapshot = true;
        for (int i = groupCount() - 1; i >= level; --i) {
            openLevels = i;
            if (groupFooters[size_t(i)].band)
                placeBand(groupFooters[size_t(i)]);
            std::fill(sums[size_t(i + 1)].begin(), sums[size_t(i + 1)].end(), 0.0);
            counts[size_t(i + 1)] = 0;
        }
        fromSnapshot = false;
    }

    void processRow() {
        const int groups = groupCount();
        // changed ends as the outermost group whose key differs, or groups when none does; on the
        // first row every group counts as changed. Example: keys (CZ, Brno) then (CZ, Praha) give
        // changed 1, so only the inner group closes and reopens.
        int changed = groups;
        aggregateLevel = 0;
        for (int i = 0; i < groups; ++i) {
            QString key = textOf(groupConditions[size_t(i)], QString());
            if (changed == groups && (firstRow || key != groupKeys[size_t(i)]))
                changed = i;
            // Every key is stored, including those inside the changed group.
            groupKeys[size_t(i)] = std::move(key);
        }
        if (!firstRow && changed < groups)
            closeGroups(changed);
        firstRow = false;
        ++line;

        // Bands are evaluated before we know whether they fit; one that moves to
        // a new page is evaluated again there, so that [PAGE] is its own page.
        const size_t evaluatedOn = pagesStarted();
        BandInstance& data = dataInstance;
        data.clear();
        if (masterData)
            instantiate(*masterData, data);

        if (changed < groups) {
            headerInstances.resize(size_t(groups));
            // The data band and all new headers together; a visible header that keeps with data
            // moves them all to a new page when they do not fit below the cursor.
            double together = data.height;
            bool keep = false;
            bool anyShown = data.visible && masterData;
            for (int i = changed; i < groups; ++i) {
                // Refers to the element that the next line fills, so its height and visibility are
                // read after evaluation.
                const BandInstance& header = headerInstances[size_t(i)];
                instantiate(groupHeaders[size_t(i)], headerInstances[size_t(i)]);
                together += header.height;
                keep = keep || (header.visible && report.groups[size_t(i)].keepWithData);
                anyShown = anyShown || header.visible;
            }
            // Groups from changed on are not yet open, so a page break in the room check repeats
            // only the outer headers.
            openLevels = changed;
            if (keep && anyShown)
                ensureRoom(together);
            for (int i = changed; i < groups; ++i) {
                // A hidden header still opens its group but takes no space.
                if (!headerInstances[size_t(i)].visible) {
                    openLevels = i + 1;
                    continue;
                }
                ensureRoom(headerInstances[size_t(i)].height);
                if (pagesStarted() != evaluatedOn)
                    instantiate(groupHeaders[size_t(i)], headerInstances[size_t(i)]);
                place(headerInstances[size_t(i)]);
                openLevels = i + 1;
            }
        }
        // On a label sheet the data band goes into a grid cell instead of the full width.
        if (masterData && data.visible && isLabelSheet()) {
            placeInCell(data, evaluatedOn);
        } else if (masterData && data.visible) {
            ensureRoom(data.height);
            if (pagesStarted() != evaluatedOn)
                instantiate(*masterData, data);
            place(data);
        }
        // Runs after the bands are placed, so this row's bands read totals of the rows before it.
        accumulate();
    }

    // Each SUM argument is evaluated once at the report level against the current row and added to
    // every level: report, groups and page. Every level's count grows by one, and the used fields
    // are copied for footers printed after the source moves on.
    void accumulate() {
        aggregateLevel = 0;
        for (size_t slot = 0; slot < sumArguments.size(); ++slot) {
            const double value = toNumber(evaluate(*sumArguments[slot], *this));
            for (auto& level : sums)
                level[slot] += value;
        }
        for (qint64& c : counts)
            ++c;
        for (int index : usedFields)
            snapshot[size_t(index)] = input.source->value(index);
    }

    void finishReport() {
        if (!firstRow)
            closeGroups(0);
        // No group stays open, so a page break in the summary repeats no group header.
        openLevels = 0;
        if (summary) {
            fromSnapshot = !firstRow;
            placeBand(*summary);
            fromSnapshot = false;
        }
        finishPage();
        phase = Phase::Done;
    }
};

ReportLayout::ReportLayout(const ReportTemplate& report, LayoutInput input)
    : d_(std::make_unique<State>(report, std::move(input))) {}

ReportLayout::~ReportLayout() = default;

// Compiles the template and sizes the walk's state; false on a compile error.
bool ReportLayout::prepareWalk() {
    State& d = *d_;
    // On a compile error the layout is finished with no pages; errorText and errorLine describe
    // the error.
    if (!d.compile()) {
        d.phase = State::Phase::Done;
        d.model.pages.clear();
        return false;
    }
    // One accumulator level for the report, one per group and one for the page.
    const size_t levels = size_t(d.groupCount() + 2);
    d.sums.assign(levels, std::vector<double>(d.sumArguments.size(), 0.0));
    d.counts.assign(levels, 0);
    d.groupKeys.resize(size_t(d.groupCount()));
    if (d.input.source)
        d.snapshot.resize(size_t(std::max(0, d.input.source->fieldCount())));
    return true;
}

bool ReportLayout::start() {
    State& d = *d_;
    // A second call does no work and reports whether the first succeeded.
    if (d.phase != State::Phase::NotStarted)
        return d.error.isEmpty();
    if (!prepareWalk())
        return false;
    // The source is rewound to its first row; its position is remembered so a walk sharing the
    // source can be re-sought in advance().
    if (d.input.source) {
        d.input.source->first();
        d.position = d.input.source->position();
    }
    d.startPage();
    d.phase = State::Phase::Rows;
    return true;
}

bool ReportLayout::resume(const RestartPoint& point) {
    State& d = *d_;
    // Only a fresh layout with a row source can resume.
    if (d.phase != State::Phase::NotStarted || !point.walk_ || !d.input.source)
        return false;
    if (!prepareWalk())
        return false;
    const RestartPoint::Walk& w = *point.walk_;
    // The sizes follow from the template and the rows; a point of another
    // report would not fit them.
    if (w.at.sums.size() != d.sums.size() || w.at.groupKeys.size() != d.groupKeys.size() ||
        w.at.snapshot.size() != d.snapshot.size() ||
        (!w.at.sums.empty() && w.at.sums[0].size() != d.sums[0].size())) {
        d.phase = State::Phase::Done;
        return false;
    }
    // The page under way at the point becomes the model's only page; completed and taken equal the
    // point's page count, so page numbers and the title's first-page test continue as in the walk
    // that kept it.
    d.model.pages.assign(1, w.current);
    d.model.images = w.images;
    d.imageFiles = w.imageFiles;
    d.warnings = w.warnings;
    d.barcodeRefused = w.barcodeRefused;
    d.completed = w.page;
    d.taken = size_t(w.page);
    // Restores every WalkPosition member in one slice assignment.
    static_cast<WalkPosition&>(d) = w.at;
    d.input.source->seek(w.position);
    d.position = w.position;
    // The next point comes where the walk that kept this one kept its next.
    d.nextRestartPage = w.page + d.restartInterval;
    d.phase = State::Phase::Rows;
    return true;
}

// Negative values become 0, which keeps no restart points.
void ReportLayout::setRestartInterval(int pages) {
    d_->restartInterval = std::max(0, pages);
}

// Hands the kept points over and leaves the list empty.
std::vector<RestartPoint> ReportLayout::takeRestartPoints() {
    return std::exchange(d_->restartPoints, {});
}

// Kept before a row is processed, so position is the row to be laid out next and the current page
// holds everything placed before it. The walk is shared, so copies of a point refer to one
// snapshot.
void ReportLayout::keepRestartPoint() {
    State& d = *d_;
    auto w = std::make_shared<RestartPoint::Walk>();
    w->page = d.completed;
    w->position = d.input.source->position();
    w->current = d.model.pages.back();
    // Slices State to its WalkPosition part.
    w->at = d;
    w->images = d.model.images;
    w->imageFiles = d.imageFiles;
    w->warnings = d.warnings;
    w->barcodeRefused = d.barcodeRefused;
    RestartPoint point;
    point.walk_ = std::move(w);
    d.restartPoints.push_back(std::move(point));
    d.nextRestartPage = d.completed + d.restartInterval;
}

QString ReportLayout::errorText() const {
    return d_->error;
}
int ReportLayout::errorLine() const {
    return d_->errorLine;
}
const QStringList& ReportLayout::warnings() const {
    return d_->warnings;
}

// Lays out rows until the total of completed pages reaches pages or the report ends; pages is a
// total, not an increment. Example: with 2 completed, advance(3) processes rows until the third
// page is finished. One row may finish more than one page, so completed can pass pages. Returns
// false once the report is done or failed.
bool ReportLayout::advance(int pages) {
    State& d = *d_;
    if (d.phase == State::Phase::NotStarted && !start())
        return false;
    ReportDataSource* source = d.input.source;
    // Another walk over the same source may have moved it; it is sought back to where this walk
    // left it.
    if (d.phase == State::Phase::Rows && d.position >= 0 && source->position() != d.position)
        source->seek(d.position);
    while (d.phase == State::Phase::Rows && d.completed < pages) {
        // With no source, with neither a data band nor groups, or after the last row, the report
        // ends: groups close, the summary prints and the last page is finished.
        if (!source || (!d.masterData && d.report.groups.empty()) || source->eof()) {
            d.finishReport();
            break;
        }
        // Points are kept only for sources with a known position.
        if (d.restartInterval > 0 && d.position >= 0 && d.completed >= d.nextRestartPage)
            keepRestartPoint();
        d.processRow();
        source->next();
    }
    if (d.position >= 0)
        d.position = source->position();
    return d.phase != State::Phase::Done;
}

bool ReportLayout::finished() const {
    return d_->phase == State::Phase::Done;
}
// Includes the page still being filled.
const PageModel& ReportLayout::model() const {
    return d_->model;
}
int ReportLayout::completedPages() const {
    return d_->completed;
}
// Moves the model out; this layout's model is left moved-from.
PageModel ReportLayout::takeModel() {
    return std::move(d_->model);
}

// Moves the finished pages from the front of the model, leaving the page under way. Example: with
// 5 completed and 2 taken, the model holds pages 3 to 6 and pages 3 to 5 are handed out; taken
// becomes 5, so page numbers keep counting.
std::vector<Page> ReportLayout::takeCompletedPages() {
    State& d = *d_;
    const auto count = std::ptrdiff_t(size_t(d.completed) - d.taken);
    std::vector<Page> pages(std::make_move_iterator(d.model.pages.begin()),
                            std::make_move_iterator(d.model.pages.begin() + count));
    d.model.pages.erase(d.model.pages.begin(), d.model.pages.begin() + count);
    d.taken += size_t(count);
    return pages;
}

} // namespace kelvo
