/*
 * Builds and runs the designer's property form over a TemplateDocument. One group box holds the
 * selected items' properties and one holds the selected band's. Each widget's edit signal becomes
 * a setItemProperty, setItemRect or setBandProperty call on the document. refresh runs on every
 * selection or document change. It refills every widget from the first selected item and the
 * selected band, with all child signals blocked so that showing a value never sends a command
 * back.
 */
#include "reportui/propertypanel.h"

#include <memory>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace kelvo {

namespace {

// Every numeric field is made here: a range from 0 to maximum, one decimal, and a unit suffix.
QDoubleSpinBox* spinBox(QWidget* parent, const char* name, double maximum, double step,
                        const QString& suffix) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, maximum);
    box->setSingleStep(step);
    box->setDecimals(1);
    box->setSuffix(suffix);
    // With tracking off, valueChanged fires when the value is committed by Enter, focus loss or
    // the arrows. Typing 12.5 is then one command, not one each for 1, 12 and 12.5.
    box->setKeyboardTracking(false); // one command per value, not per keystroke
    return box;
}

// A tri-state box: partly checked takes the style's value.
QVariant tristate(const QCheckBox* box) {
    // A null QVariant tells the document to clear the item's own value; otherwise the plain bool
    // is sent.
    if (box->checkState() == Qt::PartiallyChecked)
        return QVariant();
    return box->isChecked();
}

void showTristate(QCheckBox* box, const std::optional<bool>& value) {
    // An unset optional is shown as the partly checked state, the reverse of tristate().
    box->setCheckState(!value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked);
}

} // namespace

PropertyPanel::PropertyPanel(TemplateDocument& document, QWidget* parent)
    : QWidget(parent), doc_(document) {
    setObjectName(QStringLiteral("propertyPanel"));
    buildItemBox();
    buildBandBox();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(itemBox_);
    layout->addWidget(bandBox_);
    layout->addStretch(1);
    // Both signals refresh the form: a new selection picks other values, and an undo or canvas
    // drag changes the shown ones.
    connect(&doc_, &TemplateDocument::selectionChanged, this, &PropertyPanel::refresh);
    connect(&doc_, &TemplateDocument::changed, this, &PropertyPanel::refresh);
    // Fills the fields once for the initial, possibly empty, selection.
    refresh();
}

QLineEdit* PropertyPanel::textField(const char* name, ItemProperty property) {
    auto* field = new QLineEdit(itemBox_);
    field->setObjectName(QLatin1String(name));
    // editingFinished fires on Enter and on focus loss, even when nothing was typed. isModified
    // filters those cases out, so merely leaving a field adds no undo step.
    connect(field, &QLineEdit::editingFinished, this, [this, field, property] {
        if (field->isModified())
            doc_.setItemProperty(property, field->text());
        // Cleared in every case, so the next focus loss without typing sends nothing again.
        field->setModified(false);
    });
    return field;
}

QLineEdit* PropertyPanel::colorField(const char* name, ItemProperty property) {
    QLineEdit* field = textField(name, property);
    field->setPlaceholderText(QStringLiteral("#rrggbb"));
    return field;
}

