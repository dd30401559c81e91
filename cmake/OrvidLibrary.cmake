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

# orvid_add_test(NAME SOURCES... [LIBS ...] [TIMEOUT SECONDS]): a GoogleTest program registered
# with CTest; each test may take TIMEOUT seconds (600 unless given).
function(orvid_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE orvid GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ORVID_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVID_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
