// While the face models load, the selfie screen shows the camera's frames and judges none of
// them; the first frame after they are in is judged.
#include <gtest/gtest.h>

#include "SelfieScreenTestSupport.h"
#include "support/HeldLoader.h"

namespace orvid::selfietest {
namespace {

using orvid::testing::HeldLoader;

using SelfieModelLoading = SelfieScreenTest;

TEST_F(SelfieModelLoading, FramesAreShownButNotJudgedUntilTheModelsAreIn) {
    TemporaryStore::selfieService("04");
    HeldLoader loader;
    screen->setModelLoader(loader.load());
    setUpAndPresent();
    const std::uint8_t* shown = nullptr;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        camera.deliver(frame);
        drainMainQueue();
        ASSERT_FALSE(screen->imageView()->image().empty());
        EXPECT_NE(screen->imageView()->image().data(), shown) << "the frame was not shown";
        shown = screen->imageView()->image().data();
        EXPECT_EQ(detector->calls(), 0) << "a frame was judged before the models were in";
        EXPECT_TRUE(screen->isOut()) << "the screen stopped taking frames";
    }
    EXPECT_EQ(progress().size(), 1u);  // the presentation's report only: nothing was judged

    loader.release();
    processEventsFor(50);
    feed();
    EXPECT_EQ(detector->calls(), 1);
    EXPECT_EQ(progress().size(), 2u);
}

}  // namespace
}  // namespace orvid::selfietest
