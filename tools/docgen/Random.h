#pragma once
#include <cmath>
#include <cstdint>
#include <random>

namespace orvid::docgen {

// A seeded source of numbers that gives the same sequence on every platform: the engine is
// fully specified by the standard, and the distributions are computed here rather than taken
// from the library (whose algorithms may differ between implementations).
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    // In [0, 1).
    double uniform() {
        const std::uint64_t high = engine_() >> 5;  // 27 bits
        const std::uint64_t low = engine_() >> 6;   // 26 bits
        return static_cast<double>((high << 26) | low) / 9007199254740992.0;
    }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    double normal(double mean = 0.0, double deviation = 1.0) {
        // Box-Muller; 1 - u keeps the logarithm finite.
        const double u = 1.0 - uniform();
        const double v = uniform();
        return mean + deviation * std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
    }
    std::uint32_t next() { return engine_(); }

private:
    std::mt19937 engine_;
};

}  // namespace orvid::docgen
