#pragma once
#include <QColor>
#include <QString>

class QWidget;

namespace orvid {

// A short message near the bottom of a view: a rounded, half-transparent label that fades out
// after a moment and is then removed. Toasts shown in quick succession stack, the later on top. A
// toast keeps its place against the view's bottom when the view is resized.
// GUI thread only.

// Full width: 20 from each side, its top 100 above the bottom, 50 high; fades over 6.5 s.
void showToast(QWidget* view, const QString& message, const QColor& backColor, const QColor& txtColor);
// The given size, centred across, its top 100 above the bottom; fades over 4.0 s.
void showToast(QWidget* view, const QString& message, const QColor& backColor, const QColor& txtColor,
               double toastWidth, double toastHeight);

}  // namespace orvid