void PropertyPanel::buildItemBox() {
    itemBox_ = new QGroupBox(QStringLiteral("Prvek"), this);
    auto* form = new QFormLayout(itemBox_);

    text_ = textField("textField", ItemProperty::Text);
    text_->setToolTip(QStringLiteral("Text, výrazy v hranatých závorkách"));
    form->addRow(QStringLiteral("Text nebo výraz"), text_);

    style_ = new QComboBox(itemBox_);
    style_->setObjectName(QStringLiteral("styleField"));
    connect(style_, &QComboBox::activated, this,
            [this] { doc_.setItemProperty(ItemProperty::Style, style_->currentData()); });
    form->addRow(QStringLiteral("Styl"), style_);

    fontSize_ = spinBox(itemBox_, "fontSizeField", 72, 0.5, QStringLiteral(" b"));
    // A value of 0 shows the special text and is sent as a null QVariant, so the item falls back
    // to its style's size.
    fontSize_->setSpecialValueText(QStringLiteral("dle stylu"));
    connect(fontSize_, &QDoubleSpinBox::valueChanged, this, [this](double size) {
        doc_.setItemProperty(ItemProperty::FontSize, size > 0 ? QVariant(size) : QVariant());
    });
    form->addRow(QStringLiteral("Velikost písma"), fontSize_);

    bold_ = new QCheckBox(QStringLiteral("Tučně"), itemBox_);
    bold_->setObjectName(QStringLiteral("boldField"));
    italic_ = new QCheckBox(QStringLiteral("Kurzíva"), itemBox_);
    italic_->setObjectName(QStringLiteral("italicField"));
    for (QCheckBox* box : {bold_, italic_}) {
        // The third state stands for "from the style", which tristate() sends as a null value.
        box->setTristate(true);
        box->setToolTip(QStringLiteral("Nevyplněno: podle stylu"));
    }
    connect(bold_, &QCheckBox::clicked, this,
            [this] { doc_.setItemProperty(ItemProperty::Bold, tristate(bold_)); });
    connect(italic_, &QCheckBox::clicked, this,
            [this] { doc_.setItemProperty(ItemProperty::Italic, tristate(italic_)); });
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(bold_);
    fontRow->addWidget(italic_);
    form->addRow(QStringLiteral("Písmo"), fontRow);

    align_ = new QComboBox(itemBox_);
    align_->setObjectName(QStringLiteral("alignField"));
    // Entry 0 has no data, so choosing it sends a null QVariant and clears the item's own
    // alignment.
    align_->addItem(QStringLiteral("dle stylu"));
    align_->addItem(QStringLiteral("vlevo"), int(HAlign::Left));
    align_->addItem(QStringLiteral("na střed"), int(HAlign::Center));
    align_->addItem(QStringLiteral("vpravo"), int(HAlign::Right));
    connect(align_, &QComboBox::activated, this,
            [this] { doc_.setItemProperty(ItemProperty::Align, align_->currentData()); });
    form->addRow(QStringLiteral("Zarovnání"), align_);

    format_ = new QComboBox(itemBox_);
    format_->setObjectName(QStringLiteral("formatField"));
    // Editable, so any format may be typed; the listed ones are only suggestions, the first being
    // empty.
    format_->setEditable(true);
    format_->addItems({QString(), QStringLiteral("# ##0.00"), QStringLiteral("# ##0"),
                       QStringLiteral("dd.mm.yyyy"), QStringLiteral("mm.yyyy")});
    format_->setToolTip(QStringLiteral("Formát čísla nebo data"));
    // A typed format is sent only when it differs from the first selected item's format. Otherwise
    // merely leaving the field would add an undo step.
    connect(format_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString text = format_->currentText();
        if (const ReportItem* first =
                doc_.selection().empty() ? nullptr : doc_.item(doc_.selection().front());
            first && first->format != text)
            doc_.setItemProperty(ItemProperty::Format, text);
    });
    // activated covers picking a suggestion from the list, which does not finish the line edit.
    connect(format_, &QComboBox::activated, this,
            [this] { doc_.setItemProperty(ItemProperty::Format, format_->currentText()); });
    form->addRow(QStringLiteral("Formát"), format_);

    wrap_ = new QCheckBox(QStringLiteral("Zalamovat řádky"), itemBox_);
    wrap_->setObjectName(QStringLiteral("wrapField"));
    connect(wrap_, &QCheckBox::clicked, this,
            [this](bool on) { doc_.setItemProperty(ItemProperty::Wrap, on); });
    form->addRow(QString(), wrap_);

    auto* frameRow = new QHBoxLayout;
    const char* sides[] = {"vlevo", "nahoře", "vpravo", "dole"};
    const char* names[] = {"frameLeft", "frameTop", "frameRight", "frameBottom"};
    for (int i = 0; i < 4; ++i) {
        frame_[i] = new QCheckBox(QString::fromUtf8(sides[i]), itemBox_);
        frame_[i]->setObjectName(QLatin1String(names[i]));
        // Each box sends the whole frame mask through applyFrame, not just its own side.
        connect(frame_[i], &QCheckBox::clicked, this, &PropertyPanel::applyFrame);
        frameRow->addWidget(frame_[i]);
    }
    form->addRow(QStringLiteral("Rámeček"), frameRow);

    color_ = colorField("colorField", ItemProperty::Color);
    fill_ = colorField("fillField", ItemProperty::Fill);
    for (auto [field, label, property] :
         {std::tuple{color_, QStringLiteral("Barva"), ItemProperty::Color},
          std::tuple{fill_, QStringLiteral("Výplň"), ItemProperty::Fill}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        auto* pick = new QToolButton(itemBox_);
        pick->setText(QStringLiteral("…"));
        pick->setToolTip(QStringLiteral("Vybrat barvu"));
        connect(pick, &QToolButton::clicked, this, [this, field, property] {
            // Text that is not a colour gives an invalid starting colour, which the dialog
            // accepts. A cancelled dialog returns an invalid colour, and then nothing is sent.
            const QColor chosen = QColorDialog::getColor(QColor(field->text()), this);
            if (chosen.isValid())
                doc_.setItemProperty(property, chosen.name());
        });
        row->addWidget(pick);
        form->addRow(label, row);
    }

    visibleIf_ = textField("visibleIfField", ItemProperty::VisibleIf);
    visibleIf_->setToolTip(QStringLiteral("Výraz; prvek se tiskne, jen když platí"));
    form->addRow(QStringLiteral("Tisknout jen když"), visibleIf_);

    lineWidth_ = spinBox(itemBox_, "lineWidthField", 10, 0.1, QStringLiteral(" mm"));
    connect(lineWidth_, &QDoubleSpinBox::valueChanged, this,
            [this](double width) { doc_.setItemProperty(ItemProperty::LineWidth, width); });
    form->addRow(QStringLiteral("Tloušťka čáry"), lineWidth_);

    const char* geometryNames[] = {"xField", "yField", "widthField", "heightField"};
    const char* geometryLabels[] = {"X", "Y", "Šířka", "Výška"};
    for (int i = 0; i < 4; ++i) {
        geometry_[i] = spinBox(itemBox_, geometryNames[i], 1000, 1, QStringLiteral(" mm"));
        // Any of the four boxes sends the complete rectangle through applyGeometry.
        connect(geometry_[i], &QDoubleSpinBox::valueChanged, this, &PropertyPanel::applyGeometry);
        form->addRow(QString::fromUtf8(geometryLabels[i]), geometry_[i]);
    }
}

