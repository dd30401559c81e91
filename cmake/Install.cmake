# `cmake --install [--prefix PREFIX]`: the programs, the library's archives with their CMake
# package and pkg-config files, the public headers and the data the library reads at run time
# (recognizer configuration, zone model, pictures, the sandbox's answers). Every destination is
# relative, so the prefix given at install time holds all of it.
include(CMakePackageConfigHelpers)
include(${PROJECT_SOURCE_DIR}/cmake/PublicHeaders.cmake)
set(orvid_package_dir ${PROJECT_BINARY_DIR}/package)
set(orvid_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/orvid)
set(orvid_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# `orvid_installed` builds what the install copies and nothing else.
add_custom_target(orvid_installed)
foreach(program orvid_cli orvid_commands orvid_ocr orvid_sandbox)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    add_dependencies(orvid_installed ${program})
  endif()
endforeach()

# The archives and their CMake package.
install(TARGETS orvid_package EXPORT orvidTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT orvidTargets NAMESPACE orvid:: DESTINATION ${orvid_cmake_dir})
add_dependencies(orvid_installed orvid_package)
if(ORVID_BUILD_SCREENS)
  install(TARGETS orvid_screens_package EXPORT orvidScreensTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT orvidScreensTargets NAMESPACE orvid:: DESTINATION ${orvid_cmake_dir})
  add_dependencies(orvid_installed orvid_screens_package)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/orvidConfig.cmake.in
  ${orvid_package_dir}/orvidConfig.cmake INSTALL_DESTINATION ${orvid_cmake_dir})
write_basic_package_version_file(${orvid_package_dir}/orvidConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${orvid_package_dir}/orvidConfig.cmake ${orvid_package_dir}/orvidConfigVersion.cmake
  DESTINATION ${orvid_cmake_dir})

# pkg-config: the prefix is found from the .pc file's own place, so it follows the install prefix.
file(RELATIVE_PATH ORVID_PC_PREFIX "/prefix/${orvid_pkgconfig_dir}" "/prefix")
string(REGEX REPLACE "/$" "" ORVID_PC_PREFIX "${ORVID_PC_PREFIX}")
# OpenCV's modules, each before the ones it uses.
set(ORVID_PC_OPENCV_LIBS "")
foreach(link ${OpenCV_LIBS})
  if(link MATCHES "^opencv_")
    string(PREPEND ORVID_PC_OPENCV_LIBS " -l${link}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/orvid.pc.in ${orvid_package_dir}/orvid.pc @ONLY)
install(FILES ${orvid_package_dir}/orvid.pc DESTINATION ${orvid_pkgconfig_dir})
if(ORVID_BUILD_SCREENS)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/orvid-screens.pc.in ${orvid_package_dir}/orvid-screens.pc @ONLY)
  install(FILES ${orvid_package_dir}/orvid-screens.pc DESTINATION ${orvid_pkgconfig_dir})
endif()

# Headers: only orvid/ (cmake/PublicHeaders.cmake).
orvid_headless_header_pairs(orvid_header_pairs)
if(ORVID_BUILD_SCREENS)
  list(APPEND orvid_header_pairs ${orvid_screens_public_headers})
endif()
orvid_stage_headers(${orvid_package_dir}/include ${orvid_header_pairs})
install(DIRECTORY ${orvid_package_dir}/include/orvid DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(FILES ${ORVID_SOURCE_DATA_DIR}/orvid-recognizer.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/orvid)
install(DIRECTORY ${ORVID_SOURCE_DATA_DIR}/tessdata ${ORVID_SOURCE_DATA_DIR}/sandbox DESTINATION ${CMAKE_INSTALL_DATADIR}/orvid)
install(DIRECTORY ${ORVID_SOURCE_DATA_DIR}/pictures DESTINATION ${CMAKE_INSTALL_DATADIR}/orvid PATTERN README.md EXCLUDE)
