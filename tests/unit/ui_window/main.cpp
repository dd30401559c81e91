#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "WindowTestSupport.h"
#include "support/OffscreenApp.h"
#include "support/TemporaryFolder.h"

// The screens shown in real X windows: a virtual display of the program's own, the xcb platform,
// and the pixels read back from the X server. Without Xvfb every test is skipped.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const orvid::testing::TemporaryFolder documents("orvid-ui-window");
    if (documents.path().empty()) return 1;
    setenv("ORVID_DOCUMENTS_DIR", documents.string().c_str(), 1);
    orvid::test::XvfbDisplay display(1600, 1200);
    orvid::windowtest::setDisplay(&display);
    if (display.running()) {
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        orvid::test::offscreenApp();
    }
    const int result = RUN_ALL_TESTS();
    display.stop();
    // As in the other screen programs: the Qt application is never destroyed.
    std::fflush(nullptr);
    std::_Exit(result);
}