void PropertyPanel::buildBandBox() {
    bandBox_ = new QGroupBox(QStringLiteral("Pásmo"), this);
    auto* form = new QFormLayout(bandBox_);
    bandCaption_ = new QLabel(bandBox_);
    form->addRow(bandCaption_);
    bandHeight_ = spinBox(bandBox_, "bandHeightField", 1000, 1, QStringLiteral(" mm"));
    connect(bandHeight_, &QDoubleSpinBox::valueChanged, this,
            [this](double height) { doc_.setBandProperty(BandProperty::Height, height); });
    form->addRow(QStringLiteral("Výška"), bandHeight_);
    bandVisibleIf_ = new QLineEdit(bandBox_);
    bandVisibleIf_->setObjectName(QStringLiteral("bandVisibleIfField"));
    bandVisibleIf_->setToolTip(QStringLiteral("Výraz; pásmo se tiskne, jen když platí"));
    connect(bandVisibleIf_, &QLineEdit::editingFinished, this, [this] {
        if (bandVisibleIf_->isModified())
            doc_.setBandProperty(BandProperty::VisibleIf, bandVisibleIf_->text());
        bandVisibleIf_->setModified(false);
    });
    form->addRow(QStringLiteral("Tisknout jen když"), bandVisibleIf_);
    condition_ = new QLineEdit(bandBox_);
    condition_->setObjectName(QStringLiteral("conditionField"));
    condition_->setToolTip(QStringLiteral("Výraz; při jeho změně začíná nová skupina"));
    connect(condition_, &QLineEdit::editingFinished, this, [this] {
        // A blank or all-space condition is never sent, so a group cannot lose its condition from
        // this field.
        if (condition_->isModified() && !condition_->text().trimmed().isEmpty())
            doc_.setBandProperty(BandProperty::Condition, condition_->text());
        condition_->setModified(false);
    });
    form->addRow(QStringLiteral("Podmínka skupiny"), condition_);
}

