#pragma once

#include "reportdesign/templatedocument.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace kelvo {

// The properties of the designer's selection: of the selected items (the first
// one's values shown, an edit applied to all), or of the band selected alone.
// Every edit is a command of the document, so it can be undone; texts apply
// when their field is left or Enter is pressed.
class PropertyPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PropertyPanel(TemplateDocument& document, QWidget* parent = nullptr);

    QGroupBox* itemBox() const { return itemBox_; }
    QGroupBox* bandBox() const { return bandBox_; }

  public slots:
    void refresh();

  private:
    void buildItemBox();
    void buildBandBox();
    QLineEdit* textField(const char* name, ItemProperty property);
    QLineEdit* colorField(const char* name, ItemProperty property);
    void applyGeometry();
    void applyFrame();

    TemplateDocument& doc_;
    QGroupBox* itemBox_ = nullptr;
    QGroupBox* bandBox_ = nullptr;
    QLabel* bandCaption_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* style_ = nullptr;
    QDoubleSpinBox* fontSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QComboBox* align_ = nullptr;
    QComboBox* format_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    QCheckBox* frame_[4] = {};
    QLineEdit* color_ = nullptr;
    QLineEdit* fill_ = nullptr;
    QLineEdit* visibleIf_ = nullptr;
    QDoubleSpinBox* lineWidth_ = nullptr;
    QDoubleSpinBox* geometry_[4] = {}; // x, y, width, height
    QDoubleSpinBox* bandHeight_ = nullptr;
    QLineEdit* bandVisibleIf_ = nullptr;
    QLineEdit* condition_ = nullptr;
};

} // namespace kelvo
