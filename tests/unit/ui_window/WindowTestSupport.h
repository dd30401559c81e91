#pragma once
// Helpers of the real-window tests: the program's display, solid pictures for the capture
// session, grabs read back from the X server and shares of pixels near a colour.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <functional>
#include <string>

#include "XvfbDisplay.h"
#include "platform/image/Rect.h"

namespace orvid::windowtest {

inline test::XvfbDisplay*& displaySlot() {
    static test::XvfbDisplay* display = nullptr;
    return display;
}
inline void setDisplay(test::XvfbDisplay* display) { displaySlot() = display; }
// Why the tests cannot run, "" when they can.
inline std::string missingDisplay() {
    const test::XvfbDisplay* display = displaySlot();
    if (!display) return "no display was started";
    return display->running() ? std::string() : display->problem();
}

inline bool runEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
inline void runEventsFor(int milliseconds) { runEventsUntil([] { return false; }, milliseconds); }

// Resizes a window and waits until the window system has given it the new size.
inline void resizeWindow(QWidget& window, const QSize& size) {
    window.resize(size);
    runEventsUntil([&] { return window.size() == size; });
}

// A picture of one colour, written where the capture session can read it.
inline void writeSolidPicture(const std::string& path, const QColor& color, int width = 640, int height = 480) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
}

// The window as the X server holds it, once it is exposed and has painted.
inline QImage grabWindow(QWidget& window) {
    runEventsUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    runEventsFor(300);
    QScreen* screen = window.windowHandle() ? window.windowHandle()->screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

inline QColor scaled(const QColor& color, double factor) {
    return QColor::fromRgbF(color.redF() * factor, color.greenF() * factor, color.blueF() * factor);
}

inline bool near(QRgb pixel, const QColor& expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// The share of the sampled pixels (every 4th in each direction) inside the image and accepted by
// `where` that lie within `tolerance` of `expected`; -1 when none was sampled.
inline double shareNear(const QImage& image, const std::function<bool(double x, double y)>& where,
                        const QColor& expected, int tolerance = 8) {
    int sampled = 0, matching = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            if (!where(x + 0.5, y + 0.5)) continue;
            ++sampled;
            if (near(image.pixel(x, y), expected, tolerance)) ++matching;
        }
    return sampled == 0 ? -1 : static_cast<double>(matching) / sampled;
}

inline bool inside(const Rect& rect, double x, double y) {
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}
inline Rect grown(const Rect& rect, double by) {
    return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by};
}
// Where a point lies against an ellipse inscribed in `rect`: below 1 inside, above 1 outside.
inline double ellipseRadius(const Rect& rect, double x, double y) {
    const double dx = (x - (rect.x + rect.width / 2)) / (rect.width / 2);
    const double dy = (y - (rect.y + rect.height / 2)) / (rect.height / 2);
    return std::sqrt(dx * dx + dy * dy);
}

// Light pixels (text) with a dark one (an outline) within two pixels, inside `area`.
inline int rimmedLightPixels(const QImage& shot, const QRect& area) {
    const QRect within = area.intersected(shot.rect().adjusted(2, 2, -2, -2));
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qGray(shot.pixel(x, y)) < 230) continue;
            bool rimmed = false;
            for (int dy = -2; dy <= 2 && !rimmed; ++dy)
                for (int dx = -2; dx <= 2 && !rimmed; ++dx) rimmed = qGray(shot.pixel(x + dx, y + dy)) <= 70;
            count += rimmed ? 1 : 0;
        }
    return count;
}

}  // namespace orvid::windowtest
