#pragma once

#include <QRectF>
#include <QWidget>

namespace kelvo {

class ReportEngine;

// One prepared page drawn at a zoom, painted when it is shown (never recorded
// ahead), so a report of thousands of pages opens at once.
class PageView : public QWidget {
    Q_OBJECT
  public:
    explicit PageView(const ReportEngine& engine, QWidget* parent = nullptr);

    void setPage(int index);
    int page() const { return page_; }
    void setZoom(double zoom);
    double zoom() const { return zoom_; }

    // Marks an area of a page (in millimetres from the paper's corner), as a found
    // text; it shows whenever that page does. An empty area marks nothing.
    void setMark(int index, const QRectF& area);
    int markedPage() const { return markPage_; }
    QRectF markedArea() const { return mark_; }
    // The marked area in this widget's pixels at the current zoom.
    QRect markedRect() const;

    // The page's size in pixels at zoom 1 on this screen.
    QSizeF naturalSize() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const ReportEngine& engine_;
    int page_ = 0;
    double zoom_ = 1.0;
    int markPage_ = -1;
    QRectF mark_;
};

} // namespace kelvo
