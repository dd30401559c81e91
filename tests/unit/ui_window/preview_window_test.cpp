// The preview while the screens' models load (the face detector's and the text recognizer's take
// a second or two): the frames of a camera are shown at once and move on, instead of the first one
// staying frozen, often dark, until the models are in. These run first in the program: no test
// before them loads the models.
#include <gtest/gtest.h>

#include <atomic>

#include "DocScreenWindowTest.h"
#include "SelfieWindowTest.h"
#include "catalog/ReaderCatalog.h"

namespace orvid::windowtest {
namespace {

// A picture filmed as a camera films, for as long as a test may take: frames come at their pace
// and are dropped while the screen is busy.
CaptureSource filmed(const std::string& picture) {
    CaptureSource source = CaptureSource::fromFiles({std::string(ORVID_SOURCE_DIR) + "/data/samples/" + picture});
    source.speed = 1;
    source.framesPerStill = 1000000;
    return source;
}

// How many different frames the preview showed until `done` held.
int framesShownUntil(const ImageView& preview, const std::function<bool()>& done) {
    int shown = 0;
    const std::uint8_t* last = nullptr;
    runEventsUntil(
        [&] {
            const std::uint8_t* pixels = preview.image().empty() ? nullptr : preview.image().data();
            if (pixels && pixels != last) {
                ++shown;
                last = pixels;
            }
            return done();
        },
        30000);
    return shown;
}

using SelfiePreviewWindow = SelfieWindowTest;
using DocScreenPreviewWindow = DocScreenWindowTest;

TEST_F(SelfiePreviewWindow, ThePreviewMovesWhileTheFaceModelsLoad) {
    screen = std::make_shared<OrvIdFaceRecScreen>();  // the library's own detector
    detector = nullptr;
    std::atomic<int> reports{0};
    SelfieObserver watcher;
    watcher.progress = [&](const SelfieProgress&) { ++reports; };
    screen->setObserver(watcher);
    screen->setCaptureSource(filmed("passport-mar.jpg"));
    setUpAndPresent();
    // The first report comes with the presentation, the second after the first judged frame.
    const int shown = framesShownUntil(*screen->imageView(), [&] { return reports >= 2; });
    EXPECT_GE(reports, 2) << "no frame was judged";
    EXPECT_GE(shown, 5) << "the preview stood still while the models loaded";
    screen->setObserver({});
}

TEST_F(DocScreenPreviewWindow, ThePreviewMovesWhileTheTextModelsLoad) {
    storeService("0102mar", "", 3, {"Show the front", "Turn the card"});
    screen->setFaceDetector(std::make_shared<orvFaceDetector>());  // the library's own pieces
    screen->ocrContext().setReaderFactory(&ReaderCatalog::makeReader);
    screen->setProcessingDelay(std::chrono::milliseconds(100));
    screen->setCaptureSource(filmed("mar-id-front.jpg"));
    setUpScan("0102mar");
    screen->presentScreen();
    const int shown = framesShownUntil(*screen->imageView(), [&] { return !progress().empty(); });
    EXPECT_FALSE(progress().empty()) << "no frame was read";
    EXPECT_GE(shown, 5) << "the preview stood still while the models loaded";
}

}  // namespace
}  // namespace orvid::windowtest
