# Cross-builds for 64-bit ARM Linux (arm64) with Debian's g++-aarch64-linux-gnu; the tests run
# under qemu-aarch64 (Debian: qemu-user).
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(vantorel_cross_triplet aarch64-linux-gnu)
set(vantorel_cross_qemu qemu-aarch64)
# The architecture of its Debian package.
set(VANTOREL_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