void PropertyPanel::applyFrame() {
    // Rebuilt from all four boxes on every click. For example, Left and Bottom checked give
    // FrameLeft | FrameBottom, and no box checked gives FrameNone.
    int frame = FrameNone;
    const int bits[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    for (int i = 0; i < 4; ++i) {
        if (frame_[i]->isChecked())
            frame |= bits[i];
    }
    doc_.setItemProperty(ItemProperty::Frame, frame);
}

void PropertyPanel::applyGeometry() {
    // The rectangle belongs to one item; with several selected, refresh disables these boxes
    // anyway.
    if (doc_.selection().size() != 1)
        return;
    doc_.setItemRect(doc_.selection().front(),
                     QRectF(geometry_[0]->value(), geometry_[1]->value(), geometry_[2]->value(),
                            geometry_[3]->value()));
}

void PropertyPanel::refresh() {
    const ReportItem* item =
        doc_.selection().empty() ? nullptr : doc_.item(doc_.selection().front());
    const std::optional<BandRef> bandRef = doc_.selectedBand();
    const ReportBand* band = bandRef ? doc_.band(*bandRef) : nullptr;
    itemBox_->setEnabled(item != nullptr);
    bandBox_->setEnabled(band != nullptr);

    // Every child widget, the group boxes included, is blocked until the function returns. That
    // way clear, setValue and setCurrentIndex below emit nothing that would become a command. The
    // vector owns the blockers, so they unblock on return.
    const QList<QWidget*> fields = findChildren<QWidget*>();
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget* field : fields)
        blockers.push_back(std::make_unique<QSignalBlocker>(field));

    // The style list is rebuilt each time, so styles added or renamed in the template appear at
    // once.
    style_->clear();
    style_->addItem(QStringLiteral("(první styl)"), QString());
    for (const ReportStyle& s : doc_.report().styles)
        style_->addItem(s.name, s.name);
    if (item) {
        const bool text = item->kind == ItemKind::Text;
        text_->setText(item->text);
        text_->setModified(false);
        // Lines and rectangles have no text; images and other kinds keep the field for their
        // expression.
        text_->setEnabled(item->kind != ItemKind::Line && item->kind != ItemKind::Rect);
        for (QWidget* w : std::initializer_list<QWidget*>{style_, fontSize_, bold_, italic_, align_,
                                                          format_, wrap_})
            w->setEnabled(text);
        style_->setCurrentIndex(
            std::max(0, style_->findData(item->style, Qt::UserRole, Qt::MatchFixedString)));
        fontSize_->setValue(item->fontSize.value_or(0));
        showTristate(bold_, item->bold);
        showTristate(italic_, item->italic);
        // Entry 0 means no alignment of the item's own, so a set alignment is shown one index
        // further on.
        align_->setCurrentIndex(item->align ? int(*item->align) + 1 : 0);
        format_->setCurrentText(item->format);
        wrap_->setChecked(item->wrap);
        const int bits[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
        for (int i = 0; i < 4; ++i)
            frame_[i]->setChecked(item->frame & bits[i]);
        color_->setText(item->color);
        fill_->setText(item->fill);
        visibleIf_->setText(item->visibleIf);
        lineWidth_->setValue(item->lineWidth);
        const double values[] = {item->x, item->y, item->width, item->height};
        for (int i = 0; i < 4; ++i) {
            geometry_[i]->setValue(values[i]);
            // Geometry is editable only for a single item; with several selected, the first one's
            // rectangle is shown greyed out.
            geometry_[i]->setEnabled(doc_.selection().size() == 1);
        }
    }
    if (band) {
        QString caption = TemplateDocument::caption(bandRef->kind);
        if (!doc_.selection().empty())
            caption += QStringLiteral(" (vybráno prvků: %1)").arg(doc_.selection().size());
        bandCaption_->setText(caption);
        bandHeight_->setValue(band->height);
        bandVisibleIf_->setText(band->visibleIf);
        const bool group =
            bandRef->kind == BandKind::GroupHeader || bandRef->kind == BandKind::GroupFooter;
        condition_->setEnabled(group);
        // Only group bands carry a group index into the report's groups; other bands get an empty,
        // disabled field.
        condition_->setText(group ? doc_.report().groups[size_t(bandRef->group)].condition
                                  : QString());
    } else {
        // The height and visibility fields keep their last values, but the disabled box makes them
        // inert.
        bandCaption_->clear();
    }
}

} // namespace kelvo
