/*
 * Implements the screen base class. view() builds the root lazily and attaches a LifeCycleWatcher,
 * an event filter parented to the root, which forwards Show, Hide and Resize events to didShow,
 * didHide and didResize. The appeared_ flag turns repeated shows or hides into one viewDidAppear
 * or viewDidDisappear, and it lets viewDidResize through only while on display. Releasing or
 * destroying the view detaches the watcher before the root goes. Free helpers stack child widgets.
 */
#include "ui/ViewController.h"

#include <QEvent>

#include "ui/Toast.h"

namespace orvid {

// Sees the root view's own showing and hiding (not the window system's: minimising a window does
// not make a screen disappear) and its changes of size, and tells the controller.
class ViewController::LifeCycleWatcher : public QObject {
public:
    LifeCycleWatcher(ViewController* controller, QWidget* view) : QObject(view), controller_(controller) {
        view->installEventFilter(this);
    }
    void detach() { controller_ = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous shows and hides come from the window system, such as minimising and
        // restoring.
        if (controller_ && !event->spontaneous()) {
            if (event->type() == QEvent::Show) controller_->didShow();
            else if (event->type() == QEvent::Hide) controller_->didHide();
        }
        // A resize comes from the program or from the person dragging the window's edge alike.
        if (controller_ && event->type() == QEvent::Resize) controller_->didResize();
        return QObject::eventFilter(watched, event);
    }

private:
    ViewController* controller_;
};

ViewController::ViewController() = default;

ViewController::~ViewController() {
    if (!view_) return;
    // Detaching first keeps the hide events raised while the widget is deleted from reaching a
    // controller that is being destroyed.
    detachWatcher(view_);
    delete view_.data();
}

QWidget* ViewController::view() {
    if (view_) return view_;
    QWidget* root = loadView();
    // view_ is set before viewDidLoad, so a call to view() inside it returns this root instead of
    // loading another. The watcher is already in place, so a show made there is seen.
    view_ = root;
    new LifeCycleWatcher(this, root);
    viewDidLoad();
    return root;
}

QWidget* ViewController::loadView() {
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::black);
    root->setPalette(palette);
    return root;
}

void ViewController::present(QSize size) {
    QWidget* root = view();
    root->resize(size);
    root->show();
}

void ViewController::dismiss() {
    // The hide raises a Hide event that the watcher turns into didHide.
    if (view_ && appeared_) view_->hide();
}

void ViewController::releaseView() {
    if (!view_) return;
    dismiss();
    QWidget* old = view_;
    view_ = nullptr;
    detachWatcher(old);
    old->hide();
    // Deleted later, not at once, because this may run while the widget is still handling an
    // event.
    old->deleteLater();
}

void ViewController::detachWatcher(QWidget* view) {
    for (QObject* child : view->children())
        if (auto* watcher = dynamic_cast<LifeCycleWatcher*>(child)) watcher->detach();
}

void ViewController::didShow() {
    if (appeared_) return;
    appeared_ = true;
    viewDidAppear();
}

void ViewController::didResize() {
    if (appeared_) viewDidResize();
}

void ViewController::didHide() {
    if (!appeared_) return;
    appeared_ = false;
    viewDidDisappear();
}

void ViewController::showToast(const QString& message, const QColor& backColor, const QColor& txtColor) {
    orvid::showToast(view(), message, backColor, txtColor);
}

void ViewController::showToast(const QString& message, const QColor& backColor, const QColor& txtColor,
                               double toastWidth, double toastHeight) {
    orvid::showToast(view(), message, backColor, txtColor, toastWidth, toastHeight);
}

void addSubview(QWidget* parent, QWidget* child) {
    // Qt sets WA_WState_ExplicitShowHide once hide() or show() is called, so a hidden widget with
    // it was hidden on purpose, while a never-shown one gets shown. setParent hides the child,
    // hence the show afterwards.
    const bool hiddenOnPurpose = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
    child->setParent(parent);
    child->raise();
    if (!hiddenOnPurpose) child->show();
}

void insertSubview(QWidget* parent, QWidget* child, QWidget* aboveSibling) {
    addSubview(parent, child);
    if (!aboveSibling || aboveSibling->parentWidget() != parent) return;
    // Children are listed bottom to top: the child goes under the one that follows the sibling.
    const QObjectList& siblings = parent->children();
    // Example: children A, S, B plus the new C on top. The loop skips C, passes S, then stacks C
    // under B, giving A, S, C, B. When S is top-most, C stays on top.
    bool afterSibling = false;
    for (QObject* object : siblings) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget == child) continue;
        if (afterSibling) {
            child->stackUnder(widget);
            return;
        }
        afterSibling = widget == aboveSibling;
    }
}

void removeAllSubviews(QWidget* parent, const QList<QWidget*>& keep) {
    // The list is copied first because setParent changes the parent's children. Kept widgets end
    // up parentless and hidden.
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->setParent(nullptr);
        if (!keep.contains(child)) child->deleteLater();
    }
}

}  // namespace orvid
