// The designer's editing model: commands change the template as a user expects,
// snap to the grid, and undo gives back the very text the template came as.
#include "reportdesign/templatedocument.h"

#include <functional>
#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

// Written by hand, as a template file is: its own indentation and attribute
// order, which the designer's writer would not reproduce.
const char* kTemplate = R"(<report>
    <page width="210" height="297"   left="10" right="10" top="10" bottom="10"/>
    <styles><style name="bunka" size="8"/></styles>
    <pageHeader height="8">
        <text x="0" y="0" width="60" height="6" style="bunka">Název</text>
        <line x="0" y="7" width="190" height="0"/>
    </pageHeader>
    <masterData height="6">
        <text x="0.4" y="0" width="60" height="5">[frxDBDataset1."NAZEV"]</text>
        <text x="70" y="1" width="30" height="4" format="# ##0.00">[frxDBDataset1."CENA"]</text>
        <rect x="110" y="0" width="20" height="6"/>
    </masterData>
</report>
)";

// Page header and master data occur once per template, so their BandRef needs only the kind; group
// bands also carry an index, as in {BandKind::GroupFooter, 0}.
const BandRef kHeader{BandKind::PageHeader};
const BandRef kData{BandKind::MasterData};

// The template the document's text reads as; the text must read.
ReportTemplate reread(const TemplateDocument& doc) {
    // Reads the document's current text the way a template file is read; a TemplateError becomes a
    // non-fatal failure with the reader's message and a default template.
    auto result = readTemplate(doc.xml());
    if (auto* error = std::get_if<TemplateError>(&result)) {
        ADD_FAILURE() << error->text().toStdString();
        return {};
    }
    return std::get<ReportTemplate>(result);
}

const ReportItem& dataItem(const ReportTemplate& t, int index) {
    // Positions count in the order the band lists its items, and .at throws for an index the band
    // does not have.
    return t.masterData->items.at(size_t(index));
}

// One command run on a fresh document, and the check applied to the template read back from the
// text it produces.
struct Case {
    const char* name;
    std::function<void(TemplateDocument&)> command;
    std::function<void(const ReportTemplate&)> check; // on the template read from the new text
};

