# orvid_locate_data(TARGET): what platform/DataDirectories.h needs to find the data at run time,
# beside the installed program (bin/../share/orvid) or, for programs of the build tree, in the
# source tree.
function(orvid_locate_data target)
  file(RELATIVE_PATH from_bindir "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_DATADIR}/orvid")
  file(RELATIVE_PATH from_libdir "/prefix/${CMAKE_INSTALL_LIBDIR}" "/prefix/${CMAKE_INSTALL_DATADIR}/orvid")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE
    ORVID_DATA_DIR="${ORVID_DATA_DIR}" ORVID_SOURCE_DATA_DIR="${ORVID_SOURCE_DATA_DIR}"
    ORVID_BUILD_TREE="${CMAKE_BINARY_DIR}"
    ORVID_DATA_DIR_FROM_BINDIR="${from_bindir}" ORVID_DATA_DIR_FROM_LIBDIR="${from_libdir}")
endfunction()

# orvid_add_subsystem(NAME [FLAT] [DEPS ...]): a static library of every .cpp in the calling folder
# and its subfolders; FLAT leaves the subfolders out (they are libraries of their own).
function(orvid_add_subsystem name)
  cmake_parse_arguments(ARG "FLAT" "" "DEPS" ${ARGN})
  if(ARG_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  orvid_locate_data(${name})
endfunction()

# What every test program's own files are compiled with. A test's code is mostly GoogleTest's
# macros, run once: the optimiser spent more time on it than the tests take, so it is compiled
# unoptimised; the libraries it tests keep their build's optimisation. (Precompiling the outside
# headers was tried: loading the 170 MB header cost as much system time as the parsing it saved.)
function(orvid_test_compile_settings target)
  target_compile_options(${target} PRIVATE -O0)
  target_compile_definitions(${target} PRIVATE
    ORVID_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVID_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# orvid_add_test(NAME SOURCES... [EACH] [LIBS ...] [TIMEOUT SECONDS]): a GoogleTest program
# registered with CTest as one test, or with EACH every test of it on its own (for programs of a
# few long tests, which then run side by side). One process for the whole program loads the shared
# libraries and models once, where a process per test spent more time starting than testing.
# TIMEOUT is each CTest test's limit in seconds (600 for a test of its own, 1800 for a program).
function(orvid_add_test name)
  cmake_parse_arguments(ARG "EACH" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    if(ARG_EACH)
      set(ARG_TIMEOUT 600)
    else()
      set(ARG_TIMEOUT 1800)
    endif()
  endif()
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  # A test program's files share the heavy headers (GoogleTest, JSON, HTTP): compiled as one unit
  # they are parsed once.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ORVID_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 0)
  target_link_libraries(${name} PRIVATE orvid GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  orvid_test_compile_settings(${name})
  if(ARG_EACH)
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
