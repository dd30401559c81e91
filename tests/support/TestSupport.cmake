# The helpers test programs share, one library built once whichever test folders are built: a
# folder whose tests need it includes this file and links orvid_test_support.
include_guard(GLOBAL)
add_library(orvid_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/ChildProcess.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/FileBytes.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/ParallelTasks.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/TemporaryFolder.cpp)
target_include_directories(orvid_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_compile_features(orvid_test_support PUBLIC cxx_std_20)
target_link_libraries(orvid_test_support PUBLIC Threads::Threads)
