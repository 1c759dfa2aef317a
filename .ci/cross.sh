#!/usr/bin/env bash
# The builds for other architectures. For each (arm64 and armhf by default, or i386), a tree built
# with Debian's cross compiler and Debian's build flags for that architecture, whose unit tests
# and end-to-end suites run under qemu-user (i386: started by its own dynamic loader, as a 64-bit
# PC runs its code itself); then the Debian package of that tree, checked by lintian, unpacked,
# and its programs run the same way on the sample logs, where they must leave the files that the
# programs of the PC's tree leave. Prints the time of each step.
#   .ci/cross.sh [HOST_BUILD_DIR [ARCHITECTURE...]]   (default build, arm64 armhf; i386 too
#                                                      when named; the host tree configured
#                                                      and built already)
set -euo pipefail
cd "$(dirname "$0")/.."
host_build=$PWD/${1:-build}
shift || true
architectures=("$@")
[ ${#architectures[@]} -gt 0 ] || architectures=(arm64 armhf)
jobs=$(nproc)
# The long cases that test nothing of the processor or the word size (a collector killed at many
# points, two analyses at once, a reader during replacements) run on x86-64 only, to keep CI
# within its hour on two cores (.ci/stage-times.md).
x86_64_only='^(NetcollectKilled\.LeavesAPrefixThatARerunCompletes|'
x86_64_only+='VantorOverlap\.TwoAnalysesAtOnceEachGiveWhatOneRunGives|'
x86_64_only+='NethistMetrics\.AReaderSeesTheOldFileOrTheNewNeverAPart)$'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "cross: $*" >&2
  exit 1
}
source .ci/sample-logs.sh

# The sample logs through netcollect, vantor and nethist (each started as LAUNCH PROGRAM), in DIR.
#   run_sample DIR LAUNCH NETCOLLECT VANTOR NETHIST
run_sample() {
  local dir=$1 launch=$2 netcollect=$3 vantor=$4 nethist=$5
  sample_dir "$dir"
  (cd "$dir" && $launch "$netcollect" && $launch "$vantor" -A >console.txt &&
     $launch "$nethist" >summary.txt && $launch "$nethist" --csv >calls.csv)
}

echo "== the PC's programs on the sample logs"
pc=$work/pc
run_sample "$pc" "" "$host_build/collector/netcollect" "$host_build/analyser/vantor" \
  "$host_build/history/nethist"

for arch in "${architectures[@]}"; do
  # The toolchain file of each says how its programs run here (qemu-user, or the target's own
  # dynamic loader); the tree's launcher emulated/run starts a program that way.
  case $arch in
    arm64) triplet=aarch64-linux-gnu ;;
    armhf) triplet=arm-linux-gnueabihf ;;
    i386) triplet=i686-linux-gnu ;;
    *) fail "no toolchain for $arch" ;;
  esac
  tree=build-$arch
  launch=$PWD/$tree/emulated/run
  flags() { dpkg-architecture -a "$arch" -c dpkg-buildflags --get "$1" 2>/dev/null; }

  echo "== $arch: build with Debian's build flags for $arch"
  start=$SECONDS
  CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" LDFLAGS="$(flags LDFLAGS)" \
    cmake -S . -B "$tree" --toolchain "cmake/$triplet.cmake" -DCMAKE_BUILD_TYPE=None \
      -DVANTOREL_WERROR=ON
  cmake --build "$tree" --parallel "$jobs"
  built=$((SECONDS - start))

  [ -x "$launch" ] || fail "no launcher $launch: is the emulator of $arch installed?"
  echo "== $arch: unit tests and end-to-end suites, run through $launch"
  start=$SECONDS
  ctest --test-dir "$tree" --output-on-failure --parallel "$jobs" -E "$x86_64_only"
  tested=$((SECONDS - start))

  echo "== $arch: Debian package"
  start=$SECONDS
  debian_package "$tree" "$arch"
  root=$work/$arch/root
  mkdir -p "$root"
  dpkg-deb -x "$deb" "$root"
  for page in vantor netcollect nethist; do
    [ -f "$root/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page.1.gz in $deb"
  done

  echo "== $arch: the packaged programs on the sample logs, through $launch"
  ran=$work/$arch/run
  bin=$root/usr/bin
  run_sample "$ran" "$launch" "$bin/netcollect" "$bin/vantor" "$bin/nethist"
  check_sample "$ran" "$arch"
  for f in netlog.vtb summary.txt calls.csv; do
    cmp "$ran/$f" "$pc/$f" || fail "the $arch programs left another $f than the PC's"
  done
  packaged=$((SECONDS - start))
  echo "== $arch: built in $built s, tests $tested s, package $packaged s"
done
