// Opening and locking netlog.vtb for a run that reads it.
#include "archive/archive_file.h"

#include "platform.h"

namespace nethist {

archive_open archive_file::open(const std::string& name) {
    file_.reset();
    name_ = name;
    size_.reset();
    reason_ = {};
    platform::clear_system_error();
    // "-" is standard input, as in every program that reads a file or a pipe.
    file_ = name == "-" ? files::unique_file(platform::open_standard_input())
                        : files::open(platform::path_of(name), "rb");
    if (!file_) {
        reason_ = platform::last_system_error();
        return archive_open::not_opened;
    }
    switch (platform::lock_file(file_.get(), platform::lock_mode::shared)) {
    case platform::lock_status::held:
    case platform::lock_status::unsupported:
        break;
    case platform::lock_status::failed:
        reason_ = platform::last_system_error();
        file_.reset();
        return archive_open::not_locked;
    }
    // Taken under the lock (no netcollect run is appending now), of the file that is open rather
    // than of whatever file the name leads to by now.
    size_ = platform::size_of(file_.get());
    return archive_open::opened;
}

} // namespace nethist
