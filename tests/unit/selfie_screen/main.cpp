#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/OffscreenApp.h"

// The Qt application is a function-local static whose destructor touches statics Qt made lazily
// while windows were shown: the program ends without running static destructors.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    orvid::test::offscreenApp();
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
