// While the models load, the document screen shows the camera's frames and reads none of them;
// the first frame after they are in is read.
#include <gtest/gtest.h>

#include "DocScreenTestSupport.h"
#include "support/HeldLoader.h"

namespace orvid::docscreen_test {
namespace {

using orvid::testing::HeldLoader;

using DocScreenModelLoading = DocScreenTest;

TEST_F(DocScreenModelLoading, FramesAreShownButNotReadUntilTheModelsAreIn) {
    storeService("03fra", "", 3, {"Show the photo page"});
    auto reader = readers->add(true);
    HeldLoader loader;
    screen->setModelLoader(loader.load());
    setUpScan("03fra");
    screen->presentScreen();
    ASSERT_TRUE(processEventsUntil([&] { return screen->isPresented(); }));
    const std::uint8_t* shown = nullptr;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        feed(gradientFrame());  // a new picture each time
        processEventsFor(20);
        ASSERT_FALSE(screen->imageView()->image().empty());
        EXPECT_NE(screen->imageView()->image().data(), shown) << "the frame was not shown";
        shown = screen->imageView()->image().data();
        EXPECT_EQ(reader->reads(), 0) << "a frame was read before the models were in";
        EXPECT_TRUE(screen->isOut()) << "the screen stopped taking frames";
    }
    EXPECT_TRUE(progress().empty());

    loader.release();
    processEventsFor(50);
    feed(frame);
    EXPECT_TRUE(processEventsUntil([&] { return reader->reads() == 1 && !progress().empty(); }));
}

}  // namespace
}  // namespace orvid::docscreen_test
