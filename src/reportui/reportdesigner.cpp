/*
 * Runs the modal report designer over one TemplateDocument built from the engine's template text.
 * The design canvas and an XML editor show the same document in tabs, alongside a field palette,
 * the property panel and a preview of the engine's pages. Text typed in the editor is read into
 * the document when editTimer_ fires or before any toolbar command. Document changes rewrite the
 * editor and start timer_. Either timer ends in relayout, which hands the template to the engine
 * and prepares pages only around the previewed one. Saving goes through QSaveFile, and closing
 * with unsaved changes asks whether to save.
 */
#include "reportui/reportdesigner.h"

#include "core/messageservice.h"
#include "reportdesign/templatedocument.h"
#include "reports/reportengine.h"
#include "reportui/designcanvas.h"
#include "reportui/pageview.h"
#include "reportui/propertypanel.h"
#include "reportui/templatehighlighter.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvo {

namespace {

// The item data role under which a palette entry keeps its expression; the display role keeps the
// label.
constexpr int kExpressionRole = Qt::UserRole + 1;
// The preview holds the page shown and this many on either side; a long report
// is laid out only as far as the page shown, never all of it on every edit.
constexpr int kPreviewWindow = 2;
// Shown while the page count is not known: the page box lets one type any page.
constexpr int kUnknownLastPage = 999999;

QWidget* titled(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, box));
    layout->addWidget(content, 1);
    return box;
}

// The fields and variables, dragged onto a band as the expression they stand for.
class FieldList final : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    QStringList mimeTypes() const override { return {DesignCanvas::expressionMimeType()}; }
    // Only the first dragged entry counts. The expression goes both under the canvas's own MIME
    // type and as plain text.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        if (items.isEmpty())
            return nullptr;
        const QString expression = items.front()->data(kExpressionRole).toString();
        auto* data = new QMimeData;
        data->setData(DesignCanvas::expressionMimeType(), expression.toUtf8());
        data->setText(expression);
        return data;
    }
};

} // namespace

ReportDesigner::ReportDesigner(ReportEngine& engine, MessageService* messages, QWidget* parent)
    : QDialog(parent), engine_(engine), messages_(messages), filePath_(engine.fileName()) {
    setModal(true);
    resize(1400, 860);
    doc_ = std::make_unique<TemplateDocument>(engine_.templateText());

    canvas_ = new DesignCanvas(*doc_, this);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("templateEditor"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    highlighter_ = new TemplateHighlighter(editor_->document());
    // The editor starts from the document's own serialised text, not the engine's raw text, so the
    // comparisons with doc_->xml() elsewhere start out equal.
    editor_->setPlainText(doc_->xml());
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("designerTabs"));
    tabs_->addTab(canvas_, QStringLiteral("Návrh"));
    tabs_->addTab(editor_, QStringLiteral("XML"));

    palette_ = new FieldList(this);
    palette_->setObjectName(QStringLiteral("fieldPalette"));
    palette_->setDragEnabled(true);
    palette_->setDragDropMode(QAbstractItemView::DragOnly);
    palette_->setToolTip(QStringLiteral(
        "Přetažením na pásmo vznikne textový prvek; dvojklik vloží výraz do XML nebo do "
        "vybraného pásma"));

    properties_ = new PropertyPanel(*doc_, this);
    auto* propertyScroll = new QScrollArea(this);
    propertyScroll->setWidget(properties_);
    propertyScroll->setWidgetResizable(true);

    view_ = new PageView(engine_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidget(view_);
    // The event filter refits the preview zoom whenever this viewport is resized.
    scroll_->viewport()->installEventFilter(this);
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("previewPage"));
    pageBox_->setPrefix(QStringLiteral("Strana "));
    auto* previewPane = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(previewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(pageBox_);
    previewLayout->addWidget(scroll_, 1);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(titled(QStringLiteral("Vlastnosti"), propertyScroll, right));
    right->addWidget(titled(QStringLiteral("Náhled"), previewPane, right));
    right->setSizes({380, 420});
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(titled(QStringLiteral("Pole a proměnné"), palette_, splitter));
    splitter->addWidget(tabs_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 830, 440});

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("designerStatus"));
    status_->setWordWrap(true);
    auto* saveButton = new QPushButton(QStringLiteral("Uložit"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAutoDefault(false);
    auto* closeButton = new QPushButton(QStringLiteral("Zavřít"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(saveButton);
    bottom->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    buildActions();
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("designerToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : actions_) {
        if (a->isSeparator())
            toolbar->addSeparator();
        else
            toolbar->addAction(a);
    }
    if (auto* bandButton =
            qobject_cast<QToolButton*>(toolbar->widgetForAction(action(QStringLiteral("addBand")))))
        bandButton->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // timer_ coalesces document changes and editTimer_ coalesces typing; both call relayout once
    // after the same quiet delay.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(kRelayoutDelayMs);
    editTimer_ = new QTimer(this);
    editTimer_->setSingleShot(true);
    editTimer_->setInterval(kRelayoutDelayMs);
    connect(timer_, &QTimer::timeout, this, &ReportDesigner::relayout);
    connect(editTimer_, &QTimer::timeout, this, &ReportDesigner::relayout);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // The flag is set while documentChanged writes the editor. Without it, that write would
        // restart editTimer_ and read the text just written back into the document.
        if (!syncingEditor_) {
            editTimer_->start();
            updateActions();
        }
    });
    connect(doc_.get(), &TemplateDocument::changed, this, &ReportDesigner::documentChanged);
    connect(doc_.get(), &TemplateDocument::selectionChanged, this, &ReportDesigner::updateActions);
    // The design shows what was typed before it is looked at.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (editTimer_->isActive())
            relayout();
    });
    connect(saveButton, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(pageBox_, &QSpinBox::valueChanged, this, &ReportDesigner::showPreviewPage);
    connect(palette_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        insertExpression(item->data(kExpressionRole).toString());
    });

    rebuildPalette();
    updateTitle();
    updateActions();
    relayout();
}

