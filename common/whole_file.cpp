// A replaced file written whole: a temporary file beside it, flushed to disk, renamed over it.
//
// Implementation details: the temporary file is created exclusively, never through a link, under
// a name made of the clock and a counter, tried again under another name when one is taken; it
// takes the owner, group and permissions of the file it replaces before anything is written into
// it, so that no one may read it meanwhile who could not read the old file.
#include "whole_file.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

namespace files {

namespace fs = std::filesystem;

namespace {

constexpr int temporary_name_tries = 100;
// Links followed to the file they lead to, as many as the systems follow.
constexpr int most_link_hops = 40;

// The file the output takes the place of: where `path` is a link, the file it leads to (through
// every link after it), which need not exist yet: a dangling link has its file created. A loop of
// links is replaced itself.
fs::path replaced_file(const fs::path& path) {
    fs::path at = path;
    for (int hop = 0; hop < most_link_hops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) {
            return at;
        }
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) {
            return path;
        }
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return path;
}

// A new file beside `target`, open for writing; nullptr when none could be made, and why in
// `reason`.
std::FILE* create_beside(const fs::path& target, platform::file_content content, fs::path& created,
                         platform::system_error& reason) {
    const auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < temporary_name_tries; ++attempt) {
        const unsigned long long number =
            (seed + static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ULL) % 1000000ULL;
        // Put together as a path, never through a narrow string, which on Windows would lose the
        // characters of the name that its ANSI code page lacks.
        fs::path name = ".";
        name += target.filename().native();
        const std::string digits = std::to_string(number);
        name += "." + std::string(6 - digits.size(), '0') + digits;
        created = target.parent_path() / name;
        platform::clear_system_error();
        if (std::FILE* file = platform::create_exclusive(created, content); file != nullptr) {
            return file;
        }
        reason = platform::last_system_error();
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(created, ec))) {
            return nullptr; // not a name taken: the directory refuses new files
        }
    }
    return nullptr;
}

// The reason of the step that failed first: `reason` when one is known, else the system's now.
void keep_reason(platform::system_error& reason) {
    if (!reason.known()) {
        reason = platform::last_system_error();
    }
}

// `write` into a stream and then out to the file: false when any of it failed, and why in
// `reason`.
bool write_out(std::FILE* file, const std::function<bool(std::FILE*)>& write, bool durable,
               platform::system_error& reason) {
    platform::clear_system_error();
    const bool complete = write(file);
    if (!complete) {
        keep_reason(reason);
    }
    const bool flushed = durable ? platform::flush_to_disk(file) : std::fflush(file) == 0;
    const bool written = complete && flushed && std::ferror(file) == 0;
    if (!written) {
        keep_reason(reason);
    }
    const bool closed = std::fclose(file) == 0;
    if (!closed) {
        keep_reason(reason);
    }
    return closed && written;
}

write_outcome failure(write_result result, platform::system_error reason) {
    return {result, reason, {}};
}

// A terminal, a pipe or a device: written in place.
write_outcome write_in_place(const fs::path& path, platform::file_content content,
                             const std::function<bool(std::FILE*)>& write) {
    platform::clear_system_error();
    std::FILE* file =
        platform::open_file(path, content == platform::file_content::text ? "w" : "wb");
    if (file == nullptr) {
        return failure(write_result::not_created, platform::last_system_error());
    }
    platform::system_error reason;
    if (!write_out(file, write, false, reason)) {
        return failure(write_result::not_written, reason);
    }
    return {};
}

// An existing file that may not be written is not replaced either: false, and why in `reason`.
bool may_write(const fs::path& target, platform::system_error& reason) {
    platform::clear_system_error();
    std::FILE* file = platform::open_file(target, "ab");
    if (file == nullptr) {
        reason = platform::last_system_error();
        return false;
    }
    std::fclose(file);
    return true;
}

} // namespace

write_outcome write_file_whole(const fs::path& path, platform::file_content content,
                               const std::function<bool(std::FILE*)>& write) {
    // A device, a terminal, a pipe or a FIFO, by whatever name (/dev/stdout, NUL, CON): no file
    // can take its place.
    if (platform::kind_of(path) == platform::path_kind::other) {
        return write_in_place(path, content, write);
    }
    const fs::path target = replaced_file(path);
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return fs::is_directory(status) ? failure(write_result::not_created, {EISDIR, 0})
                                        : write_in_place(target, content, write);
    }
    platform::system_error reason;
    if (fs::exists(status) && !may_write(target, reason)) {
        return failure(write_result::not_created, reason);
    }
    fs::path temporary;
    std::FILE* file = create_beside(target, content, temporary, reason);
    if (file == nullptr) {
        return failure(write_result::not_created, reason);
    }
    const platform::ownership_lost lost =
        fs::exists(status) ? platform::copy_ownership(file, target) : platform::ownership_lost{};
    if (write_out(file, write, true, reason)) {
        platform::clear_system_error();
        if (platform::replace_file(temporary, target)) {
            return {write_result::written, {}, lost};
        }
        reason = platform::last_system_error();
    }
    fs::remove(temporary, ec);
    return failure(write_result::not_written, reason);
}

} // namespace files
