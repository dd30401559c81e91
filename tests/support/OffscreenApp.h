#pragma once
#include <QApplication>
#include <QtGlobal>

namespace orvid::test {

// The one Qt application of a test program, on the offscreen platform unless the environment
// names another. Call it before making any widget. It is never destroyed: destroyed at exit, after
// Qt's own input-device list, it would crash any program that showed a widget.
inline QApplication& offscreenApp() {
    static int argc = 1;
    static char name[] = "orvid-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace orvid::test
