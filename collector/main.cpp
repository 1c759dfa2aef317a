// netcollect: appends the new calls of the daily logs netdat2.log, netdat1.log and netdat0.log to
// the cumulative log netlog.vtb in the current directory. Arguments are ignored, but for --help
// and --version.
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "collector.h"
#include "command_line.h"
#include "platform.h"

int main(int argc, char** argv) {
    platform::open_standard_descriptors();
    platform::fail_writes_beyond_size_limit();
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<int> answered = netcollect::answer_help_or_version(args, stdout)) {
        return *answered;
    }
    return netcollect::run();
}
