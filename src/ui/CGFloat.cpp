/*
 * Draws numbers from the system's random device.
 */
#include "ui/CGFloat.h"

#include <cstdint>
#include <limits>
#include <random>

namespace orvid::CGFloat {

double random() {
    thread_local std::random_device source;
    std::uniform_int_distribution<std::uint32_t> draw;
    // Dividing by the largest value gives both 0 and 1 exactly.
    return static_cast<double>(draw(source)) / std::numeric_limits<std::uint32_t>::max();
}

}  // namespace orvid::CGFloat
