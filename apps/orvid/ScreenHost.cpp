/*
 * Sets up the Qt application for the commands that show a screen, fixing the platform and runtime
 * folder in the environment before the application is made, and binds the library's main queue to
 * it until destruction. runUntil polls a caller's check on a timer inside the event loop.
 * RefusalRecorder keeps the builder's last error and turns its code into one line naming what the
 * service configures.
 */
#include "ScreenHost.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "core/orvIdParams.h"
#include "ui/AudioSink.h"
#include "ui/QtMainQueue.h"

namespace orvid::cli {

namespace {

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    // 'none' stands in for an empty list, so the refusal lines never end in empty parentheses.
    return text.empty() ? "none" : text;
}

// The offscreen platform says on every window it shows that it cannot pass size hints on; that
// says nothing to a user of these programs. Every other message goes to Qt's own handler.
QtMessageHandler qtDefaultHandler = nullptr;

void quietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("propagateSizeHints"))) return;
    if (qtDefaultHandler) qtDefaultHandler(type, context, message);
}

}  // namespace

ScreenHost::ScreenHost(bool verbose) {
    AudioSink::setReportsMissingOutput(verbose);
    // The previous handler is kept so that quietQtMessages can pass every other message on to it.
    qtDefaultHandler = qInstallMessageHandler(quietQtMessages);
    // This is set before the QApplication is made, because Qt picks its platform then. A platform
    // the user already chose is left as it is.
    if (!hasDisplay() && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a session's runtime folder Qt makes one of its own and says so on every start.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string folder = "/tmp/runtime-" + std::to_string(getuid());
        // The result of mkdir is not checked, for instance when the folder already exists, and the
        // variable is set either way.
        mkdir(folder.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    // These are static because QApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "orvid";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    QtMainQueue::bind();
}

ScreenHost::~ScreenHost() {
    // The queue is unbound before the application goes, the reverse of the constructor's order.
    QtMainQueue::unbind();
    app_.reset();
}

int ScreenHost::runUntil(const std::function<std::optional<int>()>& done) {
    int result = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The first call comes one interval after exec starts, so even a value that is ready at
        // once is returned after about 50 ms.
        if (const auto value = done()) {
            result = *value;
            timer.stop();
            QApplication::quit();
        }
    });
    timer.start();
    QApplication::exec();
    return result;
}

void RefusalRecorder::didBuildWithError(const OrvIdError& error) { error_ = error; }

std::string RefusalRecorder::describeDocument(const std::string& documentType,
                                              const std::string& language) const {
    // With no recorded error the code reads as 0, which matches none of the cases and gives the
    // general line.
    const int code = error_ ? error_->code : 0;
    if (code == 903)
        return "'" + documentType + "' is not a document type the service configures (configured: " +
               joined(orvIdParams::shared().getActiveServices("01")) + ")";
    if (code == 402)
        return "the language '" + language + "' is not configured for documents (configured: " +
               joined(orvIdParams::shared().getActiveLamguages("01")) + ")";
    if (code == 403) return "the library is not configured";
    return "no document screen could be made";
}

std::string RefusalRecorder::describeSelfie(const std::string& language) const {
    const int code = error_ ? error_->code : 0;
    if (code == 903) return "the service configures no selfie";
    if (code == 402)
        return "the language '" + language + "' is not configured for selfies (configured: " +
               joined(orvIdParams::shared().getActiveLamguages("02")) + ")";
    if (code == 201) return "no document photo list was given";
    if (code == 403) return "the library is not configured";
    return "no selfie screen could be made";
}

}  // namespace orvid::cli
