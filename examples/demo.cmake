# Runs the programs on the sample logs in a scratch directory and prints what they wrote:
#   cmake -DVANTOR=... -DNETCOLLECT=... -DNETHIST=... -DEXAMPLES=... -DDEMO_DIR=... -P demo.cmake
file(REMOVE_RECURSE "${DEMO_DIR}")
file(MAKE_DIRECTORY "${DEMO_DIR}")
foreach(log net.log netdat2.log netdat1.log netdat0.log)
  if(EXISTS "${EXAMPLES}/${log}")
    file(COPY "${EXAMPLES}/${log}" DESTINATION "${DEMO_DIR}")
  endif()
endforeach()

message("== netcollect in ${DEMO_DIR}")
execute_process(COMMAND "${NETCOLLECT}" WORKING_DIRECTORY "${DEMO_DIR}" RESULT_VARIABLE status)
message("== netcollect exit status ${status}; netlog.vtb, one 60-byte record a line:")
if(EXISTS "${DEMO_DIR}/netlog.vtb")
  file(READ "${DEMO_DIR}/netlog.vtb" records)
  string(LENGTH "${records}" size)
  set(at 0)
  while(at LESS size)
    string(SUBSTRING "${records}" ${at} 60 record)
    message("${record}")
    math(EXPR at "${at} + 60")
  endwhile()
endif()

message("\n== vantor -A in ${DEMO_DIR}")
execute_process(COMMAND "${VANTOR}" -A WORKING_DIRECTORY "${DEMO_DIR}" RESULT_VARIABLE status)
message("== vantor exit status ${status}; report.net:")
file(READ "${DEMO_DIR}/report.net" report)
message("${report}")

# nethist on the archive netcollect has just collected.
foreach(args "--by;month" "--by;network" "--list;--network;corv")
  string(REPLACE ";" " " shown "${args}")
  message("== nethist ${shown} in ${DEMO_DIR}")
  execute_process(COMMAND "${NETHIST}" ${args} WORKING_DIRECTORY "${DEMO_DIR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}== nethist exit status ${status}\n")
endforeach()

# nethist's pictures of the same archive: the table with bars, and the HTML page.
message("== nethist --by network --bars in ${DEMO_DIR}")
execute_process(COMMAND "${NETHIST}" --by network --bars WORKING_DIRECTORY "${DEMO_DIR}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}== nethist exit status ${status}\n")
execute_process(COMMAND "${NETHIST}" --by node --html nethist.html WORKING_DIRECTORY "${DEMO_DIR}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("== nethist --by node --html nethist.html in ${DEMO_DIR}\n${out}${err}"
        "== nethist exit status ${status}; the page, to open in any browser:\n"
        "   ${DEMO_DIR}/nethist.html")
