// netlog.vtb opened for a run that reads it: under a shared lock, so that a netcollect run
// appending to it waits for this run or is waited for, and with the size it had then, so that a
// run reads one consistent file and nothing appended after it began.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "record_ends.h"
#include "unique_file.h"

namespace nethist {

enum class archive_open {
    opened,     // open and locked, or open where the file system has no locks
    not_opened, // the file could not be opened for reading
    not_locked, // the lock could not be taken for another reason than a lack of support
    busy,       // another run held its lock for longer than the run may wait
    not_read,   // a line-ended file could not be read into its 60-byte layout
};

// How a run waits for another run's lock on the archive: after about a second it writes
// `waiting_line` to `notices`; with a bound, it gives up once that has passed.
struct lock_waiting {
    std::FILE* notices = nullptr;
    std::string waiting_line;
    std::optional<std::chrono::milliseconds> bound;
};

class archive_file {
  public:
    // Opens `name` ("-": standard input) in binary mode and takes the shared lock, waiting while a
    // writer holds its exclusive lock, as `waiting` says. Where the file system cannot lock, the
    // run goes on without the lock (as netcollect and vantor do): the size taken here still keeps a
    // record being appended out of the run. Any other failure to lock leaves the file closed:
    // without the lock a run could read a record half written.
    archive_open open(const std::string& name, const lock_waiting& waiting);

    // The stream of the archive's records, at its start; nullptr before a successful open. For
    // a file whose records are each followed by a line end (record_ends.h), a temporary copy of it
    // with the line ends taken out, so that every reader reads the 60-byte layout; for standard
    // input that is a pipe, a temporary copy of what it gave, so taken.
    std::FILE* get() const {
        return records_ ? records_.get() : file_.get();
    }
    // The file opened itself, for telling whether another name leads to it.
    std::FILE* source() const {
        return file_.get();
    }
    // What follows each record in the file as it stands.
    record_rule::record_end layout() const {
        return layout_;
    }
    const std::string& name() const {
        return name_;
    }
    // The size of the file once locked (of its copy, where get() gives one); nothing before an
    // open.
    std::optional<std::uintmax_t> size() const {
        return size_;
    }
    // Why the last open failed, as the system said.
    const platform::system_error& reason() const {
        return reason_;
    }

  private:
    // Reads up to `most` bytes into `into`: fewer only at the end, nothing after a read error.
    using byte_source = std::function<std::optional<std::size_t>(char* into, std::size_t most)>;

    // Finds the layout of a file; for a line-ended one, copies its records without the line
    // ends into records_ and takes that copy's size. False when that could not be done.
    bool take_layout();
    // The same for a stream of no size (a pipe), which is copied whatever its layout.
    bool take_stream();
    // Copies `held` and then the bytes `read` gives into records_, without the line end of
    // layout_ after each record, and takes that copy's size.
    bool copy_records_from(const byte_source& read, std::vector<char> held);

    files::unique_file file_;
    files::unique_file records_;
    record_rule::record_end layout_ = record_rule::record_end::none;
    std::string name_;
    std::optional<std::uintmax_t> size_;
    platform::system_error reason_;
};

} // namespace nethist
