/*
 * Stores a clamped progress and two colours, repainting on every change. Painting clips to a pill
 * shape, fills the track, then fills a left-aligned tint rectangle whose width is the progress
 * share of the widget's width.
 */
#include "ui/ProgressView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace orvid {

ProgressView::ProgressView(QWidget* parent) : QWidget(parent) {}

void ProgressView::setProgress(float progress) {
    // NaN fails every comparison, so it is mapped to 0 before clamping instead of being passed
    // through.
    progress_ = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    update();
}

void ProgressView::setProgressTintColor(const QColor& color) {
    tint_ = color;
    update();
}

void ProgressView::setTrackTintColor(const QColor& color) {
    track_ = color;
    update();
}

void ProgressView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = height() / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(track);
    painter.fillPath(track, track_);
    painter.fillRect(QRectF(0, 0, width() * static_cast<double>(progress_), height()), tint_);
}

}  // namespace orvid
