#pragma once
#include <mutex>
#include <utility>

namespace orvid {

// A value shared between threads, always read and written whole under its own lock.
template <class T>
class GuardedValue {
public:
    GuardedValue() = default;
    explicit GuardedValue(T initial) : value_(std::move(initial)) {}
    GuardedValue(const GuardedValue&) = delete;
    GuardedValue& operator=(const GuardedValue&) = delete;

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace orvid
