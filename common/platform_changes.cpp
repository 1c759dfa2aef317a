// The changes to files that the platform layer makes, told to a watcher when one is set.
#include "platform.h"
#include "platform_detail.h"

#include <system_error>

namespace platform {

namespace {

// Shared by all the functions below; null means that no one is told. Each does its operation first
// and calls the watcher on the same thread before it returns, so one thread's changes arrive in
// the order they were made. Nothing guards the pointer: set it while no other thread is in these
// functions.
file_change_watcher watcher = nullptr;

void tell(file_change::kind what, std::FILE* file, const std::filesystem::path& path,
          const std::filesystem::path& to, std::uint64_t offset, std::string_view bytes) {
    if (watcher != nullptr) {
        file_change change;
        change.what = what;
        change.file = file;
        change.path = path;
        change.to = to;
        change.offset = offset;
        // Still a view of the caller's buffer: a watcher that keeps the bytes must copy them
        // before it returns.
        change.bytes = bytes;
        watcher(change);
    }
}

} // namespace

void watch_file_changes(file_change_watcher watch) {
    watcher = watch;
}

std::size_t write_unbuffered(std::FILE* file, const char* bytes, std::size_t size) {
    // Where the bytes go is asked only for a watcher: the stream appends at the end.
    const std::uint64_t offset = watcher != nullptr ? size_of(file).value_or(0) : 0;
    // The offset is taken before this call because the write moves the end: 60 bytes appended to a
    // file of 120 are told at 120, and if only 40 get out, those 40 at 120.
    const std::size_t written = std::fwrite(bytes, 1, size, file);
    if (written > 0) {
        tell(file_change::kind::write, file, {}, {}, offset, std::string_view(bytes, written));
    }
    return written;
}

std::size_t write_at(std::FILE* file, std::uint64_t offset, const char* bytes, std::size_t size) {
    const std::size_t written = detail::write_bytes_at(file, offset, bytes, size);
    if (written > 0) {
        tell(file_change::kind::write, file, {}, {}, offset, std::string_view(bytes, written));
    }
    return written;
}

bool resize_file(const std::filesystem::path& file, std::uint64_t size) {
    std::error_code ec;
    std::filesystem::resize_file(file, size, ec);
    if (!ec) {
        // The new size travels as the offset.
        tell(file_change::kind::resize, nullptr, file, {}, size, {});
    }
    return !ec;
}

bool flush_to_disk(std::FILE* file) {
    const bool flushed = detail::flush_file_data(file);
    // A failed flush stays untold, so that a watcher does not count the writes before it as
    // durable.
    if (flushed) {
        tell(file_change::kind::flush, file, {}, {}, 0, {});
    }
    return flushed;
}

bool flush_directory(const std::filesystem::path& directory) {
    const bool flushed = detail::flush_directory_entries(directory);
    if (flushed) {
        tell(file_change::kind::flush_directory, nullptr, directory, {}, 0, {});
    }
    return flushed;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    const bool replaced = detail::move_over(from, to);
    if (replaced) {
        tell(file_change::kind::replace, nullptr, from, to, 0, {});
    }
    return replaced;
}

} // namespace platform
