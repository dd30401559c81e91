#pragma once
#include "platform/queue/MainQueue.h"

namespace orvid {

// Hands the main queue's tasks to the Qt event loop, so they run on the GUI thread between
// events, in the order they were posted (delayed ones when due).
class QtMainQueue {
public:
    // Call on the GUI thread once the application object exists; that thread becomes the main
    // thread. False (and nothing bound) without an application or off its thread. The host
    // unbinds before the application is destroyed.
    static bool bind(dispatch::MainQueue& queue = dispatch::MainQueue::shared());
    // Back to a pumped queue (runUntil, drain).
    static void unbind(dispatch::MainQueue& queue = dispatch::MainQueue::shared());
};

}  // namespace orvid
