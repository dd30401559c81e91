#pragma once
#include <functional>
#include <memory>

namespace orvid {

// Loads a screen's costly models (the face detector's, the text recognizer's) on a thread of its
// own while the screen opens, so that the preview shows the camera's frames at once instead of
// the first frame frozen for the second or two they take. The models are the process's: the
// thread may outlive the screen that started it.
class ModelPreload {
public:
    using Load = std::function<void()>;

    // Starts loading, on the main queue; with nothing to load the models are ready at once. Once
    // started, later starts do nothing (the models stay loaded).
    void start(Load load);
    // Whether the load has finished (any thread).
    bool isReady() const;
    // Runs `then` on the main queue once the models are ready (at the next turn of the main queue
    // when they are already); at most one listener, the last given.
    void whenReady(std::function<void()> then);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace orvid
