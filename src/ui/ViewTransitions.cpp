#include "ui/ViewTransitions.h"

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPauseAnimation>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>
#include <numbers>

#include "ui/AnimationTiming.h"

namespace orvid {

namespace {

void deliverLater(std::function<void(bool)> completion, bool finished) {
    if (!completion) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        completion(finished);
        return;
    }
    QMetaObject::invokeMethod(
        app, [completion = std::move(completion), finished] { completion(finished); }, Qt::QueuedConnection);
}

// A turn about the vertical axis through the centre of `area`, seen in perspective from a distance
// of twice the area's width, so the near edge grows a little and the far edge shrinks.
QTransform turnAboutVerticalAxis(double degrees, const QRectF& area) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const double distance = 2.0 * std::max(1.0, area.width());
    const QTransform perspective(std::cos(radians), 0, std::sin(radians) / distance, 0, 1, 0, 0, 0, 1);
    const QPointF centre = area.center();
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * perspective *
           QTransform::fromTranslate(centre.x(), centre.y());
}

// Draws a widget between its old look (a picture taken before the change) and its new one, at a
// progress from 0 to 1, and owns the running transition: its animation and its completion.
class TransitionEffect : public QGraphicsEffect {
public:
    TransitionEffect(QWidget* widget, TransitionOption option, QPixmap before, bool visibleAfter,
                     std::function<void(bool)> completion)
        : widget_(widget),
          option_(option),
          before_(std::move(before)),
          visibleAfter_(visibleAfter),
          completion_(std::move(completion)) {}

    ~TransitionEffect() override {
        if (animation_) {
            animation_->disconnect(this);
            animation_->stop();  // it deletes itself once stopped
        }
        if (!done_) deliverLater(std::move(completion_), false);
    }

    TransitionOption option() const { return option_; }

    void start(int milliseconds) {
        auto* animation = new QVariantAnimation;
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(milliseconds);
        animation->setEasingCurve(AnimationTiming::easeInOut());
        QObject::connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            progress_ = value.toDouble();
            update();
        });
        QObject::connect(animation, &QAbstractAnimation::finished, this, [this] { finish(true); });
        animation_ = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // What the widget shows at this moment when that is still its old look (an empty picture:
    // nothing), for a transition that takes over from this one; nothing once the new look shows.
    std::optional<QPixmap> oldLookOnScreen() const {
        if (progress_ < 0.5) return before_;
        return std::nullopt;
    }

    // Ends the transition in its final state. The widget is left without effect, which deletes
    // this object: nothing may touch it afterwards.
    void finish(bool finished) {
        if (done_) return;
        done_ = true;
        if (animation_) {
            animation_->disconnect(this);
            animation_->stop();
        }
        deliverLater(std::move(completion_), finished);
        QWidget* widget = widget_;
        if (!widget) return;
        widget->setVisible(visibleAfter_);
        widget->setGraphicsEffect(nullptr);
    }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override {
        // Seen in perspective, the near edge of a turning widget is taller than the widget.
        return option_ == TransitionOption::FlipFromRight
                   ? rect.adjusted(0, -rect.height() / 4, 0, rect.height() / 4)
                   : rect;
    }

    void draw(QPainter* painter) override {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (option_ == TransitionOption::CrossDissolve) drawDissolve(painter);
        else drawTurn(painter);
        painter->restore();
    }

private:
    QRectF area() const { return widget_ ? QRectF(widget_->rect()) : QRectF(); }

    void drawNewLook(QPainter* painter) {
        if (!visibleAfter_) return;
        QPoint offset;
        const QPixmap now = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->drawPixmap(offset, now);
    }

    void drawDissolve(QPainter* painter) {
        if (!before_.isNull()) {
            painter->setOpacity(1.0 - progress_);
            painter->drawPixmap(area().topLeft(), before_);
        }
        painter->setOpacity(progress_);
        drawNewLook(painter);
    }

    // The old look turns away in the first half, the new one turns in during the second; the
    // right edge comes forward and goes left.
    void drawTurn(QPainter* painter) {
        const bool firstHalf = progress_ < 0.5;
        const double degrees = firstHalf ? -180.0 * progress_ : 180.0 - 180.0 * progress_;
        painter->setTransform(turnAboutVerticalAxis(degrees, area()), true);
        if (!firstHalf) drawNewLook(painter);
        else if (!before_.isNull()) painter->drawPixmap(area().topLeft(), before_);
    }

    QPointer<QWidget> widget_;
    TransitionOption option_;
    QPixmap before_;
    bool visibleAfter_;
    std::function<void(bool)> completion_;
    QPointer<QVariantAnimation> animation_;
    double progress_ = 0.0;
    bool done_ = false;
};

TransitionEffect* transitionOn(const QWidget* widget) {
    return widget ? dynamic_cast<TransitionEffect*>(widget->graphicsEffect()) : nullptr;
}

// The widget and its children as drawn, transparent where they draw nothing.
QPixmap picture(QWidget* widget) {
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap(widget->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

// Cuts the running transition short and returns what it showed, or a picture of the widget.
QPixmap currentLook(QWidget* widget) {
    if (TransitionEffect* running = transitionOn(widget)) {
        const std::optional<QPixmap> look = running->oldLookOnScreen();
        running->finish(false);
        if (look) return *look;
    }
    return widget->isHidden() ? QPixmap() : picture(widget);
}

}  // namespace

void transition(QWidget* widget, double seconds, TransitionOption option,
                const std::function<void()>& animations, std::function<void(bool finished)> completion) {
    if (!widget) {
        if (animations) animations();
        deliverLater(std::move(completion), false);
        return;
    }
    QPixmap before = currentLook(widget);
    if (animations) animations();
    const bool visibleAfter = !widget->isHidden();
    // The old look needs the widget on screen to fade or turn away; the end hides it again.
    if (!visibleAfter && !before.isNull()) widget->setVisible(true);
    auto* effect =
        new TransitionEffect(widget, option, std::move(before), visibleAfter, std::move(completion));
    widget->setGraphicsEffect(effect);
    effect->start(AnimationTiming::milliseconds(seconds));
}

std::optional<TransitionOption> runningTransition(const QWidget* widget) {
    if (const TransitionEffect* running = transitionOn(widget)) return running->option();
    return std::nullopt;
}

QAbstractAnimation* animateRepeatingAutoreverse(QWidget* widget, const QRect& to, double seconds,
                                                double delaySeconds) {
    const QRect from = widget->geometry();
    const int duration = AnimationTiming::milliseconds(seconds);
    auto makeLeg = [&](const QRect& start, const QRect& end) {
        auto* leg = new QPropertyAnimation(widget, "geometry");
        leg->setStartValue(start);
        leg->setEndValue(end);
        leg->setDuration(duration);
        leg->setEasingCurve(AnimationTiming::easeInOut());
        return leg;
    };
    auto* cycle = new QSequentialAnimationGroup;
    cycle->addAnimation(makeLeg(from, to));
    cycle->addAnimation(makeLeg(to, from));
    cycle->setLoopCount(-1);
    auto* whole = new QSequentialAnimationGroup(widget);
    if (delaySeconds > 0) whole->addPause(AnimationTiming::milliseconds(delaySeconds));
    whole->addAnimation(cycle);
    whole->start();
    return whole;
}

}  // namespace orvid
