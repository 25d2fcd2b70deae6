#pragma once

#include "reports/sampletext.h"

#include <functional>
#include <QDialog>

class QAction;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace kelvo {

class DesignCanvas;
class MessageService;
class PageView;
class PropertyPanel;
class ReportEngine;
class TemplateDocument;
class TemplateHighlighter;

// The template designer, opened instead of the preview in design mode. The tab
// "Návrh" shows the page with its bands to scale, where items are selected,
// moved and resized with the mouse and the keyboard; the tab "XML" the same
// template as text, kept in step both ways. Beside them the fields and
// variables to drag onto a band, the properties of the selection, and a preview
// laid out on the bound rows shortly after every change. "Uložit" writes the
// template back to its file, "Uložit jako" to another.
//
//   ReportDesigner designer(engine, &messages, parent);  // after loadFromFile
//   designer.exec();
class ReportDesigner : public QDialog {
    Q_OBJECT
  public:
    // `messages` asks about unsaved changes on closing; may be null.
    ReportDesigner(ReportEngine& engine, MessageService* messages, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    TemplateDocument& document() const { return *doc_; }
    DesignCanvas* canvas() const { return canvas_; }
    PropertyPanel* properties() const { return properties_; }
    QTabWidget* tabs() const { return tabs_; }
    QPlainTextEdit* editor() const { return editor_; }
    QListWidget* palette() const { return palette_; }
    // A toolbar command by its object name ("addText", "alignLeft", "undo", ...).
    QAction* action(const QString& name) const;
    QString statusText() const;
    // Shows a text in the status line, until the next layout replaces it (the
    // print sequence names a template it could not read this way).
    void showNotice(const QString& text);
    int errorLine() const { return errorLine_; } // marked in the editor, 0 when none
    int previewPageCount() const;
    bool isModified() const;
    QString filePath() const { return filePath_; }

    // Asks for the file of "Uložit jako"; a file dialog unless a test sets another.
    void setSaveAsChooser(std::function<QString(const QString& current)> chooser) {
        chooseSaveAs_ = std::move(chooser);
    }

    // How long after the last change the preview is laid out again (and a
    // typed XML text read into the design).
    static constexpr int kRelayoutDelayMs = 400;

  public slots:
    // Reads the XML text when it was edited and lays the template out now.
    void relayout();
    // Writes the template to its file.
    bool save();
    // Asks for a file and writes the template there; the designer goes on with it.
    bool saveAs();
    // Inserts at the XML editor's cursor on the tab "XML", otherwise adds a text
    // item with the expression to the selected band.
    void insertExpression(const QString& expression);
    void showPreviewPage(int page);

  protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    SampleValues sampleValues() const;
    void buildActions();
    void addBandFromMenu(int kind);
    void addItemFromToolbar(int kind);
    void documentChanged();
    void readEditor();
    void takeTypedText();
    bool writeTo(const QString& path);
    void holdPreviewPage(int page);
    void showLayoutStatus();
    void fitPreview();
    void rebuildPalette();
    void markErrorLine(int line);
    void updateTitle();
    void updateActions();

    ReportEngine& engine_;
    MessageService* messages_;
    QString filePath_;
    std::unique_ptr<TemplateDocument> doc_;
    DesignCanvas* canvas_;
    PropertyPanel* properties_;
    QTabWidget* tabs_;
    QPlainTextEdit* editor_;
    TemplateHighlighter* highlighter_;
    QListWidget* palette_;
    PageView* view_;
    QScrollArea* scroll_;
    QSpinBox* pageBox_;
    QLabel* status_;
    QTimer* timer_;     // the preview after a pause
    QTimer* editTimer_; // the XML text after a pause in typing
    QList<QAction*> actions_;
    std::function<QString(const QString&)> chooseSaveAs_;
    bool syncingEditor_ = false;
    int errorLine_ = 0;
};

} // namespace kelvo
