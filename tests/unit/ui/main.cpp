#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/OffscreenApp.h"

// Under LeakSanitizer: fontconfig keeps a small cache for the whole process (Qt's fonts) and never
// frees it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The settings object reads the parameter store when it is first used: it gets a documents
// folder of its own, not the user's.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string documents = (std::filesystem::temp_directory_path() / "orvid-ui-view-XXXXXX").string();
    if (!mkdtemp(documents.data())) return 1;
    setenv("ORVID_DOCUMENTS_DIR", documents.c_str(), 1);
    orvid::test::offscreenApp();
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(documents, ignored);
    return result;
}
