# Shared by the package checks (sourced, after a fail function of their own): the Debian package
# made and checked, the sample logs to run the packaged programs on, the clock masked in what they
# write, and what they must leave.

# The report title's date text.
mask_clock() {
  sed -E 's/\*\* (Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}(\r?)$/** <date>\2/' "$1"
}

# A directory holding the sample's daily logs and, as net.log, the analyser's sample log.
sample_dir() {
  mkdir -p "$1"
  cp examples/netdat2.log examples/netdat1.log examples/netdat0.log "$1"
  cp tests/analyser/golden/sample.log "$1/net.log"
}

# The files the programs left in DIR from the sample logs: netlog.vtb of the sample's 33 records,
# and report.net the expected report of vantor -A (the clock masked). WHOSE names the programs.
check_sample() {
  local dir=$1 whose=$2
  [ "$(stat -c %s "$dir/netlog.vtb")" = 1980 ] ||
    fail "netlog.vtb of the sample is not 33 records ($whose programs)"
  mask_clock "$dir/report.net" | cmp - tests/analyser/golden/sample-A.report ||
    fail "the $whose vantor wrote another report"
}

# The Debian package of the build tree TREE for ARCH made afresh, shown, and checked by lintian:
# no errors and no warnings (a warning that cannot be fixed is overridden, with its reason, in
# cmake/packaging.cmake). Its path is then in $deb.
debian_package() {
  local tree=$1 arch=$2
  rm -f "$tree"/vantorel_*.deb
  (cd "$tree" && cpack)
  deb=$(echo "$tree"/vantorel_*_"$arch".deb)
  [ -f "$deb" ] || fail "no Debian package for $arch in $tree"
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
  lintian --fail-on error,warning "$deb"
  # The daily job, with the packaged programs' paths written in.
  local f contents service
  contents=$(dpkg-deb --contents "$deb")
  for f in nethist-daily.service nethist-daily.timer nethist-daily.crontab; do
    grep -q " \./usr/share/doc/vantorel/examples/$f\$" <<<"$contents" ||
      fail "not in the Debian package: /usr/share/doc/vantorel/examples/$f"
  done
  service=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/vantorel/examples/nethist-daily.service)
  grep -qx 'ExecStart=/usr/bin/netcollect' <<<"$service" ||
    fail "the packaged service does not start /usr/bin/netcollect"
}
