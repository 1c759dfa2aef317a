# What the toolchains of the Linux cross builds share (cmake/aarch64-linux-gnu.cmake and the others
# set the target and include this): Debian's cross compiler of the target triplet
# (g++-<triplet>), its libraries and headers in /usr/<triplet>, and qemu-user (Debian: qemu-user)
# to run what the build and the tests execute, with the target's libraries from there.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${vantorel_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${vantorel_cross_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${vantorel_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs and the test programs run under qemu-user where it is installed, or, for a target
# whose code this machine's processor runs itself (vantorel_cross_loader), started by the
# target's dynamic loader with the target's libraries. The end-to-end suites start the programs
# through launchers that do the same (tests/CMakeLists.txt).
if(vantorel_cross_loader)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/${vantorel_cross_triplet}/lib/${vantorel_cross_loader}
      --library-path /usr/${vantorel_cross_triplet}/lib)
else()
  find_program(VANTOREL_QEMU ${vantorel_cross_qemu})
  if(VANTOREL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTOREL_QEMU} -L /usr/${vantorel_cross_triplet})
  endif()
endif()
