// Opening and locking netlog.vtb for a run that reads it.
#include "archive/archive_file.h"

#include "lock_wait.h"
#include "platform.h"

namespace nethist {

archive_open archive_file::open(const std::string& name, const lock_waiting& waiting) {
    file_.reset();
    name_ = name;
    size_.reset();
    reason_ = {};
    platform::clear_system_error();
    // "-" is standard input, as in every program that reads a file or a pipe. A file that another
    // program holds open without sharing it is waited for as the lock is.
    if (name == "-") {
        file_.reset(platform::open_standard_input());
        reason_ = platform::last_system_error();
    } else {
        file_.reset(vantorel::open_or_say_waiting(
            platform::path_of(name), "rb", waiting.notices, waiting.waiting_line,
            waiting.bound.value_or(vantorel::in_use_bound), reason_));
    }
    if (!file_) {
        return archive_open::not_opened;
    }
    const std::optional<platform::lock_status> locked =
        waiting.bound
            ? vantorel::lock_within(file_.get(), platform::lock_mode::shared, *waiting.bound)
            : vantorel::lock_or_say_waiting(file_.get(), platform::lock_mode::shared,
                                            waiting.notices, waiting.waiting_line);
    if (!locked) {
        file_.reset();
        return archive_open::busy;
    }
    switch (*locked) {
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
