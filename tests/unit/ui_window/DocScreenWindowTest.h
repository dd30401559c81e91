#pragma once
// The document screen presented in a real window over a solid picture played as its camera: the
// reader never sees a document, so the screen keeps its first prompt and marks nothing.
#include "WindowTestSupport.h"
#include "core/SdkSetting.h"
#include "support/TemporaryFolder.h"
#include "ui/OverlayGeometry.h"
#include "unit/docscreen/DocScreenTestSupport.h"

namespace orvid::windowtest {

class DocScreenWindowTest : public docscreen_test::DocScreenTest {
protected:
    static constexpr const char* kPassport = "03fra";

    void SetUp() override {
        const std::string missing = missingDisplay();
        if (!missing.empty()) GTEST_SKIP() << "no real window to test: " << missing;
        DocScreenTest::SetUp();
        storeService(kPassport, "", 3, {"Show the photo page", "Turn the page"});
        formerTextColor_ = SdkSetting::shared().text_color.get();
        SdkSetting::shared().text_color.set("#FFFFFF");
    }
    void TearDown() override {
        if (IsSkipped()) return;
        DocScreenTest::TearDown();
        SdkSetting::shared().text_color.set(formerTextColor_);
    }

    // Presents the screen filming a picture of one colour, once the picture is on the preview.
    void presentOver(const QColor& color) {
        const std::string path = (folder_.path() / "page.png").string();
        writeSolidPicture(path, color);
        CaptureSource source = CaptureSource::fromFiles({path});
        source.framesPerStill = 1000000;
        screen->setCaptureSource(source);
        setUpScan(kPassport);
        screen->presentScreen();
        ASSERT_TRUE(runEventsUntil([&] { return screen->isPresented(); }));
        ASSERT_TRUE(runEventsUntil([&] { return screen->imageView() && !screen->imageView()->image().empty(); }));
    }
    QWidget& window() { return *screen->view(); }

    // The undimmed window of the guide, in the screen's window (the preview fills it).
    Rect documentWindow() const {
        const double w = screen->imageView()->width(), h = screen->imageView()->height();
        return OverlayGeometry::documentWindow(w, h, OverlayGeometry::documentMargins(w, h));
    }

private:
    orvid::testing::TemporaryFolder folder_{"orvid-docscreen-window"};
    std::string formerTextColor_;
};

}  // namespace orvid::windowtest
