#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/OffscreenApp.h"

// The settings object reads the parameter store when it is first used: it gets a documents
// folder of its own, not the user's.
//
// The application is a function-local static, destroyed at exit after statics Qt made lazily
// while windows were shown (the input devices), which its destructor still touches. The program
// therefore ends without running static destructors once the tests are done.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string documents = (std::filesystem::temp_directory_path() / "orvid-ui-view-XXXXXX").string();
    if (!mkdtemp(documents.data())) return 1;
    setenv("ORVID_DOCUMENTS_DIR", documents.c_str(), 1);
    orvid::test::offscreenApp();
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(documents, ignored);
    std::fflush(nullptr);
    std::_Exit(result);
}
