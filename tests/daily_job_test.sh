#!/bin/sh
# The daily job as cmake --install puts it under share/doc/vantorel/examples, in a fresh prefix:
#   - the installed crontab line and units name the installed programs;
#   - the crontab line, run in a node's directory of sample logs, appends the calls to netlog.vtb
#     and writes nethist.prom into the textfile directory, and nothing else there, and the page
#     health.html beside netlog.vtb;
#   - the installed units pass systemd-analyze verify (which finds whether the programs they
#     start are there and executable).
# Exits 77 (skipped) for the units where systemd-analyze is missing, after the crontab line.
#   daily_job_test.sh CMAKE BUILD_DIR EXAMPLES_DIR WORK_DIR
set -eu
cmake=$1 build=$2 examples=$3 work=$4
rm -rf "$work"
mkdir -p "$work/logs" "$work/textfile" "$work/units"
fail() {
  echo "daily job: $*" >&2
  exit 1
}
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
installed=$prefix/share/doc/vantorel/examples
for file in nethist-daily.service nethist-daily.timer nethist-daily.crontab; do
  [ -f "$installed/$file" ] || fail "not installed: share/doc/vantorel/examples/$file"
done
grep -q "@BINDIR@" "$installed/nethist-daily.service" "$installed/nethist-daily.crontab" &&
  fail "a placeholder is left in the installed examples"
grep -q "^ExecStart=$prefix/bin/netcollect\$" "$installed/nethist-daily.service" ||
  fail "the installed service does not start the installed netcollect"
grep -q "&& $prefix/bin/nethist --prometheus" "$installed/nethist-daily.crontab" ||
  fail "the installed crontab line does not run the installed nethist"

# The node's directories of the examples replaced by those of the work directory.
localise() {
  sed -e "s|/srv/node/logs|$work/logs|g" \
      -e "s|/var/lib/prometheus/node-exporter|$work/textfile|g" "$1"
}

cp "$examples/netdat2.log" "$examples/netdat1.log" "$examples/netdat0.log" "$work/logs"
line=$(localise "$installed/nethist-daily.crontab" | grep -v '^#')
command=${line#30 6 \* \* \* }
[ "$command" != "$line" ] || fail "the crontab line does not run at 06:30 every day: $line"
sh -c "$command" || fail "the crontab line failed: $command"
[ "$(wc -c <"$work/logs/netlog.vtb")" -eq 1980 ] || fail "netlog.vtb does not hold the 33 calls"
[ "$(ls "$work/textfile")" = nethist.prom ] || fail "the textfile directory holds: $(ls "$work/textfile")"
grep -qx 'nethist_archive_records 33' "$work/textfile/nethist.prom" ||
  fail "nethist.prom does not count the 33 records"
grep -q '<h1>Link health of netlog.vtb</h1>' "$work/logs/health.html" ||
  fail "the crontab line did not write the page of link health"

analyze=$(command -v systemd-analyze || true)
if [ -z "$analyze" ]; then
  echo "systemd-analyze is not installed (Debian: apt-get install systemd): the units are not verified"
  exit 77
fi
for unit in nethist-daily.service nethist-daily.timer; do
  localise "$installed/$unit" >"$work/units/$unit"
done
# The manual pages the units name, found where the prefix has them.
out=$(cd "$work/units" && MANPATH="$prefix/share/man" "$analyze" verify ./nethist-daily.service ./nethist-daily.timer 2>&1) ||
  fail "systemd-analyze verify failed: $out"
[ -z "$out" ] || fail "systemd-analyze verify complains: $out"
echo "the installed crontab line ran and the installed units passed systemd-analyze verify"
