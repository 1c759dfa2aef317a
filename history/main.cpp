// nethist: selects, summarises and exports the calls of the cumulative log netlog.vtb.
#include <string>
#include <string_view>
#include <vector>

#include "nethist.h"
#include "platform.h"

int main(int argc, char** argv) {
    platform::open_standard_descriptors();
    platform::fail_writes_beyond_size_limit();
    // The arguments as UTF-8, which --network compares with the archive's decoded names.
    const std::vector<std::string> texts = platform::utf8_arguments(argc, argv);
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    // The console's code page serves standard error too.
    platform::show_utf8_on_console(stdout);
    return nethist::run(arguments, stdout, stderr);
}
