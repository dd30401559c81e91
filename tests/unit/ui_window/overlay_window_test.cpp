// The guides as the X server shows them: the selfie oval and the document window leave the
// preview as it is, and everything around them is dimmed, in the window of presentation and once
// the window is resized to other shapes, where the prompt, the bar and a toast follow too. A widget
// grab does not go through the window system's backing store, so these read the window back from
// the display.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <cmath>
#include <vector>

#include "DocScreenWindowTest.h"
#include "SelfieWindowTest.h"
#include "docscreen/DocScreenGeometry.h"
#include "selfie/SelfieScreenGeometry.h"
#include "ui/QtRect.h"
#include "ui/ViewGeometry.h"

namespace orvid::windowtest {
namespace {

const QColor kScene(200, 150, 100);

using SelfieWindow = SelfieWindowTest;
using DocScreenWindow = DocScreenWindowTest;

bool insideAny(const std::vector<Rect>& rects, double x, double y) {
    for (const Rect& rect : rects)
        if (inside(grown(rect, 8), x, y)) return true;
    return false;
}

// Inside the oval (its edge and the sweeping bar aside) the scene shows unchanged; around it,
// apart from the views over it (the move's picture, the text, a toast), the scene is at 60 % of its
// brightness. `over` is in the window's coordinates.
void expectSelfieGuide(const QImage& shot, const Rect& preview, const Rect& oval, std::vector<Rect> over = {}) {
    for (Rect view : {selfiescreen::gifFrame(preview.width, preview.height),
                      selfiescreen::labelFrame(preview.width, preview.height, preview.height)}) {
        view.x += preview.x;
        view.y += preview.y;
        over.push_back(view);
    }
    const double clear = shareNear(shot, [&](double x, double y) { return ellipseRadius(oval, x, y) < 0.9; }, kScene);
    const double dimmed = shareNear(
        shot,
        [&](double x, double y) {
            return inside(preview, x, y) && ellipseRadius(oval, x, y) > 1.08 && !insideAny(over, x, y);
        },
        scaled(kScene, 1 - OverlayGeometry::kSelfieDimAlpha));
    EXPECT_GT(clear, 0.9) << "the oval is not clear";
    EXPECT_GT(dimmed, 0.95) << "around the oval is not dimmed";
}

// Inside the window (its edge and the sweeping bar aside) the page shows unchanged; around it,
// apart from the views over it (the prompt, a toast), it is at 70 % of its brightness.
void expectDocumentGuide(const QImage& shot, const Rect& window, const std::vector<Rect>& over) {
    const Rect inner = grown(window, -8), outer = grown(window, 8);
    const double clear = shareNear(shot, [&](double x, double y) { return inside(inner, x, y); }, kScene);
    const double dimmed =
        shareNear(shot, [&](double x, double y) { return !inside(outer, x, y) && !insideAny(over, x, y); },
                  scaled(kScene, 1 - OverlayGeometry::kDocumentDimAlpha));
    EXPECT_GT(clear, 0.95) << "the document window is not clear";
    EXPECT_GT(dimmed, 0.95) << "around the document window is not dimmed";
}

TEST_F(SelfieWindow, TheOvalIsClearAndAroundItIsDimmed) {
    presentOver(kScene);
    const QImage shot = grabWindow(window());
    ASSERT_EQ(shot.size(), window().size());
    expectSelfieGuide(shot, previewBounds(), oval());
    shot.save(QString(ORVID_BINARY_DIR) + "/screenshots/selfie-window.png");
}

TEST_F(DocScreenWindow, TheDocumentWindowIsClearAndAroundItIsDimmed) {
    presentOver(kScene);
    const QImage shot = grabWindow(window());
    ASSERT_EQ(shot.size(), QSize(1280, 720));
    expectDocumentGuide(shot, documentWindow(), {docscreen::headerFrame(1280, 720)});
    shot.save(QString(ORVID_BINARY_DIR) + "/screenshots/document-window.png");
}

// A frame in whole pixels, within a pixel of where it belongs.
void expectFrameNear(const QRect& actual, const Rect& expected, const char* what) {
    const QRect wanted = toQRect(expected);
    EXPECT_LE(std::abs(actual.x() - wanted.x()), 1) << what;
    EXPECT_LE(std::abs(actual.y() - wanted.y()), 1) << what;
    EXPECT_LE(std::abs(actual.width() - wanted.width()), 1) << what;
    EXPECT_LE(std::abs(actual.height() - wanted.height()), 1) << what;
}

QWidget* toastOf(QWidget& window) { return window.findChild<QWidget*>(QStringLiteral("toast")); }

TEST_F(DocScreenWindow, AfterAResizeTheGuidePromptBarAndToastFitTheNewWindow) {
    presentOver(kScene);
    screen->showToast("Hold the document still", Qt::gray, Qt::white);
    for (const QSize size : {QSize(1000, 900), QSize(1500, 700), QSize(1280, 720)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        resizeWindow(window(), size);
        const QImage shot = grabWindow(window());
        ASSERT_EQ(shot.size(), size);
        const double w = size.width(), h = size.height();
        ASSERT_EQ(screen->imageView()->size(), size);
        expectDocumentGuide(shot, documentWindow(), {docscreen::headerFrame(w, h), ViewGeometry::toastFrame(w, h)});

        const Label& prompt = *screen->headerTextLabel();
        expectFrameNear(prompt.geometry(), docscreen::headerFrame(w, h), "prompt");
        EXPECT_GE(QFontInfo(prompt.font()).pixelSize(), 0.5 * prompt.height());
        // The bar spans the window and sweeps between its top and bottom edges.
        const Rect guide = documentWindow();
        const QRect bar = screen->animatedBar()->geometry();
        EXPECT_NEAR(bar.x(), guide.x, 1);
        EXPECT_NEAR(bar.width(), guide.width, 1);
        EXPECT_GE(bar.y(), guide.y - 1);
        EXPECT_LE(bar.y(), guide.y + guide.height + 1);
        ASSERT_NE(toastOf(window()), nullptr);
        expectFrameNear(toastOf(window())->geometry(), ViewGeometry::toastFrame(w, h), "toast");
    }
}

TEST_F(SelfieWindow, AfterAResizeTheOvalTextBarAndToastFitTheNewWindow) {
    presentOver(kScene);
    screen->showToast(" ✔ ", Qt::gray, Qt::white, 60, 50);
    for (const QSize size : {QSize(600, 600), QSize(720, 1000), QSize(405, 720)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        resizeWindow(window(), size);
        const QImage shot = grabWindow(window());
        ASSERT_EQ(shot.size(), size);
        const Rect preview = previewBounds();
        EXPECT_EQ(preview.width, size.width());
        EXPECT_GT(preview.height, size.height() - 20);  // the countdown's line below it
        expectSelfieGuide(shot, preview, oval(), {ViewGeometry::toastFrame(size.width(), size.height(), 60, 50)});

        const double w = preview.width, h = preview.height;
        expectFrameNear(screen->infoTextLabel()->geometry(), selfiescreen::labelFrame(w, h, h), "text");
        expectFrameNear(screen->imgGifView()->geometry(), selfiescreen::gifFrame(w, h), "move picture");
        // The bar spans the oval's height and sweeps between its left and right edges.
        const Rect ring = oval();
        const QRect bar = screen->animatedBar()->geometry();
        EXPECT_NEAR(bar.y() + preview.y, ring.y, 1);
        EXPECT_NEAR(bar.height(), ring.height, 1);
        EXPECT_GE(bar.x() + preview.x, ring.x - 1);
        EXPECT_LE(bar.x() + preview.x, ring.x + ring.width + 1);
        ASSERT_NE(toastOf(window()), nullptr);
        expectFrameNear(toastOf(window())->geometry(), ViewGeometry::toastFrame(size.width(), size.height(), 60, 50),
                        "toast");
    }
}

}  // namespace
}  // namespace orvid::windowtest
