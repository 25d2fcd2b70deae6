/*
 * Holds a report template under design in two forms kept in step: the parsed ReportTemplate the
 * canvas edits and the XML text the editor tab shows. Every canvas command runs its change through
 * edit(), which snapshots the state, drops the step when nothing printable changed, writes the
 * template to XML with the old prolog, reads it back for source lines and the text error, and
 * records the snapshot for undo; setXml goes the other way, from typed text to template. Items and
 * bands are addressed by index through BandRef and ItemRef, so each change ends by pruning
 * selection entries that no longer resolve.
 */
#include "reportdesign/templatedocument.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kelvo {

namespace {

// `error` must point somewhere: a failed read stores the failure there and returns an empty
// template, and a good read clears it.
ReportTemplate parsedOrEmpty(const QString& xml, std::optional<TemplateError>* error) {
    auto result = readTemplate(xml);
    if (auto* failure = std::get_if<TemplateError>(&result)) {
        *error = *failure;
        return ReportTemplate();
    }
    error->reset();
    return std::move(std::get<ReportTemplate>(result));
}

// Lines and frames need no height; a text or a rectangle of no size could not
// be grabbed again.
double minimumSize(ItemKind kind) {
    // Line items may be 0 in size; every other kind keeps at least 1.
    return kind == ItemKind::Line ? 0.0 : 1.0;
}

void copySourceLines(ReportBand& to, const ReportBand& from) {
    // Lines are copied by position and only up to the shorter item list; items beyond it keep
    // their own line.
    to.sourceLine = from.sourceLine;
    for (size_t i = 0; i < to.items.size() && i < from.items.size(); ++i)
        to.items[i].sourceLine = from.items[i].sourceLine;
}

void copySourceLines(std::optional<ReportBand>& to, const std::optional<ReportBand>& from) {
    if (to && from)
        copySourceLines(*to, *from);
}

// A template written out by the designer: the lines of its elements are those
// of the new text, so that a layout error names the line the XML tab shows.
void copySourceLines(ReportTemplate& to, const ReportTemplate& from) {
    copySourceLines(to.title, from.title);
    copySourceLines(to.pageHeader, from.pageHeader);
    // Groups are paired by position, as the bands within them are.
    for (size_t g = 0; g < to.groups.size() && g < from.groups.size(); ++g) {
        to.groups[g].sourceLine = from.groups[g].sourceLine;
        copySourceLines(to.groups[g].header, from.groups[g].header);
        copySourceLines(to.groups[g].footer, from.groups[g].footer);
    }
    copySourceLines(to.masterData, from.masterData);
    copySourceLines(to.summary, from.summary);
    copySourceLines(to.pageFooter, from.pageFooter);
}

// Only the five bands held as optionals are served here; group header and footer kinds return
// nullptr and callers reach them through report.groups.
std::optional<ReportBand>* singleBand(ReportTemplate& report, BandKind kind) {
    switch (kind) {
    case BandKind::Title:
        return &report.title;
    case BandKind::PageHeader:
        return &report.pageHeader;
    case BandKind::MasterData:
        return &report.masterData;
    case BandKind::Summary:
        return &report.summary;
    case BandKind::PageFooter:
        return &report.pageFooter;
    default:
        return nullptr;
    }
}

// Equal as printed: where each element came from in the text does not count.
bool same(const ReportItem& a, const ReportItem& b) {
    // sourceLine is left out, so a template read back from its own text compares equal and edit()
    // records no step for it.
    auto fields = [](const ReportItem& i) {
        return std::tie(i.kind, i.x, i.y, i.width, i.height, i.text, i.style, i.align, i.format,
                        i.wrap, i.lineWidth, i.fontSize, i.bold, i.italic, i.frame, i.color, i.fill,
                        i.visibleIf, i.barcode);
    };
    return fields(a) == fields(b);
}

bool same(const ReportBand& a, const ReportBand& b) {
    // Items must match in count and order, not just as a set.
    return a.height == b.height && a.visibleIf == b.visibleIf &&
           std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(),
                      [](const ReportItem& x, const ReportItem& y) { return same(x, y); });
}

