# `cmake --install`: the programs, the public headers, the static libraries and the data the
# library reads at run time (recognizer configuration, zone model, the sandbox's answers).
foreach(program orvid_cli orvid_sandbox)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

foreach(lib orvid_platform orvid_face orvid_core orvid_recognition orvid_mrz orvid_readers orvid_ui orvid_docscreen orvid_selfie)
  if(TARGET ${lib})
    get_target_property(kind ${lib} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      install(TARGETS ${lib} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    endif()
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/orvid DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The few internal headers the public ones use, at the same relative paths.
install(FILES ${PROJECT_SOURCE_DIR}/src/platform/Image.h ${PROJECT_SOURCE_DIR}/src/platform/Rect.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform)
install(FILES ${PROJECT_SOURCE_DIR}/src/recognition/FieldsInformation.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/recognition)
install(FILES ${ORVID_SOURCE_DATA_DIR}/orvid-recognizer.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/orvid)
install(DIRECTORY ${ORVID_SOURCE_DATA_DIR}/tessdata ${ORVID_SOURCE_DATA_DIR}/sandbox DESTINATION ${CMAKE_INSTALL_DATADIR}/orvid)
install(DIRECTORY ${ORVID_SOURCE_DATA_DIR}/pictures DESTINATION ${CMAKE_INSTALL_DATADIR}/orvid PATTERN README.md EXCLUDE)
