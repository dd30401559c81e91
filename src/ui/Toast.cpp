#include "ui/Toast.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <functional>

#include "ui/AnimationTiming.h"
#include "ui/Label.h"
#include "ui/QtRect.h"
#include "ui/ViewGeometry.h"

namespace orvid {

namespace {
constexpr double fullWidthFadeSeconds = 6.5;
constexpr double sizedFadeSeconds = 4.0;
constexpr double fadeDelaySeconds = 0.1;
constexpr double backgroundAlpha = 0.5;
constexpr int lines = 3;
constexpr double cornerRadius = 10;

Label* makeToastLabel(QWidget* view, const QString& message, QColor backColor, const QColor& txtColor,
                      const Rect& frame) {
    auto* label = new Label(view);
    label->setObjectName(QStringLiteral("toast"));
    label->setGeometry(toQRect(frame));
    backColor.setAlphaF(backgroundAlpha);  // replaced, whatever the colour's own alpha
    label->setBackgroundColor(backColor);
    label->setTextColor(txtColor);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setText(message);
    label->setNumberOfLines(lines);
    label->setCornerRadius(cornerRadius);
    return label;
}

void removeToast(QWidget* label) {
    label->hide();
    label->setParent(nullptr);
    label->deleteLater();
}

// Fades the toast out and removes it when the fade stops, at its end or cut short. Being a child
// of the toast, it goes with it when the view is destroyed first (without calling back).
void fadeAndRemove(QWidget* label, double fadeSeconds) {
    auto* opacity = new QGraphicsOpacityEffect(label);
    opacity->setOpacity(1.0);
    label->setGraphicsEffect(opacity);
    auto* owner = new QObject(label);
    auto* fade = new QPropertyAnimation(opacity, "opacity");
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(AnimationTiming::milliseconds(fadeSeconds));
    fade->setEasingCurve(AnimationTiming::easeOut());
    auto* sequence = new QSequentialAnimationGroup(owner);
    sequence->addPause(AnimationTiming::milliseconds(fadeDelaySeconds));
    sequence->addAnimation(fade);
    // The owner as context: its connections are gone before its children are destroyed.
    QObject::connect(sequence, &QAbstractAnimation::stateChanged, owner,
                     [label](QAbstractAnimation::State now, QAbstractAnimation::State) {
                         if (now == QAbstractAnimation::Stopped) removeToast(label);
                     });
    sequence->start();
}

using FrameOf = std::function<Rect(double viewWidth, double viewHeight)>;

// Keeps a toast where it belongs in its view when the view takes a new size. Being a child of the
// toast, it goes with it.
class ToastPlacement : public QObject {
public:
    ToastPlacement(QWidget* toast, QWidget* view, FrameOf frameOf)
        : QObject(toast), toast_(toast), frameOf_(std::move(frameOf)) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const QWidget* view = static_cast<QWidget*>(watched);
            toast_->setGeometry(toQRect(frameOf_(view->width(), view->height())));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* toast_;
    FrameOf frameOf_;
};

void present(QWidget* view, const QString& message, const QColor& backColor, const QColor& txtColor,
             const FrameOf& frameOf, double fadeSeconds) {
    if (!view) return;
    Label* label = makeToastLabel(view, message, backColor, txtColor, frameOf(view->width(), view->height()));
    new ToastPlacement(label, view, frameOf);
    label->raise();
    label->show();
    fadeAndRemove(label, fadeSeconds);
}
}  // namespace

void showToast(QWidget* view, const QString& message, const QColor& backColor, const QColor& txtColor) {
    if (!view) return;
    present(view, message, backColor, txtColor,
            [](double w, double h) { return ViewGeometry::toastFrame(w, h); }, fullWidthFadeSeconds);
}

void showToast(QWidget* view, const QString& message, const QColor& backColor, const QColor& txtColor,
               double toastWidth, double toastHeight) {
    if (!view) return;
    present(view, message, backColor, txtColor,
            [toastWidth, toastHeight](double w, double h) {
                return ViewGeometry::toastFrame(w, h, toastWidth, toastHeight);
            },
            sizedFadeSeconds);
}

}  // namespace orvid
