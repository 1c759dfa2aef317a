# Renders a manual page and fails on any warning.
#   cmake -DMAN=... -DPAGE=... -P manpage_test.cmake
execute_process(COMMAND "${MAN}" --warnings -l "${PAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR out STREQUAL "")
  message(FATAL_ERROR "${PAGE}: status ${status}\n${err}")
endif()
