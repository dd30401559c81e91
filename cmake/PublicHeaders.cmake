# The installed headers, staged in the build tree: include/orvid as it is, the internal headers
# the public ones use under orvid/platform, and the screens' entry points
# under orvid/, each with its includes pointed at the installed places. A host's include path then
# holds nothing but orvid/.

# Pairs of "header under src/ or include/" and "its installed name under include/".
set(orvid_internal_public_headers
  platform/image/Image.h orvid/platform/Image.h
  platform/image/Rect.h orvid/platform/Rect.h)
# In the source tree include/orvid/ forwards to these; installed, each takes the forwarder's place.
set(orvid_screens_public_headers
  selfie/OrvIdScreens.h orvid/OrvIdScreens.h
  ui/QtMainQueue.h orvid/QtMainQueue.h
  platform/queue/MainQueue.h orvid/platform/MainQueue.h)

function(orvid_source_of_header name out)
  if(EXISTS ${PROJECT_SOURCE_DIR}/include/${name})
    set(${out} ${PROJECT_SOURCE_DIR}/include/${name} PARENT_SCOPE)
  else()
    set(${out} ${PROJECT_SOURCE_DIR}/src/${name} PARENT_SCOPE)
  endif()
endfunction()

# orvid_stage_headers(OUTPUT_DIR PAIRS...): writes each pair's header to OUTPUT_DIR under its
# installed name, with every include of a staged header renamed; files are rewritten only when
# their text changes, and CMake runs again when a source header does.
function(orvid_stage_headers output_dir)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET pairs ${index} name)
    list(GET pairs ${next} installed)
    orvid_source_of_header(${name} source)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    foreach(rename RANGE 0 ${last} 2)
      math(EXPR rename_next "${rename} + 1")
      list(GET pairs ${rename} from)
      list(GET pairs ${rename_next} to)
      string(REPLACE "#include \"${from}\"" "#include \"${to}\"" text "${text}")
    endforeach()
    set(target_file ${output_dir}/${installed})
    set(old_text "")
    if(EXISTS ${target_file})
      file(READ ${target_file} old_text)
    endif()
    if(NOT old_text STREQUAL text)
      file(WRITE ${target_file} "${text}")
    endif()
  endforeach()
endfunction()

# The pairs of the headless library: every header of include/orvid but the screens' forwarders.
function(orvid_headless_header_pairs out)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/include/orvid/*.h)
  set(screens_names ${orvid_screens_public_headers})
  set(pairs "")
  foreach(header ${headers})
    if(NOT header IN_LIST screens_names)
      list(APPEND pairs ${header} ${header})
    endif()
  endforeach()
  set(${out} ${pairs} ${orvid_internal_public_headers} PARENT_SCOPE)
endfunction()
