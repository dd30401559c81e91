# The installed package. Each headless subsystem's objects go into one archive, liborvid.a, and
# the screens' into liborvid_screens.a, so a host links one library whatever the subsystems' order,
# in CMake or by hand with pkg-config.
#   find_package(orvid) gives orvid::orvid and, when the screens were built, orvid::screens.
#   pkg-config orvid (and orvid-screens) gives the same.
# In the build tree (add_subdirectory) the same names are aliases of the subsystems' libraries.

# The third-party libraries a subsystem links, without the project's own.
function(orvid_external_links out)
  set(links "")
  foreach(lib ${ARGN})
    get_target_property(lib_links ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(link ${lib_links})
      # The JSON library is header-only and no installed header uses it.
      if(NOT link MATCHES "^orvid_" AND NOT link STREQUAL "nlohmann_json::nlohmann_json"
         AND NOT link IN_LIST links)
        list(APPEND links ${link})
      endif()
    endforeach()
  endforeach()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# orvid_add_archive(TARGET OUTPUT_NAME EXPORT_NAME SUBSYSTEMS...): one static library of the
# subsystems' objects, for installing.
function(orvid_add_archive target output_name export_name)
  set(objects "")
  foreach(lib ${ARGN})
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_library(${target} STATIC ${objects})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name} EXPORT_NAME ${export_name}
    LINKER_LANGUAGE CXX ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/package)
  orvid_external_links(links ${ARGN})
  target_link_libraries(${target} INTERFACE ${links})
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} INTERFACE cxx_std_20)
endfunction()

set(orvid_headless_libs orvid_platform orvid_core orvid_recognition orvid_mrz orvid_readers orvid_catalog)
set(orvid_screens_libs orvid_face orvid_ui orvid_docscreen orvid_selfie)

orvid_add_archive(orvid_package orvid orvid ${orvid_headless_libs})
add_library(orvid::orvid ALIAS orvid)
if(ORVID_BUILD_SCREENS)
  orvid_add_archive(orvid_screens_package orvid_screens screens ${orvid_screens_libs})
  target_link_libraries(orvid_screens_package INTERFACE orvid_package)
  add_library(orvid::screens ALIAS orvid_screens)
endif()
