# Cross-builds for 32-bit ARM Linux with hardware floating point (armhf) with Debian's
# g++-arm-linux-gnueabihf; the tests run under qemu-arm (Debian: qemu-user). A 32-bit system:
# the build asks the C library for 64-bit time_t and off_t.
#   cmake -S . -B build-armhf --toolchain cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(vantorel_cross_triplet arm-linux-gnueabihf)
set(vantorel_cross_qemu qemu-arm)
# The compiler's note that GCC 7.1 changed how some arguments are passed, for every use of a
# vector's iterator: nothing here is linked with code of such an old compiler.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
# The architecture of its Debian package.
set(VANTOREL_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
