#pragma once
#include <QColor>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

namespace orvid {

// The base of a screen: owns a root view built on first use, and turns the widget's showing and
// hiding into the load / appear / disappear life cycle. A screen that releases its view when it
// disappears gets a new one, and a new viewDidLoad, at its next presentation.
class ViewController {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The root view, loaded (loadView, then viewDidLoad) when first asked for.
    QWidget* view();
    bool isViewLoaded() const { return !view_.isNull(); }

    // Shows the root view as a window of the given size; the screen chooses its orientation
    // (wider than high for landscape). Appearing calls viewDidAppear.
    void present(QSize size);
    // Hides the window; disappearing calls viewDidDisappear. Nothing when not on display.
    void dismiss();
    bool isPresented() const { return appeared_; }

    // Drops the root view (it is deleted once control returns to the event loop); the next use
    // of view() loads a new one. Safe inside viewDidDisappear.
    void releaseView();

    // Toasts over the root view.
    void showToast(const QString& message, const QColor& backColor, const QColor& txtColor);
    void showToast(const QString& message, const QColor& backColor, const QColor& txtColor, double toastWidth,
                   double toastHeight);

protected:
    // Builds the root view; the default is a plain widget with a black background.
    virtual QWidget* loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}
    // The root view took a new size while on display (the program or the person resized the
    // window): the screen lays its views out again. Called before the root's own layout, if any,
    // has placed its children.
    virtual void viewDidResize() {}

private:
    class LifeCycleWatcher;
    static void detachWatcher(QWidget* view);
    void didShow();
    void didHide();
    void didResize();

    QPointer<QWidget> view_;
    bool appeared_ = false;
};

// Adds `child` to `parent` as its top-most child and shows it unless it was hidden on purpose.
void addSubview(QWidget* parent, QWidget* child);
// Adds `child` to `parent` directly above `sibling` (a child of `parent`).
void insertSubview(QWidget* parent, QWidget* child, QWidget* aboveSibling);
// Takes every child widget off `parent` (they are deleted later unless someone else keeps them:
// `keep` lists widgets that are only detached, for reuse at the next appearance).
void removeAllSubviews(QWidget* parent, const QList<QWidget*>& keep = {});

}  // namespace orvid
