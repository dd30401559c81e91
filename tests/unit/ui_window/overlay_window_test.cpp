// The guides as the X server shows them: the selfie oval and the document window leave the
// preview as it is, and everything around them is dimmed. A widget grab does not go through the
// window system's backing store, so these read the window back from the display.
#include <gtest/gtest.h>

#include "DocScreenWindowTest.h"
#include "SelfieWindowTest.h"
#include "docscreen/DocScreenGeometry.h"
#include "selfie/SelfieScreenGeometry.h"

namespace orvid::windowtest {
namespace {

const QColor kScene(200, 150, 100);

using SelfieWindow = SelfieWindowTest;
using DocScreenWindow = DocScreenWindowTest;

// Inside the oval (its edge and the sweeping bar aside) the scene shows unchanged; around it,
// apart from the move's picture and the text, the scene is at 60 % of its brightness.
void expectSelfieGuide(const QImage& shot, const Rect& preview, const Rect& oval) {
    const Rect picture = grown(selfiescreen::gifFrame(preview.width, preview.height), 8);
    const Rect text = grown(selfiescreen::labelFrame(preview.width, preview.height, preview.height), 8);
    const auto local = [&](double x, double y) { return std::pair{x - preview.x, y - preview.y}; };
    const double clear = shareNear(shot, [&](double x, double y) { return ellipseRadius(oval, x, y) < 0.9; }, kScene);
    const double dimmed = shareNear(
        shot,
        [&](double x, double y) {
            const auto [lx, ly] = local(x, y);
            return inside(preview, x, y) && ellipseRadius(oval, x, y) > 1.08 && !inside(picture, lx, ly) &&
                   !inside(text, lx, ly);
        },
        scaled(kScene, 1 - OverlayGeometry::kSelfieDimAlpha));
    EXPECT_GT(clear, 0.9) << "the oval is not clear";
    EXPECT_GT(dimmed, 0.95) << "around the oval is not dimmed";
}

// Inside the window (its edge and the sweeping bar aside) the page shows unchanged; around it,
// apart from the prompt, it is at 70 % of its brightness.
void expectDocumentGuide(const QImage& shot, const Rect& window, const Rect& prompt) {
    const Rect inner = grown(window, -8), outer = grown(window, 8), text = grown(prompt, 6);
    const double clear = shareNear(shot, [&](double x, double y) { return inside(inner, x, y); }, kScene);
    const double dimmed =
        shareNear(shot, [&](double x, double y) { return !inside(outer, x, y) && !inside(text, x, y); },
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
    expectDocumentGuide(shot, documentWindow(), docscreen::headerFrame(1280, 720));
    shot.save(QString(ORVID_BINARY_DIR) + "/screenshots/document-window.png");
}

}  // namespace
}  // namespace orvid::windowtest