// Every case must change the text, then undo back to the very bytes of kTemplate with the modified
// flag cleared, and redo to the changed text; undo restores the hand-written text itself, not a
// rewrite of it.
TEST(TemplateDocument, CommandsChangeTheTextAndUndoGivesItBackByteForByte) {
    const std::vector<Case> cases = {
        {"arrow moves by the grid, the first item onto it, the others keep their distance",
         [](TemplateDocument& d) {
             // Item 0 sits at 0.4 and item 1 at 70. A move by 1 takes the first to 1.4, snapped to
             // 1, and the same shift of 0.6 takes the second to 70.6 rather than snapping it.
             d.selectItems(kData, {0, 1});
             d.moveSelection(1, 0);
         },
         [](const ReportTemplate& t) {
             EXPECT_DOUBLE_EQ(dataItem(t, 0).x, 1);
             EXPECT_DOUBLE_EQ(dataItem(t, 1).x, 70.6);
         }},
        {"drag by a fraction lands on the grid",
         [](TemplateDocument& d) {
             d.select({kData, 1});
             // 70 + 3.4 = 73.4 snaps to 73 and 1 + 1.7 = 2.7 snaps to 3.
             d.moveSelection(3.4, 1.7);
         },
         [](const ReportTemplate& t) {
             EXPECT_DOUBLE_EQ(dataItem(t, 1).x, 73);
             EXPECT_DOUBLE_EQ(dataItem(t, 1).y, 3);
         }},
        {"no item leaves its band to the left or above",
         [](TemplateDocument& d) {
             d.select({kData, 0});
             // From 0.4, 0 a move by -5 would reach -4.6, -5; both are clamped to the band's
             // corner at 0.
             d.moveSelection(-5, -5);
         },
         [](const ReportTemplate& t) {
             EXPECT_DOUBLE_EQ(dataItem(t, 0).x, 0);
             EXPECT_DOUBLE_EQ(dataItem(t, 0).y, 0);
         }},
        {"moved into another band, placed from that band's corner",
         [](TemplateDocument& d) {
             d.select({kHeader, 0});
             // The header's text leaves the header and is appended to the data band as item 3 with
             // its text and style, placed at 100.3, 1.2 from that band's corner and snapped to
             // 100, 1; the selection follows it.
             d.moveSelectionToBand(kData, 100.3, 1.2);
             EXPECT_EQ(d.selection(), (std::vector<ItemRef>{{kData, 3}}));
         },
         [](const ReportTemplate& t) {
             ASSERT_EQ(t.pageHeader->items.size(), 1u);
             EXPECT_EQ(t.pageHeader->items[0].kind, ItemKind::Line);
             const ReportItem& moved = dataItem(t, 3);
             EXPECT_EQ(moved.text, QStringLiteral("Název"));
             EXPECT_EQ(moved.style, QStringLiteral("bunka"));
             EXPECT_EQ(QPointF(moved.x, moved.y), QPointF(100, 1));
         }},
        {"shift+arrow resizes, never below the grid",
         [](TemplateDocument& d) {
             d.selectItems(kData, {1, 2});
             // Widths 30 and 20 grow to 31 and 21; heights 4 and 6 shrunk by 10 stop at 1 rather
             // than going negative.
             d.resizeSelection(1, 0);
             d.resizeSelection(0, -10);
         },
         [](const ReportTemplate& t) {
             EXPECT_DOUBLE_EQ(dataItem(t, 1).width, 31);
             EXPECT_DOUBLE_EQ(dataItem(t, 2).width, 21);
             EXPECT_DOUBLE_EQ(dataItem(t, 1).height, 1);
             EXPECT_DOUBLE_EQ(dataItem(t, 2).height, 1);
         }},
        {"a handle places one item at a snapped rectangle",
         [](TemplateDocument& d) {
             // The edges snap rather than the size: right 108.6 + 30.1 = 138.7 goes to 139, giving
             // width 30, and bottom 0.2 + 4.4 = 4.6 goes to 5, giving height 5 where rounding 4.4
             // would give 4.
             d.setItemRect({kData, 2}, QRectF(108.6, 0.2, 30.1, 4.4));
         },
         [](const ReportTemplate& t) {
             const ReportItem& r = dataItem(t, 2);
             EXPECT_EQ(QRectF(r.x, r.y, r.width, r.height), QRectF(109, 0, 30, 5));
         }},
        {"align right and bottom to the first selected",
         [](TemplateDocument& d) {
             // The first selected, not the lowest index, is the anchor: item 2, the rectangle,
             // stays at 110 while item 1 moves.
             d.selectItems(kData, {2, 1});
             d.alignSelection(AlignEdge::Right);
             d.alignSelection(AlignEdge::Bottom);
         },
         [](const ReportTemplate& t) {
             EXPECT_DOUBLE_EQ(dataItem(t, 1).x, 100); // 110 + 20 - 30
             EXPECT_DOUBLE_EQ(dataItem(t, 1).y, 2);   // 0 + 6 - 4
             EXPECT_DOUBLE_EQ(dataItem(t, 2).x, 110);
         }},
        {"align left and top",
         [](TemplateDocument& d) {
             // Item 1, selected first at 70, 1, is the anchor, so item 0 moves from 0.4, 0 to 70,
             // 1.
             d.selectItems(kData, {1, 0});
             d.alignSelection(AlignEdge::Left);
             d.alignSelection(AlignEdge::Top);
         },
         [](const ReportTemplate& t) {
             EXPECT_DOUBLE_EQ(dataItem(t, 0).x, 70);
             EXPECT_DOUBLE_EQ(dataItem(t, 0).y, 1);
         }},
        {"same width and height as the first selected",
         [](TemplateDocument& d) {
             // Item 2, the rectangle 20 by 6, is the anchor; item 0 goes from 60 by 5 to 20 by 6.
             d.selectItems(kData, {2, 0});
             d.sameWidth();
             d.sameHeight();
         },
         [](const ReportTemplate& t) {
             EXPECT_DOUBLE_EQ(dataItem(t, 0).width, 20);
             EXPECT_DOUBLE_EQ(dataItem(t, 0).height, 6);
         }},
        {"text, format, alignment, wrap and style of every selected",
         [](TemplateDocument& d) {
             d.select({kData, 1});
             // Each property goes to every selected item; Align takes the enum as an int.
             d.setItemProperty(ItemProperty::Text, QStringLiteral("[frxDBDataset1.\"ZH\"]"));
             d.setItemProperty(ItemProperty::Format, QStringLiteral("# ##0"));
             d.setItemProperty(ItemProperty::Align, int(HAlign::Right));
             d.setItemProperty(ItemProperty::Wrap, true);
             d.setItemProperty(ItemProperty::Style, QStringLiteral("bunka"));
         },
         [](const ReportTemplate& t) {
             const ReportItem& i = dataItem(t, 1);
             EXPECT_EQ(i.text, QStringLiteral("[frxDBDataset1.\"ZH\"]"));
             EXPECT_EQ(i.format, QStringLiteral("# ##0"));
             EXPECT_EQ(i.align, HAlign::Right);
             EXPECT_TRUE(i.wrap);
             EXPECT_EQ(i.style, QStringLiteral("bunka"));
         }},
        {"band height snaps to the grid",
         [](TemplateDocument& d) {
             d.selectBand(kHeader);
             // 12.3 snaps to 12.
             d.setBandProperty(BandProperty::Height, 12.3);
         },
         [](const ReportTemplate& t) { EXPECT_DOUBLE_EQ(t.pageHeader->height, 12); }},
        {"delete removes the selected items only",
         [](TemplateDocument& d) {
             // Items 0 and 2 go, leaving the CENA text as the band's only item.
             d.selectItems(kData, {0, 2});
             d.deleteSelection();
         },
         [](const ReportTemplate& t) {
             ASSERT_EQ(t.masterData->items.size(), 1u);
             EXPECT_EQ(dataItem(t, 0).text, QStringLiteral("[frxDBDataset1.\"CENA\"]"));
         }},
        {"a group added with its condition, and a footer for it",
         [](TemplateDocument& d) {
             // A group is created by its header with the condition; the footer names group 0, the
             // one just made.
             EXPECT_TRUE(
                 d.addBand({BandKind::GroupHeader}, QStringLiteral("[frxDBDataset1.\"ROK\"]")));
             EXPECT_TRUE(d.addBand({BandKind::GroupFooter, 0}));
             EXPECT_FALSE(d.addBand({BandKind::PageHeader})) << "there is one already";
         },
         [](const ReportTemplate& t) {
             ASSERT_EQ(t.groups.size(), 1u);
             EXPECT_EQ(t.groups[0].condition, QStringLiteral("[frxDBDataset1.\"ROK\"]"));
             EXPECT_TRUE(t.groups[0].footer.has_value());
         }},
        {"a band removed with its items", [](TemplateDocument& d) { d.removeBand(kHeader); },
         [](const ReportTemplate& t) {
             // Removing the band takes its two items with it, while the data band keeps its three.
             EXPECT_FALSE(t.pageHeader.has_value());
             EXPECT_EQ(t.masterData->items.size(), 3u);
         }},
        {"text, line and rectangle added at a snapped place",
         [](TemplateDocument& d) {
             // 140.2, 0.6 snaps to 140, 1; the new text goes after the three data items as item 3.
             d.addItem(kData, ItemKind::Text, QPointF(140.2, 0.6), QStringLiteral("[PAGE]"));
             // The header already holds two items, so the line lands at index 2 and the rectangle
             // at 3; 7.9 snaps to 8 and the line keeps height 0.
             d.addItem(kHeader, ItemKind::Line, QPointF(0, 7.9));
             d.addItem(kHeader, ItemKind::Rect, QPointF(100, 0));
         },
         [](const ReportTemplate& t) {
             const ReportItem& text = dataItem(t, 3);
             EXPECT_EQ(text.kind, ItemKind::Text);
             EXPECT_EQ(QPointF(text.x, text.y), QPointF(140, 1));
             EXPECT_EQ(text.text, QStringLiteral("[PAGE]"));
             EXPECT_EQ(t.pageHeader->items.at(2).kind, ItemKind::Line);
             EXPECT_DOUBLE_EQ(t.pageHeader->items.at(2).y, 8);
             EXPECT_DOUBLE_EQ(t.pageHeader->items.at(2).height, 0);
             EXPECT_EQ(t.pageHeader->items.at(3).kind, ItemKind::Rect);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document per case keeps one case's steps out of the next one's undo history.
        TemplateDocument doc(QString::fromUtf8(kTemplate));
        ASSERT_FALSE(doc.textError());
        c.command(doc);
        // Required so that every case is a real change and leaves undo steps to walk back.
        ASSERT_NE(doc.xml(), QString::fromUtf8(kTemplate));
        const QString changed = doc.xml();
        c.check(reread(doc));
        EXPECT_TRUE(doc.isModified());

        // Undoes every step, however many the command took.
        while (doc.canUndo())
            doc.undo();
        EXPECT_EQ(doc.xml(), QString::fromUtf8(kTemplate));
        EXPECT_FALSE(doc.isModified());
        while (doc.canRedo())
            doc.redo();
        EXPECT_EQ(doc.xml(), changed);
    }
}

// Commands whose result equals the current template record no undo step and leave the text
// untouched.
TEST(TemplateDocument, CommandsThatChangeNothingLeaveNoUndoStep) {
    TemplateDocument doc(QString::fromUtf8(kTemplate));
    // The same item twice: left-aligning it to itself moves nothing.
    doc.selectItems(kData, {1, 1});
    doc.alignSelection(AlignEdge::Left); // the same item twice: aligned already
    doc.selectItems(kData, {0});
    doc.sameWidth(); // one item: nothing to match
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(doc.xml(), QString::fromUtf8(kTemplate));
}

TEST(TemplateDocument, SelectionStaysInOneBand) {
    TemplateDocument doc(QString::fromUtf8(kTemplate));
    doc.select({kData, 0});
    // The second argument adds to the selection, as ctrl+click does, keeping click order.
    doc.select({kData, 2}, true);
    EXPECT_EQ(doc.selection(), (std::vector<ItemRef>{{kData, 0}, {kData, 2}}));
    doc.select({kData, 0}, true); // ctrl+click on a selected one takes it out
    EXPECT_EQ(doc.selection(), (std::vector<ItemRef>{{kData, 2}}));
    doc.select({kHeader, 1}, true); // another band starts anew
    EXPECT_EQ(doc.selection(), (std::vector<ItemRef>{{kHeader, 1}}));
    // selectedBand follows the band of the selection.
    EXPECT_EQ(doc.selectedBand(), kHeader);

    // An undo that takes the selected item away drops it from the selection.
    doc.addItem(kData, ItemKind::Rect, QPointF(150, 0));
    // Adding an item selects it, replacing the header selection; the new rectangle is data item 3.
    EXPECT_EQ(doc.selection(), (std::vector<ItemRef>{{kData, 3}}));
    doc.undo();
    // The undo removes item 3, and the selection does not keep pointing at it.
    EXPECT_TRUE(doc.selection().empty());
}

TEST(TemplateDocument, CopiesPasteIntoTheSelectedBandOrBesideTheOriginals) {
    TemplateDocument doc(QString::fromUtf8(kTemplate));
    doc.selectItems(kData, {0, 1});
    doc.copySelection();
    // Pasting while the originals' band is selected appends the copies there, offset by 2, 2: item
    // 0 at 0.4, 0 comes back as item 3 at 2.4, 2, unsnapped, and both copies become the selection.
    doc.paste();
    ReportTemplate t = reread(doc);
    ASSERT_EQ(t.masterData->items.size(), 5u);
    EXPECT_EQ(QPointF(dataItem(t, 3).x, dataItem(t, 3).y), QPointF(2.4, 2));
    EXPECT_EQ(dataItem(t, 4).format, QStringLiteral("# ##0.00"));
    EXPECT_EQ(doc.selection(), (std::vector<ItemRef>{{kData, 3}, {kData, 4}}));

    doc.selectBand(kHeader);
    // With the header band selected, the same copied items paste at the originals' own places,
    // 0.4, 0, after the header's two items.
    doc.paste();
    t = reread(doc);
    ASSERT_EQ(t.pageHeader->items.size(), 4u);
    EXPECT_EQ(QPointF(t.pageHeader->items[2].x, t.pageHeader->items[2].y), QPointF(0.4, 0));
    EXPECT_EQ(t.pageHeader->items[3].text, QStringLiteral("[frxDBDataset1.\"CENA\"]"));
}

TEST(TemplateDocument, TextEditsReadIntoTheModelAndAnErrorKeepsTheLastGoodOne) {
    TemplateDocument doc(QString::fromUtf8(kTemplate));
    QString moved = QString::fromUtf8(kTemplate);
    moved.replace(QStringLiteral(R"(<rect x="110")"), QStringLiteral(R"(<rect x="150")"));
    // A readable text goes into the model at once; sourceLine keeps each item's line in that text,
    // 11 for the rectangle.
    EXPECT_TRUE(doc.setXml(moved));
    EXPECT_DOUBLE_EQ(dataItem(doc.report(), 2).x, 150);
    EXPECT_EQ(dataItem(doc.report(), 2).sourceLine, 11);

    QString broken = moved;
    broken.replace(QStringLiteral(R"(<masterData height="6">)"),
                   QStringLiteral(R"(<masterData heigth="6">)"));
    // The misspelled attribute makes the text unreadable: setXml returns false and the error names
    // the masterData line, 8, while the text stays as typed and report() keeps the last template
    // that read.
    EXPECT_FALSE(doc.setXml(broken));
    ASSERT_TRUE(doc.textError());
    EXPECT_EQ(doc.textError()->line, 8);
    EXPECT_EQ(doc.xml(), broken) << "the text stays as typed";
    EXPECT_DOUBLE_EQ(dataItem(doc.report(), 2).x, 150) << "the last good template stays";

    // A command works on the last good template and writes it out anew.
    doc.select({kData, 2});
    // A command after a bad text starts from the last good template, x 150 going to 151, and
    // writes a readable text that clears the error.
    doc.moveSelection(1, 0);
    EXPECT_FALSE(doc.textError());
    EXPECT_DOUBLE_EQ(dataItem(reread(doc), 2).x, 151);

    // Each setXml, the failing one included, is an undo step: undo goes back to the broken text
    // with its error, then to the moved one, then to the original.
    doc.undo();
    EXPECT_EQ(doc.xml(), broken);
    EXPECT_TRUE(doc.textError());
    doc.undo();
    EXPECT_EQ(doc.xml(), moved);
    doc.undo();
    EXPECT_EQ(doc.xml(), QString::fromUtf8(kTemplate));
}

// A condition typed into a property that does not read makes a text the engine
// would refuse: the document says so, with the line, until it is mended.
TEST(TemplateDocument, APropertyThatDoesNotReadMarksTheText) {
    TemplateDocument doc(QString::fromUtf8(kTemplate));
    doc.select({kData, 1});
    // An unfinished condition is still written into the text, but the document flags that text as
    // one the reader refuses.
    doc.setItemProperty(ItemProperty::VisibleIf, QStringLiteral("frxDBDataset1.\"CENA\" >"));
    ASSERT_TRUE(doc.textError());
    const QString xml = doc.xml();
    const qsizetype at = xml.indexOf(QStringLiteral("# ##0.00")); // the item's format
    ASSERT_GE(at, 0);
    // The expected line is the count of newlines before the item's format string plus one.
    EXPECT_EQ(doc.textError()->line, xml.left(at).count(QLatin1Char('\n')) + 1);
    EXPECT_TRUE(std::holds_alternative<TemplateError>(readTemplate(doc.xml())));

    // A complete condition clears the error and reads back as stored; undo brings back the
    // unfinished one and its error.
    doc.setItemProperty(ItemProperty::VisibleIf, QStringLiteral("frxDBDataset1.\"CENA\" > 0"));
    EXPECT_FALSE(doc.textError());
    EXPECT_EQ(dataItem(reread(doc), 1).visibleIf, QStringLiteral("frxDBDataset1.\"CENA\" > 0"));
    doc.undo();
    EXPECT_TRUE(doc.textError());
}

TEST(TemplateDocument, AWrittenTemplateKeepsItsDeclarationAndOpeningComment) {
    const QString prolog = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Seznam: dva řádky na kartu. -->\n");
    // The XML declaration and the comment before the root are kept ahead of the rewritten report
    // after a command.
    TemplateDocument doc(prolog + QString::fromUtf8(kTemplate));
    doc.select({kData, 2});
    doc.moveSelection(1, 0);
    EXPECT_TRUE(doc.xml().startsWith(prolog + QStringLiteral("<report>")))
        << doc.xml().toStdString();
    EXPECT_DOUBLE_EQ(dataItem(reread(doc), 2).x, 111);
}

TEST(TemplateDocument, ErrorsAfterACommandNameTheLinesOfTheNewText) {
    TemplateDocument doc(QString::fromUtf8(kTemplate));
    doc.removeBand(kHeader);
    // The data band's items now stand higher in the text than in the file.
    const ReportTemplate t = reread(doc);
    EXPECT_EQ(doc.report().masterData->sourceLine, t.masterData->sourceLine);
    EXPECT_EQ(dataItem(doc.report(), 1).sourceLine, dataItem(t, 1).sourceLine);
    EXPECT_NE(dataItem(doc.report(), 1).sourceLine, 10);
}

// Frames, colours, visibility and images reach the template; how they are
// written is the template format's business.
TEST(TemplateDocument, NewItemPropertiesAndImagesReachTheTemplateAndUndo) {
    TemplateDocument doc(QString::fromUtf8(kTemplate));
    doc.selectItems(kData, {0, 1});
    // Frame sides combine as flags; each property here goes to both selected items.
    doc.setItemProperty(ItemProperty::Frame, FrameLeft | FrameBottom);
    doc.setItemProperty(ItemProperty::Color, QStringLiteral("#204080"));
    doc.setItemProperty(ItemProperty::Fill, QStringLiteral("#eeeeee"));
    doc.setItemProperty(ItemProperty::VisibleIf, QStringLiteral("[frxDBDataset1.\"CENA\"] > 0"));
    doc.setItemProperty(ItemProperty::FontSize, 12.0);
    doc.setItemProperty(ItemProperty::Bold, true);
    doc.setItemProperty(ItemProperty::Italic, false);
    for (int i : {0, 1}) {
        const ReportItem& it = dataItem(doc.report(), i);
        EXPECT_EQ(it.frame, FrameLeft | FrameBottom);
        EXPECT_EQ(it.color, QStringLiteral("#204080"));
        EXPECT_EQ(it.fill, QStringLiteral("#eeeeee"));
        EXPECT_EQ(it.visibleIf, QStringLiteral("[frxDBDataset1.\"CENA\"] > 0"));
        EXPECT_EQ(it.fontSize, 12.0);
        EXPECT_EQ(it.bold, true);
        EXPECT_EQ(it.italic, false);
    }
    // An invalid QVariant clears the font size, leaving the optional empty so the style's size
    // applies.
    doc.setItemProperty(ItemProperty::FontSize, QVariant()); // back to the style's
    EXPECT_FALSE(dataItem(doc.report(), 0).fontSize.has_value());

    doc.selectBand(kData);
    doc.setBandProperty(BandProperty::VisibleIf, QStringLiteral("[LINE] > 1"));
    EXPECT_EQ(doc.report().masterData->visibleIf, QStringLiteral("[LINE] > 1"));

    // An image added without a text gets [firma_logo] as its content.
    doc.addItem(kHeader, ItemKind::Image, QPointF(150, 0));
    const ReportItem& logo = doc.report().pageHeader->items.back();
    EXPECT_EQ(logo.kind, ItemKind::Image);
    EXPECT_EQ(logo.text, QStringLiteral("[firma_logo]"));

    // Undoing every step, properties, band condition and image alike, restores the exact original
    // text and model.
    while (doc.canUndo())
        doc.undo();
    EXPECT_EQ(doc.xml(), QString::fromUtf8(kTemplate));
    EXPECT_EQ(dataItem(doc.report(), 0).frame, FrameNone);
    EXPECT_TRUE(doc.report().masterData->visibleIf.isEmpty());
    EXPECT_EQ(doc.report().pageHeader->items.size(), 2u);
}

} // namespace
} // namespace kelvo::test
