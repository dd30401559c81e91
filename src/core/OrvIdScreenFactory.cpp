/*
 * Keeps one process-wide screen factory behind a mutex. install replaces it, and passing an empty
 * pointer clears it. installed returns a copy of the shared pointer, which is empty until the
 * first install.
 */
#include "orvid/OrvIdScreenFactory.h"

#include <mutex>

namespace orvid {

namespace {

struct InstalledFactory {
    std::mutex mutex;
    std::shared_ptr<OrvIdScreenFactory> factory;
};

InstalledFactory& installedFactory() {
    // A function-local static, created on first use, so install and installed share one slot
    // whenever they are first called.
    static InstalledFactory slot;
    return slot;
}

}  // namespace

void OrvIdScreenFactory::install(std::shared_ptr<OrvIdScreenFactory> factory) {
    std::lock_guard lock(installedFactory().mutex);
    installedFactory().factory = std::move(factory);
}

std::shared_ptr<OrvIdScreenFactory> OrvIdScreenFactory::installed() {
    std::lock_guard lock(installedFactory().mutex);
    return installedFactory().factory;
}

}  // namespace orvid
