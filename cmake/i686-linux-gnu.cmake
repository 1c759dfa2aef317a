# Cross-builds for 32-bit PC Linux (i386) with Debian's g++-i686-linux-gnu. A 64-bit PC runs
# its programs itself: the tests start them with the target's dynamic loader and libraries from
# /usr/i686-linux-gnu (under qemu-i386 the tests of the file locks hang). A 32-bit system: the
# build asks the C library for 64-bit time_t and off_t; its floating point is the x87's.
#   cmake -S . -B build-i386 --toolchain cmake/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(vantorel_cross_triplet i686-linux-gnu)
set(vantorel_cross_loader ld-linux.so.2)
# The architecture of its Debian package.
set(VANTOREL_DEBIAN_ARCHITECTURE i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
