/*
 * A loader whose returned Load blocks until release() runs. Each returned callable keeps its own
 * copy of the shared state, so a load still waiting can outlive its HeldLoader.
 */
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

#include "ui/ModelPreload.h"

namespace orvid::testing {

// A screen's model loader that takes until the test lets it finish.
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
    // Releasing here means no load is left waiting forever once the test ends.
    ~HeldLoader() { release(); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvid::testing
