# Installs the build into a fresh prefix and runs the installed programs on the sample logs.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P install_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/vantor bin/netcollect bin/nethist share/man/man1/vantor.1 share/man/man1/netcollect.1
             share/man/man1/nethist.1 share/doc/vantorel/README.md share/doc/vantorel/copyright
             share/doc/vantorel/changelog share/doc/vantorel/examples/nethist-daily.service
             share/doc/vantorel/examples/nethist-daily.timer
             share/doc/vantorel/examples/nethist-daily.crontab)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

set(run "${WORK_DIR}/run")
file(MAKE_DIRECTORY "${run}")
file(GLOB logs "${SOURCE_DIR}/examples/netdat*.log")
file(COPY ${logs} DESTINATION "${run}")
# The analyser's golden report belongs to the test log of the analyser's tests.
configure_file("${SOURCE_DIR}/tests/analyser/golden/sample.log" "${run}/net.log" COPYONLY)

execute_process(COMMAND "${prefix}/bin/netcollect" WORKING_DIRECTORY "${run}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "installed netcollect: status ${status}, stdout '${out}', stderr '${err}'")
endif()
file(SIZE "${run}/netlog.vtb" size)
math(EXPR rest "${size} % 60")
if(size EQUAL 0 OR NOT rest EQUAL 0)
  message(FATAL_ERROR "netlog.vtb holds ${size} bytes, not whole records")
endif()

execute_process(COMMAND "${prefix}/bin/vantor" -A WORKING_DIRECTORY "${run}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "installed vantor: status ${status}, stderr '${err}'")
endif()
file(READ "${run}/report.net" report)
file(READ "${SOURCE_DIR}/tests/analyser/golden/sample-A.report" expected)
string(REGEX REPLACE "\\*\\* [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9][0-9] [0-9:]+ [0-9]+\n" "** <date>\n"
       report "${report}")
if(NOT report STREQUAL expected)
  message(FATAL_ERROR "installed vantor wrote another report:\n${report}")
endif()
if(EXISTS "${run}/sortnet.log")
  message(FATAL_ERROR "sortnet.log was left behind")
endif()

execute_process(COMMAND "${prefix}/bin/nethist" --by network WORKING_DIRECTORY "${run}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "\nGrand Totals      14170    10014 ")
  message(FATAL_ERROR "installed nethist: status ${status}, stdout '${out}', stderr '${err}'")
endif()
