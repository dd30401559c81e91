#pragma once
// The selfie screen presented in a real window over a solid picture played as its camera: the
// detector finds no face, so the screen shows its service text and judges nothing.
#include "WindowTestSupport.h"
#include "core/SdkSetting.h"
#include "support/TemporaryFolder.h"
#include "ui/OverlayGeometry.h"
#include "unit/selfie_screen/SelfieScreenTestSupport.h"

namespace orvid::windowtest {

class SelfieWindowTest : public selfietest::SelfieScreenTest {
protected:
    void SetUp() override {
        const std::string missing = missingDisplay();
        if (!missing.empty()) GTEST_SKIP() << "no real window to test: " << missing;
        SelfieScreenTest::SetUp();
        selfietest::TemporaryStore::selfieService("04");
        formerTextColor_ = SdkSetting::shared().text_color.get();
        SdkSetting::shared().text_color.set("#FFFFFF");
        detector->standing({});
    }
    void TearDown() override {
        if (IsSkipped()) return;
        SelfieScreenTest::TearDown();
        SdkSetting::shared().text_color.set(formerTextColor_);
    }

    // Presents the screen filming a picture of one colour, once the picture is on the preview.
    void presentOver(const QColor& color) {
        const std::string path = (folder_.path() / "scene.png").string();
        writeSolidPicture(path, color);
        CaptureSource source = CaptureSource::fromFiles({path});
        source.framesPerStill = 1000000;
        screen->setCaptureSource(source);
        setUpAndPresent();
        ASSERT_TRUE(runEventsUntil([&] { return screen->imageView() && !screen->imageView()->image().empty(); }));
    }
    QWidget& window() { return *screen->view(); }

    // The preview's bounds in the window.
    Rect previewBounds() const {
        const QWidget* preview = screen->imageView();
        const QPoint origin = preview->mapTo(preview->window(), QPoint(0, 0));
        return {static_cast<double>(origin.x()), static_cast<double>(origin.y()),
                static_cast<double>(preview->width()), static_cast<double>(preview->height())};
    }
    // The guide's oval in the window.
    Rect oval() const {
        const Rect preview = previewBounds();
        Rect oval = OverlayGeometry::selfieOvalRect(
            preview.width, preview.height, OverlayGeometry::selfieMargins(preview.width, preview.height));
        oval.x += preview.x;
        oval.y += preview.y;
        return oval;
    }
    // A view's frame in the window.
    static Rect frameInWindow(const QWidget* view) {
        const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
        return {static_cast<double>(origin.x()), static_cast<double>(origin.y()),
                static_cast<double>(view->width()), static_cast<double>(view->height())};
    }

private:
    orvid::testing::TemporaryFolder folder_{"orvid-selfie-window"};
    std::string formerTextColor_;
};

}  // namespace orvid::windowtest
