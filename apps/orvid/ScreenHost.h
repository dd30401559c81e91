#pragma once
#include <QApplication>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "orvid/OrvIdBuilderDelegate.h"

namespace orvid::cli {

// What a command that shows a screen needs of Qt: the application (on the offscreen platform when
// there is no display), the library's main queue bound to its event loop, and a loop that runs
// until the command has its answer.
class ScreenHost {
public:
    // `verbose`: the screens' notes that are no fault (no sound output) are told on the console.
    explicit ScreenHost(bool verbose = false);
    ~ScreenHost();
    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

    // Runs the event loop until `done` gives a value (asked every 50 ms), and returns it.
    int runUntil(const std::function<std::optional<int>()>& done);

private:
    std::unique_ptr<QApplication> app_;
};

// Keeps the builder's refusal, to tell the user why no screen was handed out.
class RefusalRecorder : public OrvIdBuilderDelegate {
public:
    void didBuildWithError(const OrvIdError& error) override;
    // One line: what was refused and what the service configures instead.
    std::string describeDocument(const std::string& documentType, const std::string& language) const;
    std::string describeSelfie(const std::string& language) const;

private:
    std::optional<OrvIdError> error_;
};

}  // namespace orvid::cli
