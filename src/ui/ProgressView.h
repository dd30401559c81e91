#pragma once
#include <QColor>
#include <QWidget>

namespace orvid {

// A thin horizontal bar showing a progress from 0 (empty) to 1 (full) in its tint colour over a
// pale track. Set from the GUI thread (the main queue).
class ProgressView : public QWidget {
public:
    explicit ProgressView(QWidget* parent = nullptr);

    // Kept between 0 and 1.
    float progress() const { return progress_; }
    void setProgress(float progress);
    QColor progressTintColor() const { return tint_; }
    void setProgressTintColor(const QColor& color);
    QColor trackTintColor() const { return track_; }
    void setTrackTintColor(const QColor& color);

    QSize sizeHint() const override { return {150, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float progress_ = 0;
    QColor tint_{0, 122, 255};
    QColor track_{0xE5, 0xE5, 0xEA};
};

}  // namespace orvid
