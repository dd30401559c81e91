#include <gtest/gtest.h>

#include <cstdlib>

#include "support/OffscreenApp.h"
#include "support/TemporaryFolder.h"

// Under LeakSanitizer: fontconfig keeps a small cache for the whole process (Qt's fonts) and never
// frees it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The settings object reads the parameter store when it is first used: it gets a documents
// folder of its own, not the user's.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const orvid::testing::TemporaryFolder documents("orvid-ui-view");
    if (documents.path().empty()) return 1;
    setenv("ORVID_DOCUMENTS_DIR", documents.string().c_str(), 1);
    orvid::test::offscreenApp();
    return RUN_ALL_TESTS();
}