ReportDesigner::~ReportDesigner() {
    // Preparation is stopped first, so the engine does not keep laying out for a dialog that is
    // gone.
    engine_.stopPreparing();
    // Pages let go would print blank: whoever uses the engine next lays out anew.
    if (engine_.heldPageCount() < engine_.pageCount())
        engine_.releasePages();
    // The window set for the preview is undone for the engine's next user.
    engine_.setPageWindow(0);
}

void ReportDesigner::buildActions() {
    auto add = [this](const char* name, const QString& text, const QString& tip, auto&& handler,
                      const QKeySequence& keys = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            // Inside the XML editor these keys are the editor's own.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // The shortcut works only once the action is on a widget; the canvas and its children
            // are where these keys apply.
            canvas_->addAction(a);
        }
        // Text typed a moment ago becomes its own step first: the command then works
        // on it, and an undo takes back the typing, not the change before it.
        connect(a, &QAction::triggered, this, [this, handler] {
            takeTypedText();
            handler();
        });
        actions_ << a;
        return a;
    };
    auto separator = [this] {
        auto* a = new QAction(this);
        a->setSeparator(true);
        actions_ << a;
    };
    TemplateDocument& d = *doc_;
    add("addText", QStringLiteral("Text"),
        QStringLiteral("Přidat textový prvek do vybraného pásma"),
        [this] { addItemFromToolbar(int(ItemKind::Text)); });
    add("addLine", QStringLiteral("Čára"), QStringLiteral("Přidat čáru do vybraného pásma"),
        [this] { addItemFromToolbar(int(ItemKind::Line)); });
    add("addRect", QStringLiteral("Obdélník"), QStringLiteral("Přidat obdélník do vybraného pásma"),
        [this] { addItemFromToolbar(int(ItemKind::Rect)); });
    add("addImage", QStringLiteral("Obrázek"),
        QStringLiteral("Přidat obrázek (logo firmy) do vybraného pásma"),
        [this] { addItemFromToolbar(int(ItemKind::Image)); });
    QAction* bands = add("addBand", QStringLiteral("Přidat pásmo"),
                         QStringLiteral("Přidat pásmo, které šablona ještě nemá"), [] {});
    auto* bandMenu = new QMenu(this);
    bandMenu->setObjectName(QStringLiteral("bandMenu"));
    for (BandKind kind :
         {BandKind::Title, BandKind::PageHeader, BandKind::GroupHeader, BandKind::MasterData,
          BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter}) {
        // The group header entry gets its own label because choosing it asks for a condition
        // first.
        const QString text = kind == BandKind::GroupHeader ? QStringLiteral("Skupina…")
                                                           : TemplateDocument::caption(kind);
        // Menu actions bypass add()'s wrapper, so addBandFromMenu calls takeTypedText itself.
        bandMenu->addAction(text, this, [this, kind] { addBandFromMenu(int(kind)); });
    }
    bands->setMenu(bandMenu);
    add("removeBand", QStringLiteral("Odebrat pásmo"),
        QStringLiteral("Odebrat vybrané pásmo i s jeho prvky"), [this] {
            // With no band selected this does nothing; updateActions also disables it then.
            if (const auto band = doc_->selectedBand())
                doc_->removeBand(*band);
        });
    separator();
    add("alignLeft", QStringLiteral("Vlevo"),
        QStringLiteral("Zarovnat levé okraje podle prvního vybraného prvku"),
        [&d] { d.alignSelection(AlignEdge::Left); });
    add("alignRight", QStringLiteral("Vpravo"),
        QStringLiteral("Zarovnat pravé okraje podle prvního vybraného prvku"),
        [&d] { d.alignSelection(AlignEdge::Right); });
    add("alignTop", QStringLiteral("Nahoru"),
        QStringLiteral("Zarovnat horní okraje podle prvního vybraného prvku"),
        [&d] { d.alignSelection(AlignEdge::Top); });
    add("alignBottom", QStringLiteral("Dolů"),
        QStringLiteral("Zarovnat dolní okraje podle prvního vybraného prvku"),
        [&d] { d.alignSelection(AlignEdge::Bottom); });
    add("sameWidth", QStringLiteral("Stejná šířka"),
        QStringLiteral("Šířka podle prvního vybraného prvku"), [&d] { d.sameWidth(); });
    add("sameHeight", QStringLiteral("Stejná výška"),
        QStringLiteral("Výška podle prvního vybraného prvku"), [&d] { d.sameHeight(); });
    separator();
    add(
        "copy", QStringLiteral("Kopírovat"), QStringLiteral("Kopírovat vybrané prvky (Ctrl+C)"),
        [this] {
            doc_->copySelection();
            // Copying changes neither the document nor the selection, so nothing else would enable
            // Paste.
            updateActions();
        },
        QKeySequence::Copy);
    add(
        "paste", QStringLiteral("Vložit"),
        QStringLiteral("Vložit zkopírované prvky do vybraného pásma (Ctrl+V)"), [&d] { d.paste(); },
        QKeySequence::Paste);
    add("delete", QStringLiteral("Smazat"), QStringLiteral("Smazat vybrané prvky (Delete)"),
        [&d] { d.deleteSelection(); });
    add(
        "undo", QStringLiteral("Zpět"), QStringLiteral("Vrátit poslední změnu (Ctrl+Z)"),
        [&d] { d.undo(); }, QKeySequence::Undo);
    add(
        "redo", QStringLiteral("Znovu"), QStringLiteral("Provést vrácenou změnu znovu (Ctrl+Y)"),
        [&d] { d.redo(); }, QKeySequence(Qt::CTRL | Qt::Key_Y));
    separator();
    QAction* saveAction =
        add("save", QStringLiteral("Uložit"),
            QStringLiteral("Uložit šablonu do jejího souboru (Ctrl+S)"), [this] { save(); });
    // Given its shortcut here and added to the dialog itself. With the window-wide default context
    // it works in the XML editor too, unlike the canvas-scoped keys.
    saveAction->setShortcut(QKeySequence::Save);
    addAction(saveAction); // from anywhere in the window, the XML editor too
    add("saveAs", QStringLiteral("Uložit jako…"),
        QStringLiteral("Uložit šablonu do jiného souboru"), [this] { saveAs(); });
}