bool same(const std::optional<ReportBand>& a, const std::optional<ReportBand>& b) {
    // Two absent bands are equal; one absent and one present are not.
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

bool same(const ReportTemplate& a, const ReportTemplate& b) {
    auto page = [](const PageSetup& p) {
        return std::tie(p.paperWidth, p.paperHeight, p.landscape, p.leftMargin, p.rightMargin,
                        p.topMargin, p.bottomMargin, p.columns, p.rows);
    };
    auto style = [](const ReportStyle& s) {
        return std::tie(s.name, s.family, s.size, s.bold, s.italic, s.align);
    };
    auto sameGroup = [](const ReportGroup& x, const ReportGroup& y) {
        return x.condition == y.condition && x.keepWithData == y.keepWithData &&
               x.repeatOnNewPage == y.repeatOnNewPage && same(x.header, y.header) &&
               same(x.footer, y.footer);
    };
    // Styles and groups are compared in order, so reordering them counts as a change.
    return page(a.page) == page(b.page) &&
           std::equal(
               a.styles.begin(), a.styles.end(), b.styles.begin(), b.styles.end(),
               [&](const ReportStyle& x, const ReportStyle& y) { return style(x) == style(y); }) &&
           a.variables == b.variables && same(a.title, b.title) &&
           same(a.pageHeader, b.pageHeader) &&
           std::equal(a.groups.begin(), a.groups.end(), b.groups.begin(), b.groups.end(),
                      sameGroup) &&
           same(a.masterData, b.masterData) && same(a.summary, b.summary) &&
           same(a.pageFooter, b.pageFooter);
}

// A template file opens with a declaration and often a comment that says what
// it prints; written anew it keeps them.
QString keepingProlog(const QString& written, const QString& previous) {
    // The prolog is everything before the first "<report" of the previous text; written's own
    // prolog is replaced by it. If either text lacks "<report", the written text is kept whole.
    const qsizetype writtenStart = written.indexOf(QLatin1String("<report"));
    const qsizetype previousStart = previous.indexOf(QLatin1String("<report"));
    if (writtenStart < 0 || previousStart < 0)
        return written;
    return previous.left(previousStart) + written.mid(writtenStart);
}

} // namespace

TemplateDocument::TemplateDocument(const QString& xml, QObject* parent)
    : QObject(parent), xml_(xml), savedXml_(xml) {
    // A text that does not read opens as an empty template with its error kept, so the XML tab can
    // show and correct it.
    report_ = parsedOrEmpty(xml, &textError_);
}

