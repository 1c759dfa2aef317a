// vantor: the traffic analyser of a network node's call log.
#include <string_view>
#include <vector>

#include "platform.h"
#include "run_driver.h"

int main(int argc, char** argv) {
    platform::open_standard_descriptors();
    platform::fail_writes_beyond_size_limit();
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    vantor::run_state state;
    const int status = vantor::run_vantor(args, state);
    std::fflush(stdout);
    return status;
}
