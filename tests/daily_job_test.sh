#!/bin/sh
# The daily job of examples/ as an operator installs it:
#   - the systemd units pass systemd-analyze verify (the programs they start taken from this
#     build, as the units name the installed ones);
#   - the crontab line, run in a node's directory of sample logs, appends the calls to netlog.vtb
#     and writes nethist.prom into the textfile directory, and nothing else there, and the page
#     health.html beside netlog.vtb.
# Exits 77 (skipped) for the units where systemd-analyze is missing, after the crontab line.
#   daily_job_test.sh EXAMPLES_DIR NETHIST NETCOLLECT WORK_DIR
set -eu
examples=$1 nethist=$2 netcollect=$3 work=$4
rm -rf "$work"
mkdir -p "$work/logs" "$work/textfile" "$work/units"
fail() {
  echo "daily job: $*" >&2
  exit 1
}
# The installed paths of the examples replaced by those of this build and of the work directory.
localise() {
  sed -e "s|/usr/bin/netcollect|$netcollect|g" -e "s|/usr/bin/nethist|$nethist|g" \
      -e "s|/srv/node/logs|$work/logs|g" \
      -e "s|/var/lib/prometheus/node-exporter|$work/textfile|g" "$1"
}

cp "$examples/netdat2.log" "$examples/netdat1.log" "$examples/netdat0.log" "$work/logs"
line=$(localise "$examples/nethist-daily.crontab" | grep -v '^#')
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
# The manual pages the units name, found where this tree has them.
mkdir -p "$work/man/man1"
cp "$examples/../docs/netcollect.1" "$examples/../docs/nethist.1" "$work/man/man1"
for unit in nethist-daily.service nethist-daily.timer; do
  localise "$examples/$unit" >"$work/units/$unit"
done
out=$(cd "$work/units" && MANPATH="$work/man" "$analyze" verify ./nethist-daily.service ./nethist-daily.timer 2>&1) ||
  fail "systemd-analyze verify failed: $out"
[ -z "$out" ] || fail "systemd-analyze verify complains: $out"
echo "the crontab line ran and the units passed systemd-analyze verify"
