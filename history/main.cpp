// nethist: selects, summarises and exports the calls of the cumulative log netlog.vtb.
#include <string_view>
#include <vector>

#include "nethist.h"
#include "platform.h"

int main(int argc, char** argv) {
    platform::open_standard_descriptors();
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return nethist::run(arguments, stdout, stderr);
}
