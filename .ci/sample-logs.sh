# Shared by the package checks (sourced): the sample logs to run the packaged programs on, and
# the clock masked in what they write.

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
