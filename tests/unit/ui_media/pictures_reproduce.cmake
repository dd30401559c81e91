# Runs orvid-pictures into a fresh folder and checks that it gives data/pictures byte for byte:
# the committed pictures are what the drawing code draws.
file(REMOVE_RECURSE ${OUTPUT})
execute_process(COMMAND ${TOOL} ${OUTPUT} RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvid-pictures failed: ${status}")
endif()
file(GLOB drawn RELATIVE ${OUTPUT} ${OUTPUT}/*)
file(GLOB committed RELATIVE ${REFERENCE} ${REFERENCE}/*.gif ${REFERENCE}/*.png)
if(NOT drawn STREQUAL committed)
  message(FATAL_ERROR "the tool draws [${drawn}] but data/pictures holds [${committed}]")
endif()
foreach(name ${drawn})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${name} ${REFERENCE}/${name}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${name} differs from data/pictures/${name}: run orvid-pictures data/pictures")
  endif()
endforeach()