QAction* ReportDesigner::action(const QString& name) const {
    for (QAction* a : actions_) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

void ReportDesigner::updateActions() {
    const bool items = !doc_->selection().empty();
    const bool several = doc_->selection().size() > 1;
    for (const char* name :
         {"alignLeft", "alignRight", "alignTop", "alignBottom", "sameWidth", "sameHeight"})
        action(QLatin1String(name))->setEnabled(several);
    action(QStringLiteral("copy"))->setEnabled(items);
    action(QStringLiteral("delete"))->setEnabled(items);
    action(QStringLiteral("paste"))->setEnabled(doc_->canPaste());
    action(QStringLiteral("removeBand"))->setEnabled(doc_->selectedBand().has_value());
    // Pending typing counts as undoable: takeTypedText makes it a step before Undo runs.
    action(QStringLiteral("undo"))->setEnabled(doc_->canUndo() || editTimer_->isActive());
    action(QStringLiteral("redo"))->setEnabled(doc_->canRedo());
}

void ReportDesigner::updateTitle() {
    setWindowTitle(QStringLiteral("Návrh sestavy – %1%2")
                       .arg(QFileInfo(filePath_).fileName(),
                            doc_->isModified() ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::addItemFromToolbar(int kind) {
    // The target band is the selected band, else the master data band, else the first band of the
    // template.
    std::optional<BandRef> band = doc_->selectedBand();
    if (!band && doc_->band({BandKind::MasterData}))
        band = BandRef{BandKind::MasterData};
    if (!band && !doc_->bands().empty())
        band = doc_->bands().front();
    if (!band) {
        status_->setText(QStringLiteral("Šablona nemá žádné pásmo; přidejte nejdřív pásmo."));
        return;
    }
    // New items are placed at the band's corner; the canvas gets focus so the arrow keys move the
    // new item straight away.
    doc_->addItem(*band, ItemKind(kind), QPointF(0, 0));
    tabs_->setCurrentWidget(canvas_);
    canvas_->setFocus();
}

void ReportDesigner::addBandFromMenu(int kindValue) {
    takeTypedText();
    const BandKind kind = BandKind(kindValue);
    bool added = false;
    if (kind == BandKind::GroupHeader) {
        bool ok = false;
        const QString condition = QInputDialog::getText(
            this, QStringLiteral("Nová skupina"),
            QStringLiteral("Podmínka skupiny (při změně její hodnoty začne nová skupina):"),
            QLineEdit::Normal, QStringLiteral("[%1.\"ROK\"]").arg(kDataSetName), &ok);
        // A cancelled dialog adds nothing and shows no message.
        if (!ok)
            return;
        added = doc_->addBand({kind}, condition);
    } else if (kind == BandKind::GroupFooter) {
        const std::optional<BandRef> selected = doc_->selectedBand();
        // A footer joins the selected header's group, else the last group. For example, with two
        // groups and no header selected it gets group 1; with no groups at all, group is -1 and
        // nothing is added.
        const int group = selected && selected->kind == BandKind::GroupHeader
                              ? selected->group
                              : int(doc_->report().groups.size()) - 1;
        added = group >= 0 && doc_->addBand({kind, group});
    } else {
        added = doc_->addBand({kind});
    }
    // Every refusal from addBand, or the missing group above, leads to the same status message.
    if (!added)
        status_->setText(QStringLiteral("Toto pásmo už šablona má, nebo k němu chybí skupina."));
}

QString ReportDesigner::statusText() const {
    return status_->text();
}

void ReportDesigner::showNotice(const QString& text) {
    status_->setText(text);
}

int ReportDesigner::previewPageCount() const {
    return engine_.pageCount();
}

bool ReportDesigner::isModified() const {
    // Typing not yet read into the document counts as a change, so closing then still asks to
    // save.
    return doc_->isModified() || editTimer_->isActive();
}

void ReportDesigner::takeTypedText() {
    // The comparison also catches text changed without the timer running, such as an expression
    // inserted at the cursor before its timeout.
    if (editTimer_->isActive() || editor_->toPlainText() != doc_->xml())
        readEditor();
}

void ReportDesigner::readEditor() {
    // Stopped first, so the pending timeout cannot read the same text a second time.
    editTimer_->stop();
    doc_->setXml(editor_->toPlainText());
}

void ReportDesigner::documentChanged() {
    if (editor_->toPlainText() != doc_->xml()) {
        // A design command wrote the text anew; the cursor stays on its line.
        const int line = editor_->textCursor().blockNumber();
        syncingEditor_ = true;
        editor_->setPlainText(doc_->xml());
        syncingEditor_ = false;
        const QTextBlock block = editor_->document()->findBlockByNumber(line);
        // If the new text is shorter, the cursor stays at the start.
        if (block.isValid())
            editor_->setTextCursor(QTextCursor(block));
    }
    updateTitle();
    updateActions();
    timer_->start();
}

void ReportDesigner::relayout() {
    if (editTimer_->isActive() || editor_->toPlainText() != doc_->xml())
        readEditor();
    // This run covers any change still waiting on timer_.
    timer_->stop();
    // Errors show in the status line and the editor, not as a box per keystroke.
    MessageService* messages = engine_.setMessageService(nullptr);
    // Text that does not parse is handed to the engine raw, so the engine reports its own error on
    // it. Otherwise the parsed report goes in as it is.
    if (doc_->textError())
        engine_.loadFromText(doc_->xml());
    else
        engine_.setTemplate(doc_->report());
    canvas_->setSampleValues(sampleValues());
    const bool prepared = engine_.startPreparing();
    // Only a prepared layout can hold pages; the page box's current value is kept across
    // relayouts.
    if (prepared)
        holdPreviewPage(pageBox_->value());
    engine_.setMessageService(messages);

    markErrorLine(prepared ? 0 : engine_.errorLine());
    if (!prepared) {
        status_->setText(engine_.errorText());
        view_->setPage(0);
        view_->update();
    }
    fitPreview();
}

void ReportDesigner::holdPreviewPage(int page) {
    engine_.setPageWindow(kPreviewWindow);
    // One page past the shown one: a short report's count is then known at once.
    engine_.holdPage(page);
    // The page box counts from 1, so page - 1 is the shown page's index and page is the one after
    // it.
    engine_.holdPage(page - 1);
    // The requested page is clamped to the known count. For example, a request for page 50 of a
    // 3-page report gives shown = 3, and index 2 is held.
    const int shown = std::clamp(page, 1, std::max(1, engine_.pageCount()));
    if (shown != page)
        engine_.holdPage(shown - 1);
    {
        // Blocked, so setRange and setValue do not call showPreviewPage again from inside itself.
        const QSignalBlocker block(pageBox_);
        // While the count is still growing, the range is left open so any page can be typed.
        pageBox_->setRange(1, engine_.isPreparing() ? kUnknownLastPage
                                                    : std::max(1, engine_.pageCount()));
        pageBox_->setValue(shown);
    }
    view_->setPage(shown - 1);
    view_->update();
    showLayoutStatus();
}

SampleValues ReportDesigner::sampleValues() const {
    // Read before the layout walks the rows: it starts again from the first one.
    SampleValues values;
    values.variables = engine_.variables();
    // Field names are filled even when the data set has no rows; the row is only the first one.
    values.printDate = engine_.clock().today();
    if (ReportDataSource* source = engine_.dataSet()) {
        for (int i = 0; i < source->fieldCount(); ++i)
            values.fieldNames << source->fieldName(i);
        source->first();
        if (!source->eof()) {
            for (int i = 0; i < source->fieldCount(); ++i)
                values.row << source->value(i);
        }
    }
    return values;
}

void ReportDesigner::showLayoutStatus() {
    status_->setText(
        engine_.isPreparing()
            ? QStringLiteral("Šablona je v pořádku, stran: alespoň %1").arg(engine_.pageCount())
            : QStringLiteral("Šablona je v pořádku, stran: %1").arg(engine_.pageCount()));
}

void ReportDesigner::fitPreview() {
    const double width = view_->naturalSize().width();
    // A zero width, from a page model with no size, leaves the zoom alone. The zoom fills the
    // viewport less 16 pixels, within 0.2 to 2.0: an 816-pixel viewport and an 800-pixel page give
    // zoom 1.0.
    if (width > 0)
        view_->setZoom(std::clamp((scroll_->viewport()->width() - 16) / width, 0.2, 2.0));
}

bool ReportDesigner::eventFilter(QObject* watched, QEvent* event) {
    // The preview follows the width of its pane, whether the window or the splitter moved.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitPreview();
    return QDialog::eventFilter(watched, event);
}

void ReportDesigner::showPreviewPage(int page) {
    // Without a successful layout there are no pages to hold, so the request is ignored.
    if (!engine_.errorText().isEmpty() || engine_.pageCount() == 0)
        return;
    MessageService* messages = engine_.setMessageService(nullptr);
    holdPreviewPage(page);
    engine_.setMessageService(messages);
}

bool ReportDesigner::writeTo(const QString& path) {
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // the old file as it was.
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(doc_->xml().toUtf8()) < 0 || !file.commit()) {
        const QString text = QStringLiteral("Šablonu nelze uložit do souboru „%1“.").arg(path);
        // The message service may be null; the status line gets the error in any case.
        if (messages_)
            messages_->showError(text);
        status_->setText(text);
        return false;
    }
    doc_->markSaved();
    updateTitle();
    const QString saved = QStringLiteral("Uloženo do %1.").arg(path);
    // Text that does not parse is saved anyway, and the status appends the parse error.
    status_->setText(doc_->textError() ? saved + QLatin1Char(' ') + doc_->textError()->text()
                                       : saved);
    return true;
}

bool ReportDesigner::save() {
    // Typed text is read first, so what is saved is exactly what the editor shows.
    if (editTimer_->isActive() || editor_->toPlainText() != doc_->xml())
        readEditor();
    return writeTo(filePath_);
}

bool ReportDesigner::saveAs() {
    if (editTimer_->isActive() || editor_->toPlainText() != doc_->xml())
        readEditor();
    const QString path =
        chooseSaveAs_
            ? chooseSaveAs_(filePath_)
            : QFileDialog::getSaveFileName(this, QStringLiteral("Uložit šablonu jako"), filePath_,
                                           QStringLiteral("Šablony sestav (*.fr3)"));
    if (path.isEmpty())
        return false;
    if (!writeTo(path))
        return false;
    // The file path moves to the new file only after a successful write, so a failed Save as keeps
    // saving to the old one.
    filePath_ = path;
    updateTitle();
    return true;
}

void ReportDesigner::insertExpression(const QString& expression) {
    if (tabs_->currentWidget() == editor_) {
        // On the XML tab the expression goes in at the cursor; the edit then reaches the document
        // through the editor's own timer.
        editor_->textCursor().insertText(expression);
        editor_->setFocus();
        return;
    }
    std::optional<BandRef> band = doc_->selectedBand();
    // Unlike the toolbar, there is no fallback to the first band: with neither a selected nor a
    // master data band nothing is added.
    if (!band && doc_->band({BandKind::MasterData}))
        band = BandRef{BandKind::MasterData};
    if (band)
        doc_->addItem(*band, ItemKind::Text, QPointF(0, 0), expression);
}

void ReportDesigner::done(int result) {
    // Without a message service the dialog closes without asking.
    if (isModified() && messages_) {
        const int answer =
            messages_->show(Message{MessageIcon::Question,
                                    {QStringLiteral("Ano"), QStringLiteral("Ne")},
                                    QStringLiteral("Šablona byla změněna. Uložit změny?"),
                                    QStringLiteral("Návrh sestavy")});
        if (answer == 1 && !save())
            return; // stays open so that nothing typed is lost
    }
    QDialog::done(result);
}

void ReportDesigner::rebuildPalette() {
    palette_->clear();
    auto add = [this](const QString& label, const QString& expression) {
        auto* item = new QListWidgetItem(label, palette_);
        item->setData(kExpressionRole, expression);
        item->setToolTip(expression);
    };
    if (const ReportDataSource* source = engine_.dataSet()) {
        for (int i = 0; i < source->fieldCount(); ++i) {
            // Field names are upper-cased both in the label and in the quoted expression.
            const QString name = source->fieldName(i).toUpper();
            add(QStringLiteral("%1.%2").arg(kDataSetName, name),
                QStringLiteral("[%1.\"%2\"]").arg(kDataSetName, name));
        }
    }
    // The firm's data reach every print, whether the template uses them or not.
    QStringList names;
    for (const auto& [name, value] : engine_.variables())
        names << name;
    for (const char* firm :
         {"firma_nazev", "firma_ico", "firma_dic", "firma_adresa", "firma_logo"}) {
        // Matched without case, so a variable the engine already has under another case is not
        // listed twice.
        if (!names.contains(QLatin1String(firm), Qt::CaseInsensitive))
            names << QLatin1String(firm);
    }
    for (const QString& name : names)
        add(QStringLiteral("proměnná %1").arg(name), QStringLiteral("[%1]").arg(name));
    // The built-in expressions come last, after the fields and the variables.
    add(QStringLiteral("číslo stránky"), QStringLiteral("[PAGE]"));
    add(QStringLiteral("počet stránek"), QStringLiteral("[PAGES]"));
    add(QStringLiteral("datum tisku"), QStringLiteral("[DATE]"));
    add(QStringLiteral("pořadí řádku"), QStringLiteral("[LINE]"));
    add(QStringLiteral("počet řádků"), QStringLiteral("[COUNT()]"));
}

void ReportDesigner::markErrorLine(int line) {
    // A parse error of the document's text takes precedence over the line the engine reported.
    if (doc_->textError())
        line = doc_->textError()->line;
    errorLine_ = line;
    QList<QTextEdit::ExtraSelection> selections;
    const QTextBlock block = editor_->document()->findBlockByNumber(line - 1);
    if (line > 0 && block.isValid()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(QColor(255, 205, 205));
        // Full width, so the whole line is tinted and not just its text.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = QTextCursor(block);
        selections << selection;
    }
    editor_->setExtraSelections(selections);
}

} // namespace kelvo
