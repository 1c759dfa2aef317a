# The packages, made by CPack from the install rules:
#   cmake --build build --target package      a Linux tree: vantorel_<version>_amd64.deb
#   cmake --build build-win --target package  a MinGW-w64 tree: vantorel-<version>-win64.zip
# .ci/packages.sh builds both, checks the .deb with lintian and installs, runs and removes it.

set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantorel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "traffic report and call archive for data-network nodes")
# The programs go into the packages without their debugging symbols.
set(CPACK_STRIP_FILES ON)
# The Maintainer field of the Debian package: whoever builds the package answers for it. The
# default is the name and address Debian's own tools take, DEBFULLNAME and DEBEMAIL (DEBEMAIL
# alone may hold both, as "Name <address>"), when they are set as the tree is configured; without
# them it is the project's documentation address, which a package for others should replace:
#   cmake ... -DVANTOREL_PACKAGE_MAINTAINER="Name <address>"
if(DEFINED ENV{DEBEMAIL} AND "$ENV{DEBEMAIL}" MATCHES "<.*>")
  set(default_maintainer "$ENV{DEBEMAIL}")
elseif(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(default_maintainer "The vantorel developers <vantorel@example.org>")
endif()
set(VANTOREL_PACKAGE_MAINTAINER "${default_maintainer}" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\" (default: DEBFULLNAME and DEBEMAIL)")

if(WIN32)
  # A folder to unzip anywhere: the programs at its top, beside the README, the licence and the
  # manual pages as text files (CR LF, for any Windows editor), and the sample logs to try them
  # on.
  set(windows_texts ${CMAKE_BINARY_DIR}/windows-texts)
  set(texts ${windows_texts}/README.txt ${windows_texts}/LICENSE.txt)
  foreach(page vantor netcollect nethist)
    list(APPEND texts ${windows_texts}/${page}.txt)
  endforeach()
  find_program(GROFF_PROGRAM groff REQUIRED)
  add_custom_command(OUTPUT ${texts}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF_PROGRAM} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DOUT_DIR=${windows_texts} -P ${CMAKE_CURRENT_LIST_DIR}/windows_texts.cmake
    DEPENDS README.md LICENSE docs/vantor.1 docs/netcollect.1 docs/nethist.1
            ${CMAKE_CURRENT_LIST_DIR}/windows_texts.cmake
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    VERBATIM)
  add_custom_target(windows_texts ALL DEPENDS ${texts})
  install(TARGETS vantor netcollect nethist RUNTIME DESTINATION .)
  install(FILES ${texts} DESTINATION .)
  install(FILES examples/net.log examples/netdat2.log examples/netdat1.log examples/netdat0.log
          DESTINATION examples)
  # The daily job's batch file beside the programs, which it starts from its own folder, wherever
  # the zip file is unpacked; CR LF, as cmd reads batch files.
  set(BINDIR "%~dp0")
  configure_file(examples/nethist-daily.bat.in ${CMAKE_BINARY_DIR}/nethist-daily.bat @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/nethist-daily.bat DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vantorel-${PROJECT_VERSION}-win64)
else()
  # The README, the copyright notice and the changelog go to share/doc/vantorel/.
  install(FILES README.md docs/copyright docs/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The daily job (the systemd units and the crontab line) to share/doc/vantorel/examples/, with
  # the installed programs' path written in as the files are installed.
  install(CODE "set(VANTOREL_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
set(VANTOREL_BINARY_DIR \"${CMAKE_BINARY_DIR}\")
set(VANTOREL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(VANTOREL_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/install_examples.cmake\")")

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTOREL_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The package depends on what dpkg-shlibdeps finds the programs linked with (libc, libstdc++,
  # libgcc), at the versions this machine has.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A cross build's package is of the target's architecture, which its toolchain names (arm64,
  # armhf), and not of the building machine's. dpkg-shlibdeps knows the target's libraries there
  # only as those of the cross compiler's packages (libc6-armhf-cross): the package depends on the
  # target's own C and C++ libraries instead, at least at the versions the cross compiler has.
  if(CMAKE_CROSSCOMPILING AND VANTOREL_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VANTOREL_DEBIAN_ARCHITECTURE})
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    execute_process(COMMAND dpkg-query -W -f=\${Version} libc6-${VANTOREL_DEBIAN_ARCHITECTURE}-cross
                    OUTPUT_VARIABLE cross_libc RESULT_VARIABLE status ERROR_QUIET)
    string(REGEX MATCH "^[0-9]+\\.[0-9]+" cross_libc "${cross_libc}")
    string(REGEX MATCH "^[0-9]+" cross_gcc "${CMAKE_CXX_COMPILER_VERSION}")
    if(NOT status EQUAL 0 OR NOT cross_libc)
      message(FATAL_ERROR "the version of libc6-${VANTOREL_DEBIAN_ARCHITECTURE}-cross is not "
                          "known: the package cannot say which C library it needs")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6 (>= ${cross_libc}), libgcc-s1 (>= ${cross_gcc}), libstdc++6 (>= ${cross_gcc})")
  endif()
  # The summary above is the synopsis line; this is the extended description below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Console programs for the operator of a data-network node whose
communications software logs every call in DOS text files: vantor writes
the traffic report of the call log net.log, netcollect appends the new
calls of the daily logs to the cumulative log netlog.vtb, and nethist
selects, summarises and exports the calls of that archive.")
  # lintian reports no error and no warning on the package. With -I it adds three notes that need
  # no change: binary-has-unneeded-section (.comment, the compiler's version, which strip keeps),
  # hardening-no-bindnow (Debian's default flags link without -z now) and, for netcollect,
  # hardening-no-fortify-functions (it calls no function that fortification checks).
  # Debian keeps manual pages and the changelog compressed.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_staging.cmake)
endif()

include(CPack)