QString TemplateDocument::caption(BandKind kind) {
    switch (kind) {
    case BandKind::Title:
        return QStringLiteral("Titulek sestavy");
    case BandKind::PageHeader:
        return QStringLiteral("Záhlaví stránky");
    case BandKind::GroupHeader:
        return QStringLiteral("Záhlaví skupiny");
    case BandKind::MasterData:
        return QStringLiteral("Data");
    case BandKind::GroupFooter:
        return QStringLiteral("Zápatí skupiny");
    case BandKind::Summary:
        return QStringLiteral("Souhrn sestavy");
    case BandKind::PageFooter:
        return QStringLiteral("Zápatí stránky");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

// The order is the printed nesting: e.g. with two groups that both have footers the list is title,
// page header, group headers 0 and 1, data, group footers 1 and 0, summary, page footer.
std::vector<BandRef> TemplateDocument::bands() const {
    std::vector<BandRef> list;
    if (report_.title)
        list.push_back({BandKind::Title});
    if (report_.pageHeader)
        list.push_back({BandKind::PageHeader});
    // Every group has a header, so each is listed; footers are optional.
    for (int g = 0; g < int(report_.groups.size()); ++g)
        list.push_back({BandKind::GroupHeader, g});
    if (report_.masterData)
        list.push_back({BandKind::MasterData});
    // Footers close the groups from the innermost out.
    for (int g = int(report_.groups.size()) - 1; g >= 0; --g) {
        if (report_.groups[size_t(g)].footer)
            list.push_back({BandKind::GroupFooter, g});
    }
    if (report_.summary)
        list.push_back({BandKind::Summary});
    if (report_.pageFooter)
        list.push_back({BandKind::PageFooter});
    return list;
}

ReportBand* TemplateDocument::mutableBand(const BandRef& ref) {
    if (ref.kind == BandKind::GroupHeader || ref.kind == BandKind::GroupFooter) {
        if (ref.group < 0 || ref.group >= int(report_.groups.size()))
            return nullptr;
        ReportGroup& group = report_.groups[size_t(ref.group)];
        if (ref.kind == BandKind::GroupHeader)
            return &group.header;
        // A group without a footer yields null, as an absent single band does.
        return group.footer ? &*group.footer : nullptr;
    }
    std::optional<ReportBand>* band = singleBand(report_, ref.kind);
    return band && *band ? &**band : nullptr;
}

const ReportBand* TemplateDocument::band(const BandRef& ref) const {
    // Shares mutableBand's lookup and hands its result back as const.
    return const_cast<TemplateDocument*>(this)->mutableBand(ref);
}

const ReportItem* TemplateDocument::item(const ItemRef& ref) const {
    const ReportBand* b = band(ref.band);
    // A stale index, e.g. one left after items were erased, yields null instead of reaching past
    // the vector.
    if (!b || ref.index < 0 || ref.index >= int(b->items.size()))
        return nullptr;
    return &b->items[size_t(ref.index)];
}

double TemplateDocument::snap(double value) const {
    // Rounds to the nearest multiple of grid_: with a grid of 2.5, 7.4 / 2.5 = 2.96 rounds to 3,
    // giving 7.5.
    return std::round(value / grid_) * grid_;
}

// --- Selection.

void TemplateDocument::select(const ItemRef& ref, bool add) {
    if (!item(ref))
        return;
    // Adding toggles an item only within the band already selected; an item of another band
    // replaces the selection, so the selection never spans two bands.
    if (add && selectedBand_ == ref.band) {
        auto found = std::find(selection_.begin(), selection_.end(), ref);
        if (found != selection_.end())
            selection_.erase(found);
        else
            selection_.push_back(ref);
    } else {
        selection_ = {ref};
    }
    // The selected band follows the item clicked last.
    selectedBand_ = ref.band;
    emit selectionChanged();
}

void TemplateDocument::selectItems(const BandRef& b, const std::vector<int>& indexes) {
    selection_.clear();
    for (int i : indexes) {
        // Indexes that name no item are left out without a word.
        if (item({b, i}))
            selection_.push_back({b, i});
    }
    // A band that does not exist leaves no band selected.
    selectedBand_ = band(b) ? std::optional<BandRef>(b) : std::nullopt;
    emit selectionChanged();
}

void TemplateDocument::selectBand(const BandRef& b) {
    selection_.clear();
    selectedBand_ = band(b) ? std::optional<BandRef>(b) : std::nullopt;
    emit selectionChanged();
}

void TemplateDocument::clearSelection() {
    selection_.clear();
    selectedBand_.reset();
    emit selectionChanged();
}

bool TemplateDocument::isSelected(const ItemRef& ref) const {
    return std::find(selection_.begin(), selection_.end(), ref) != selection_.end();
}

void TemplateDocument::dropStaleSelection() {
    // A vanished band is dropped first, then every item reference that no longer resolves; without
    // a band no items stay selected.
    if (selectedBand_ && !band(*selectedBand_))
        selectedBand_.reset();
    std::erase_if(selection_, [this](const ItemRef& ref) { return !item(ref); });
    if (!selectedBand_)
        selection_.clear();
}

// --- Undo.

template <typename Change> void TemplateDocument::edit(Change&& change) {
    // The snapshot holds the template, the XML text and the text error together, which is what
    // restore puts back.
    State before = state();
    change();
    // An unchanged template leaves the XML, the undo stack and the signals untouched.
    if (same(report_, before.report))
        return; // nothing to undo
    const QString written = writeTemplate(report_);
    xml_ = keepingProlog(written, before.xml);
    std::optional<TemplateError> error;
    ReportTemplate reread = parsedOrEmpty(xml_, &error);
    // The retry without the old prolog happens only when the prolog changed the text; if the bare
    // text fails too, its error stands.
    if (error && xml_ != written) {
        // The old prolog does not fit (a bad text, a comment that names the root).
        xml_ = written;
        reread = parsedOrEmpty(xml_, &error);
    }
    // report_ stays as edited even when the text does not read back; only its source lines wait
    // for a good read.
    if (!error)
        copySourceLines(report_, reread);
    // A value typed into a property (a condition, an expression) can make a text
    // that does not read back: say so, as for a text typed in the editor, so that
    // neither the preview nor "Uložit" takes it for a good template.
    textError_ = error;
    // Any new step clears redo, so undone steps cannot be redone after a fresh edit.
    undo_.push_back(std::move(before));
    redo_.clear();
    dropStaleSelection();
    emit changed();
    emit selectionChanged();
}

// All three parts are replaced together, and selection references are pruned because their indexes
// belonged to the template being replaced.
void TemplateDocument::restore(State s) {
    report_ = std::move(s.report);
    xml_ = std::move(s.xml);
    textError_ = std::move(s.error);
    dropStaleSelection();
    emit changed();
    emit selectionChanged();
}

void TemplateDocument::undo() {
    if (undo_.empty())
        return;
    // The current state goes onto redo before the undone one is restored, so redo can return to
    // it.
    redo_.push_back(state());
    State s = std::move(undo_.back());
    undo_.pop_back();
    restore(std::move(s));
}

void TemplateDocument::redo() {
    if (redo_.empty())
        return;
    undo_.push_back(state());
    State s = std::move(redo_.back());
    redo_.pop_back();
    restore(std::move(s));
}

bool TemplateDocument::setXml(const QString& xml) {
    // Setting the same text again records no step and reports whether the current text reads.
    if (xml == xml_)
        return !textError_;
    std::optional<TemplateError> error;
    ReportTemplate parsed = parsedOrEmpty(xml, &error);
    // A text that fails to read is still an undo step; report_ keeps the last good template, so
    // the canvas shows that while textError_ marks the text as bad.
    undo_.push_back(state());
    redo_.clear();
    xml_ = xml;
    textError_ = error;
    if (!error)
        report_ = std::move(parsed);
    dropStaleSelection();
    emit changed();
    emit selectionChanged();
    return !error;
}

// --- Commands on the selection.

void TemplateDocument::moveSelection(double dx, double dy) {
    if (selection_.empty())
        return;
    // The first item lands on the grid; the others keep their distance to it.
    const ReportItem* first = item(selection_.front());
    // Example with a grid of 2.5: a first item at x 7.4 moved by dx 3 goes to snap(10.4) = 10, so
    // sx is 2.6 and an item at 20 goes to 22.6. A zero delta leaves its axis unsnapped.
    const double sx = dx == 0 ? 0 : snap(first->x + dx) - first->x;
    const double sy = dy == 0 ? 0 : snap(first->y + dy) - first->y;
    edit([&] {
        for (const ItemRef& ref : selection_) {
            ReportItem& it = mutableBand(ref.band)->items[size_t(ref.index)];
            // Each item is clamped at 0 on its own, so a move past the edge stops the items there
            // and narrows their distances.
            it.x = std::max(0.0, it.x + sx);
            it.y = std::max(0.0, it.y + sy);
        }
    });
}

void TemplateDocument::moveSelectionToBand(const BandRef& target, double dx, double dy) {
    if (selection_.empty() || !band(target))
        return;
    // All selected items share one band, as select keeps them, so the first item's band is the
    // band of all.
    const BandRef source = selection_.front().band;
    if (source == target) {
        moveSelection(dx, dy);
        return;
    }
    const ReportItem* first = item(selection_.front());
    // Unlike moveSelection, both axes are snapped even with a zero delta.
    const double sx = snap(first->x + dx) - first->x;
    const double sy = snap(first->y + dy) - first->y;
    std::vector<int> indexes;
    for (const ItemRef& ref : selection_)
        indexes.push_back(ref.index);
    std::vector<int> moved;
    edit([&] {
        std::vector<ReportItem> taken;
        for (int i : indexes) {
            // Items are copied out before any erase, while the selection's indexes still point at
            // them.
            ReportItem it = mutableBand(source)->items[size_t(i)];
            it.x = std::max(0.0, it.x + sx);
            it.y = std::max(0.0, it.y + sy);
            taken.push_back(std::move(it));
        }
        auto& from = mutableBand(source)->items;
        std::vector<int> descending = indexes;
        // Erasing from the highest index down keeps the lower indexes valid: for {1, 3}, item 3
        // goes first, then item 1.
        std::sort(descending.rbegin(), descending.rend());
        for (int i : descending)
            from.erase(from.begin() + i);
        auto& to = mutableBand(target)->items;
        for (ReportItem& it : taken) {
            // Moved items go to the end of the target band, in selection order.
            moved.push_back(int(to.size()));
            to.push_back(std::move(it));
        }
    });
    // The old references named the source band, so the selection is rebuilt on the moved items.
    selectItems(target, moved);
}

void TemplateDocument::resizeSelection(double dw, double dh) {
    edit([&] {
        for (const ItemRef& ref : selection_) {
            ReportItem& it = mutableBand(ref.band)->items[size_t(ref.index)];
            const double least = minimumSize(it.kind);
            if (dw != 0)
                it.width = std::max(least, snap(it.width + dw));
            if (dh != 0)
                it.height = std::max(least, snap(it.height + dh));
        }
    });
}

void TemplateDocument::setItemRect(const ItemRef& ref, const QRectF& rect) {
    if (!item(ref))
        return;
    edit([&] {
        ReportItem& it = mutableBand(ref.band)->items[size_t(ref.index)];
        const double least = minimumSize(it.kind);
        // Each edge is snapped and the size taken between snapped edges: a rect from 3.1 to 17.9
        // on a grid of 2.5 gives x 2.5 and width 15.
        const double left = std::max(0.0, snap(rect.left()));
        const double top = std::max(0.0, snap(rect.top()));
        it.x = left;
        it.y = top;
        it.width = std::max(least, snap(rect.right()) - left);
        it.height = std::max(least, snap(rect.bottom()) - top);
    });
}

void TemplateDocument::alignSelection(AlignEdge edge) {
    if (selection_.size() < 2)
        return;
    // The first selected item is the anchor and aligns to itself unchanged. For Right, an anchor
    // at x 10 with width 50 ends at 60, so an item 20 wide gets x 40; results are neither snapped
    // nor clamped.
    const ReportItem anchor = *item(selection_.front());
    edit([&] {
        for (const ItemRef& ref : selection_) {
            ReportItem& it = mutableBand(ref.band)->items[size_t(ref.index)];
            switch (edge) {
            case AlignEdge::Left:
                it.x = anchor.x;
                break;
            case AlignEdge::Right:
                it.x = anchor.x + anchor.width - it.width;
                break;
            case AlignEdge::Top:
                it.y = anchor.y;
                break;
            case AlignEdge::Bottom:
                it.y = anchor.y + anchor.height - it.height;
                break;
            }
        }
    });
}

void TemplateDocument::sameWidth() {
    if (selection_.size() < 2)
        return;
    // The first selected item gives the width to all others.
    const double width = item(selection_.front())->width;
    edit([&] {
        for (const ItemRef& ref : selection_)
            mutableBand(ref.band)->items[size_t(ref.index)].width = width;
    });
}

void TemplateDocument::sameHeight() {
    if (selection_.size() < 2)
        return;
    const double height = item(selection_.front())->height;
    edit([&] {
        for (const ItemRef& ref : selection_)
            mutableBand(ref.band)->items[size_t(ref.index)].height = height;
    });
}

void TemplateDocument::copySelection() {
    if (selection_.empty())
        return;
    // The clipboard holds copies of the items, kept inside the document only, so later edits or
    // deletions do not touch it.
    clipboard_.clear();
    for (const ItemRef& ref : selection_)
        clipboard_.push_back(*item(ref));
    clipboardBand_ = selection_.front().band;
}

void TemplateDocument::paste() {
    // The selected band receives the paste; with none selected, the band the items were copied
    // from does.
    const std::optional<BandRef> target = selectedBand_ ? selectedBand_ : clipboardBand_;
    if (clipboard_.empty() || !target || !band(*target))
        return;
    // Pasted over the originals the copies would hide them.
    const double offset = target == clipboardBand_ ? 2 * grid_ : 0;
    std::vector<int> pasted;
    edit([&] {
        ReportBand* b = mutableBand(*target);
        for (ReportItem copy : clipboard_) {
            copy.x += offset;
            copy.y += offset;
            // A pasted copy has no place in the text yet; the re-read in edit() gives it one.
            copy.sourceLine = 0;
            pasted.push_back(int(b->items.size()));
            b->items.push_back(std::move(copy));
        }
    });
    selectItems(*target, pasted);
}

void TemplateDocument::deleteSelection() {
    if (selection_.empty())
        return;
    // Indexes are sorted descending so each erase leaves the lower ones valid; the selection is
    // emptied first because its references would go stale.
    const BandRef b = selection_.front().band;
    std::vector<int> indexes;
    for (const ItemRef& ref : selection_)
        indexes.push_back(ref.index);
    std::sort(indexes.rbegin(), indexes.rend());
    selection_.clear();
    edit([&] {
        auto& items = mutableBand(b)->items;
        for (int i : indexes)
            items.erase(items.begin() + i);
    });
    // After deleting, the band stays selected for the next command.
    selectBand(b);
}

void TemplateDocument::setItemProperty(ItemProperty property, const QVariant& value) {
    if (selection_.empty())
        return;
    edit([&] {
        for (const ItemRef& ref : selection_) {
            ReportItem& it = mutableBand(ref.band)->items[size_t(ref.index)];
            switch (property) {
            case ItemProperty::Text:
                it.text = value.toString();
                break;
            case ItemProperty::Style:
                it.style = value.toString();
                break;
            case ItemProperty::FontSize:
                // An invalid QVariant clears the item's own value back to unset.
                it.fontSize =
                    value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
                break;
            case ItemProperty::Bold:
                it.bold = value.isValid() ? std::optional<bool>(value.toBool()) : std::nullopt;
                break;
            case ItemProperty::Italic:
                it.italic = value.isValid() ? std::optional<bool>(value.toBool()) : std::nullopt;
                break;
            case ItemProperty::Align:
                it.align =
                    value.isValid() ? std::optional<HAlign>(HAlign(value.toInt())) : std::nullopt;
                break;
            case ItemProperty::Format:
                it.format = value.toString();
                break;
            case ItemProperty::Wrap:
                it.wrap = value.toBool();
                break;
            case ItemProperty::Frame:
                // Only the bits within FrameAll are kept.
                it.frame = static_cast<unsigned char>(value.toInt() & FrameAll);
                break;
            case ItemProperty::Color:
                it.color = value.toString();
                break;
            case ItemProperty::Fill:
                it.fill = value.toString();
                break;
            case ItemProperty::VisibleIf:
                it.visibleIf = value.toString();
                break;
            case ItemProperty::LineWidth:
                // Negative line widths become 0.
                it.lineWidth = std::max(0.0, value.toDouble());
                break;
            }
        }
    });
}

void TemplateDocument::setBandProperty(BandProperty property, const QVariant& value) {
    if (!selectedBand_ || !band(*selectedBand_))
        return;
    const BandRef ref = *selectedBand_;
    edit([&] {
        ReportBand* b = mutableBand(ref);
        switch (property) {
        case BandProperty::Height:
            // Heights are snapped and never negative.
            b->height = std::max(0.0, snap(value.toDouble()));
            break;
        case BandProperty::VisibleIf:
            b->visibleIf = value.toString();
            break;
        case BandProperty::Condition:
            // A condition applies only to group bands; for any other band nothing changes and
            // edit() records no step.
            if (ref.kind == BandKind::GroupHeader || ref.kind == BandKind::GroupFooter)
                report_.groups[size_t(ref.group)].condition = value.toString();
            break;
        }
    });
}

// --- Adding.

void TemplateDocument::addItem(const BandRef& b, ItemKind kind, QPointF position,
                               const QString& text) {
    if (!band(b))
        return;
    ReportItem it;
    it.kind = kind;
    // The new item starts at the snapped drop point, with a default size per kind.
    it.x = std::max(0.0, snap(position.x()));
    it.y = std::max(0.0, snap(position.y()));
    switch (kind) {
    case ItemKind::Text:
        it.width = 40;
        it.height = 5;
        it.text = text.isEmpty() ? QStringLiteral("Text") : text;
        break;
    case ItemKind::Line:
        it.width = 40;
        it.height = 0;
        break;
    case ItemKind::Rect:
        it.width = 40;
        it.height = 10;
        break;
    case ItemKind::Image:
        it.width = 30;
        it.height = 15;
        it.text = text.isEmpty() ? QStringLiteral("[firma_logo]") : text;
        break;
    case ItemKind::Barcode:
        it.width = 40;
        it.height = 15;
        it.text = text;
        break;
    }
    // The index is taken inside the change, where the new item lands at the end of the band's
    // list.
    int index = 0;
    edit([&] {
        ReportBand* target = mutableBand(b);
        index = int(target->items.size());
        target->items.push_back(it);
    });
    // The new item alone becomes the selection.
    select({b, index});
}

bool TemplateDocument::addBand(const BandRef& b, const QString& condition) {
    ReportBand fresh;
    fresh.height = 10;
    BandRef added = b;
    // A group header adds a new innermost group at the end of the list; a blank condition is
    // refused and nothing changes.
    if (b.kind == BandKind::GroupHeader) {
        if (condition.trimmed().isEmpty())
            return false;
        added.group = int(report_.groups.size());
        edit([&] {
            ReportGroup group;
            group.condition = condition;
            group.header = fresh;
            report_.groups.push_back(group);
        });
    } else if (b.kind == BandKind::GroupFooter) {
        // A footer is added only to an existing group that has none yet.
        if (b.group < 0 || b.group >= int(report_.groups.size()) ||
            report_.groups[size_t(b.group)].footer)
            return false;
        edit([&] { report_.groups[size_t(b.group)].footer = fresh; });
    } else {
        std::optional<ReportBand>* slot = singleBand(report_, b.kind);
        // A single band is added only where its slot exists and is still empty.
        if (!slot || *slot)
            return false;
        edit([&] { *singleBand(report_, b.kind) = fresh; });
    }
    // The added band becomes the selected one, a new group under its new index.
    selectBand(added);
    return true;
}

void TemplateDocument::removeBand(const BandRef& b) {
    if (!band(b))
        return;
    // Removing a group moves the later ones up: no reference may outlive it.
    selection_.clear();
    selectedBand_.reset();
    edit([&] {
        // Removing a group's header removes the whole group, footer included.
        if (b.kind == BandKind::GroupHeader)
            report_.groups.erase(report_.groups.begin() + b.group);
        else if (b.kind == BandKind::GroupFooter)
            report_.groups[size_t(b.group)].footer.reset();
        else
            singleBand(report_, b.kind)->reset();
    });
    // The selection is already empty; this announces it once more after the change.
    clearSelection();
}

} // namespace kelvo
