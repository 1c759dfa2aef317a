// Opening and locking netlog.vtb for a run that reads it.
#include "archive/archive_file.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "lock_wait.h"
#include "platform.h"

namespace nethist {

namespace {

// Bytes from the start of a file that tell its layout.
constexpr std::size_t layout_sample = std::size_t{64} * 1024;
// Bytes of a line-ended file read at a time.
constexpr std::size_t copy_block = std::size_t{1024} * 1024;

// Writes the bytes of `held` from `at` to `to` without the line end after each record: 60 bytes
// followed by the line end are a record and go without it; elsewhere (damage) a byte goes as it
// is, so that the records after it are found where they stand. Gives where it stopped.
std::size_t copy_records(const std::vector<char>& held, std::size_t to, std::string_view end,
                         std::vector<char>& out) {
    const std::size_t stride = record_rule::record_size + end.size();
    std::size_t at = 0;
    while (at < to) {
        if (at + stride <= held.size() &&
            std::string_view(held.data() + at + record_rule::record_size, end.size()) == end) {
            out.insert(out.end(), held.begin() + static_cast<std::ptrdiff_t>(at),
                       held.begin() + static_cast<std::ptrdiff_t>(at + record_rule::record_size));
            at += stride;
        } else {
            out.push_back(held[at]);
            ++at;
        }
    }
    return at;
}

} // namespace

bool archive_file::take_layout() {
    std::vector<char> sample(
        static_cast<std::size_t>(std::min<std::uintmax_t>(*size_, layout_sample)));
    const std::optional<std::size_t> got =
        platform::read_at(file_.get(), 0, sample.data(), sample.size());
    if (!got || *got < sample.size()) {
        return true; // the readers find the failure themselves
    }
    layout_ = record_rule::record_end_of({sample, 0, *size_});
    if (layout_ == record_rule::record_end::none) {
        return true;
    }
    std::uintmax_t read = 0;
    return copy_records_from(
        [&](char* into, std::size_t most) -> std::optional<std::size_t> {
            const auto want =
                static_cast<std::size_t>(std::min<std::uintmax_t>(*size_ - read, most));
            if (want > 0 && platform::read_at(file_.get(), read, into, want) != want) {
                return std::nullopt; // a read error, or the file was cut short
            }
            read += want;
            return want;
        },
        {});
}

bool archive_file::take_stream() {
    const byte_source read = [&](char* into, std::size_t most) -> std::optional<std::size_t> {
        platform::clear_system_error();
        const std::size_t got = std::fread(into, 1, most, file_.get());
        return std::ferror(file_.get()) != 0 ? std::nullopt : std::optional<std::size_t>(got);
    };
    std::vector<char> sample(layout_sample);
    const std::optional<std::size_t> got = read(sample.data(), sample.size());
    if (!got) {
        reason_ = platform::last_system_error();
        return false;
    }
    sample.resize(*got);
    // A sample shorter than asked for is the whole stream.
    const std::uint64_t size = *got < layout_sample ? *got : UINT64_MAX;
    layout_ = record_rule::record_end_of({sample, 0, size});
    return copy_records_from(read, std::move(sample));
}

bool archive_file::copy_records_from(const byte_source& read, std::vector<char> held) {
    records_.reset(platform::open_temporary_file());
    if (!records_) {
        reason_ = platform::last_system_error();
        return false;
    }
    const std::string_view end = record_rule::line_end_of(layout_);
    std::vector<char> out;
    std::uintmax_t written = 0;
    for (bool last = false; !last;) {
        const std::size_t had = held.size();
        held.resize(had + copy_block);
        const std::optional<std::size_t> got = read(held.data() + had, copy_block);
        if (!got) {
            reason_ = platform::last_system_error();
            return false;
        }
        held.resize(had + *got);
        last = *got < copy_block;
        // Keep a record's length in hand until the end, for the line end that may follow it.
        const std::size_t kept = 2 * record_rule::record_size;
        const std::size_t ready = last ? held.size() : held.size() > kept ? held.size() - kept : 0;
        out.clear();
        const std::size_t done = copy_records(held, ready, end, out);
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(done));
        if (std::fwrite(out.data(), 1, out.size(), records_.get()) != out.size()) {
            reason_ = platform::last_system_error();
            return false;
        }
        written += out.size();
    }
    if (std::fflush(records_.get()) != 0) {
        reason_ = platform::last_system_error();
        return false;
    }
    std::rewind(records_.get());
    size_ = written;
    return true;
}

archive_open archive_file::open(const std::string& name, const lock_waiting& waiting) {
    file_.reset();
    records_.reset();
    layout_ = record_rule::record_end::none;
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
    // A pipe is read to its end first, into a temporary copy: its records are found in any layout,
    // and it is read as a file is.
    if (size_ ? !take_layout() : !take_stream()) {
        file_.reset();
        return archive_open::not_read;
    }
    return archive_open::opened;
}

} // namespace nethist
