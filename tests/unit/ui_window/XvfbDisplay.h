#pragma once
#include <string>
#include <sys/types.h>

namespace orvid::test {

// A virtual X display of the test's own: Xvfb started on a display number it picks itself among
// the free ones, and stopped with the object (or with the test program, should that die first).
class XvfbDisplay {
public:
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool running() const { return pid_ > 0; }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }
    // Why there is no display (Xvfb missing or failing to start).
    const std::string& problem() const { return problem_; }
    void stop();

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string problem_;
};

}  // namespace orvid::test
