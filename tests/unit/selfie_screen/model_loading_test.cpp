// While the face models load, the selfie screen shows the camera's frames and judges none of
// them; the first frame after they are in is judged.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "SelfieScreenTestSupport.h"

namespace orvid::selfietest {
namespace {

// A model loader that takes until the test lets it finish.
class HeldLoader {
public:
    ModelPreload::Load load() {
        return [state = state_] {
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->released; });
        };
    }
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }
    ~HeldLoader() { release(); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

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
