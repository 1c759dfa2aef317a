# Run by cmake --install (and by CPack): the daily job of examples/ configured with the path of
# the installed programs and installed beside the documentation, ready to copy. Set by the
# install rule: VANTOREL_SOURCE_DIR, VANTOREL_BINARY_DIR, VANTOREL_BINDIR and VANTOREL_DOCDIR
# (relative to the prefix, as GNUInstallDirs gives them).
#
# The programs' directory is that of the prefix the files are installed for: the --prefix of
# cmake --install, or the package's /usr when CPack stages the files in a directory of its own
# (the prefix it installs into then ends in CPACK_PACKAGING_INSTALL_PREFIX below that directory).
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(CPACK_TEMPORARY_INSTALL_DIRECTORY AND prefix MATCHES "^${CPACK_TEMPORARY_INSTALL_DIRECTORY}(/.*)$")
  set(prefix "${CMAKE_MATCH_1}")
endif()
set(BINDIR "${prefix}/${VANTOREL_BINDIR}")
# Configured in a directory of this install's own, as installs into two prefixes may run at once.
string(MD5 install_tag "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(configured "${VANTOREL_BINARY_DIR}/installed-examples/${install_tag}")
file(REMOVE_RECURSE "${configured}")
foreach(name nethist-daily.service nethist-daily.crontab)
  configure_file("${VANTOREL_SOURCE_DIR}/examples/${name}.in" "${configured}/${name}" @ONLY)
endforeach()
configure_file("${VANTOREL_SOURCE_DIR}/examples/nethist-daily.timer" "${configured}/nethist-daily.timer"
               COPYONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VANTOREL_DOCDIR}/examples" TYPE FILE
     FILES "${configured}/nethist-daily.service" "${configured}/nethist-daily.timer"
           "${configured}/nethist-daily.crontab")
