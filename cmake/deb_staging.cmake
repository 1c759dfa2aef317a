# Run by CPack on the staged files of the Debian package before it is built: the manual pages
# and the changelog are compressed, as Debian keeps them (gzip -9n: no name or time stamp, so the
# same sources give the same package).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man1/*.1")
file(GLOB_RECURSE changelogs "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/vantorel/changelog")
foreach(file IN LISTS pages changelogs)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file}: status ${status}")
  endif()
endforeach()
