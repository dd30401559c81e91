#pragma once
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QRect>
#include <QWidget>
#include <functional>
#include <ostream>

#include "support/OffscreenApp.h"
#include "ui/AnimationTiming.h"

// Readable rectangles in the tests' failure messages.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ")";
}

namespace orvid::test {

// Runs the event loop (deferred deletions included) until the condition holds or the time-out
// passes; true when it held.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs the event loop for a while.
inline void spin(int milliseconds) {
    waitFor([] { return false; }, milliseconds);
}

// Widget tests on the offscreen platform; animations run at `scale` times their real duration.
class ViewTest : public ::testing::Test {
protected:
    explicit ViewTest(double scale = 1.0) : scale_(scale) {}
    void SetUp() override {
        offscreenApp();
        AnimationTiming::setTimeScale(scale_);
    }
    void TearDown() override {
        AnimationTiming::setTimeScale(1.0);
        spin(1);
    }

private:
    double scale_;
};

// The direct child widgets of `parent` that are of type T, bottom to top.
template <class T>
std::vector<T*> childrenOfType(const QWidget* parent) {
    std::vector<T*> found;
    for (QObject* child : parent->children())
        if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
    return found;
}

}  // namespace orvid::test
