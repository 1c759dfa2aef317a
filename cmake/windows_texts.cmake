# The README, the licence and the manual pages as plain text files with CR LF line ends, for the Windows zip.
#   cmake -DGROFF=... -DSOURCE_DIR=... -DOUT_DIR=... -P windows_texts.cmake
file(MAKE_DIRECTORY "${OUT_DIR}")

function(write_dos_text name text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUT_DIR}/${name}" "${text}")
endfunction()

file(READ "${SOURCE_DIR}/README.md" readme)
write_dos_text(README.txt "${readme}")
file(READ "${SOURCE_DIR}/LICENSE" licence)
write_dos_text(LICENSE.txt "${licence}")

foreach(page vantor netcollect nethist)
  # Plain ASCII at 80 columns: no overstrikes, underlines or escape sequences.
  execute_process(COMMAND "${GROFF}" -t -man -Tascii -P-cbou -rLL=78n "${SOURCE_DIR}/docs/${page}.1"
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "groff on docs/${page}.1: status ${status}\n${err}")
  endif()
  write_dos_text(${page}.txt "${text}")
endforeach()
