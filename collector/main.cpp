// netcollect: appends the new calls of the daily logs netdat2.log, netdat1.log and netdat0.log to
// the cumulative log netlog.vtb in the current directory. Arguments are ignored.
#include "collector.h"
#include "platform.h"

int main() {
    platform::open_standard_descriptors();
    platform::fail_writes_beyond_size_limit();
    return netcollect::run();
}
