#!/usr/bin/env bash
# The packages. The Debian package is built from a tree of its own with Debian's build flags,
# checked by lintian, installed with dpkg -i, its programs run on the sample logs, and removed
# again. The Windows zip file is made from the MinGW-w64 tree, unpacked, and its programs run
# under Wine on the same logs: netlog.vtb must equal the Linux one byte for byte, report.net the
# Linux one with CR LF line ends (the clock masked). Needs root for dpkg.
#   .ci/packages.sh [WINDOWS_BUILD_DIR]     (default build-win, configured and built already)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
deb_build=build-deb
windows_build=$source_dir/${1:-build-win}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "packages: $*" >&2
  exit 1
}
source .ci/sample-logs.sh

echo "== Debian package"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$deb_build" -DCMAKE_BUILD_TYPE=None -DVANTOREL_TESTS=OFF -DVANTOREL_WERROR=ON
cmake --build "$deb_build" --parallel
debian_package "$deb_build" amd64

echo "== Windows zip file"
rm -f "$windows_build"/vantorel-*-win64.zip
(cd "$windows_build" && cpack)
zip=$(echo "$windows_build"/vantorel-*-win64.zip)
[ -f "$zip" ] || fail "no zip file in $windows_build"
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
folder=$(echo "$work"/zip/vantorel-*-win64)
for f in vantor.exe netcollect.exe nethist.exe README.txt LICENSE.txt vantor.txt netcollect.txt nethist.txt \
         nethist-daily.bat examples/net.log examples/netdat2.log examples/netdat1.log examples/netdat0.log; do
  [ -f "$folder/$f" ] || fail "not in the zip file: $f"
done
# Each program carries its manifest, which makes it long path aware: the manifest's text stands
# in the program's resources as it was written.
for f in vantor.exe netcollect.exe nethist.exe; do
  grep -q '<ws2:longPathAware>true</ws2:longPathAware>' "$folder/$f" ||
    fail "$f has no manifest that makes it long path aware"
done
# The batch file starts the programs beside it, and has the CR LF line ends cmd reads.
grep -q '^"%~dp0netcollect.exe"'$'\r''$' "$folder/nethist-daily.bat" ||
  fail "the batch file of the zip does not start the netcollect.exe beside it, with CR LF"

echo "== the installed Debian package on the sample logs"
dpkg -i "$deb"
linux=$work/linux
sample_dir "$linux"
(cd "$linux" && /usr/bin/netcollect && /usr/bin/vantor -A >console.txt && /usr/bin/nethist >summary.txt)
check_sample "$linux" installed
grep -q '^ *Grand Totals' "$linux/summary.txt" || fail "the installed nethist printed no summary"
man -w vantor netcollect nethist >/dev/null || fail "manual pages not found"
dpkg -r vantorel
if [ -e /usr/bin/vantor ] || dpkg -s vantorel >/dev/null 2>&1; then
  fail "vantorel is still installed after dpkg -r"
fi

echo "== the programs of the zip file under Wine on the sample logs"
windows=$work/windows
sample_dir "$windows"
(cd "$windows" && "$windows_build/wine" "$folder/netcollect.exe" &&
   "$windows_build/wine" "$folder/vantor.exe" -A >console.txt &&
   "$windows_build/wine" "$folder/nethist.exe" >summary.txt)
cmp "$windows/netlog.vtb" "$linux/netlog.vtb" || fail "the Windows netlog.vtb differs"
cmp <(mask_clock "$windows/report.net") <(mask_clock "$linux/report.net" | sed 's/$/\r/') ||
  fail "the Windows report.net is not the Linux one with CR LF line ends"
cmp "$windows/summary.txt" <(sed 's/$/\r/' "$linux/summary.txt") ||
  fail "the Windows nethist summary is not the Linux one with CR LF line ends"
echo "== the daily batch file of the zip file under Wine"
daily=$work/daily
sample_dir "$daily"
wine_path() { echo "Z:$1" | tr / '\\'; }
sed -e "s|C:\\\\NODE\\\\LOGS|$(wine_path "$daily" | sed 's/\\/\\\\/g')|" \
    -e "s|C:\\\\Vantorel\\\\textfile|$(wine_path "$daily" | sed 's/\\/\\\\/g')|" \
    "$folder/nethist-daily.bat" >"$folder/daily-here.bat"
(cd "$work" && "$windows_build/wine" cmd /c "$(wine_path "$folder/daily-here.bat")") ||
  fail "the daily batch file failed"
for f in netlog.vtb nethist.prom health.html health.txt; do
  [ -s "$daily/$f" ] || fail "the daily batch file wrote no $f"
done
! grep -q $'\r' "$daily/nethist.prom" || fail "the metrics of the batch file have CR LF line ends"
sed -e "s|C:\\\\NODE\\\\LOGS|$(wine_path "$work/no-such-folder" | sed 's/\\/\\\\/g')|" \
    "$folder/nethist-daily.bat" >"$folder/daily-missing.bat"
status=0
(cd "$work" && "$windows_build/wine" cmd /c "$(wine_path "$folder/daily-missing.bat")") >/dev/null 2>&1 ||
  status=$?
[ "$status" = 2 ] || fail "the daily batch file went on without its log folder (status $status)"
echo "== packages: $deb and $zip"
