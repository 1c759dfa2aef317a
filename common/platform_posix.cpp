// The POSIX form of the platform layer.
#include "platform.h"
#include "platform_detail.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The errors of a file system or file that has no locks (a network file system without a lock
// service, some special files): the caller goes on as it would without them.
bool cannot_lock(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// The errors of a descriptor that cannot be synchronised because there is nothing behind it to
// make durable (a pipe, a socket, a character device).
bool nothing_to_sync(int error) {
    return error == EINVAL || error == EROFS;
}

} // namespace

// flock(2) rather than fcntl(2) record locks: a record lock belongs to the process and the file,
// and the process loses it as soon as it closes any descriptor of that file (netcollect opens
// netlog.vtb a second time to read its newest key while it holds the lock). A flock(2) lock
// belongs to the open file description, so only closing this stream releases it. It also needs no
// write access, so a file opened only for reading can be locked exclusively.
namespace {

// Marks the descriptor not to be inherited and takes the lock with `operation` (LOCK_NB added
// for a try): held, unsupported or failed, or nothing when a try found the lock taken.
std::optional<lock_status> take_lock(std::FILE* file, int operation) {
    const int descriptor = fileno(file);
    // A started program would otherwise hold the lock for as long as it runs.
    const int flags = fcntl(descriptor, F_GETFD);
    if (flags < 0 || fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC) != 0) {
        return lock_status::failed;
    }
    while (flock(descriptor, operation) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK && (operation & LOCK_NB) != 0) {
            return std::nullopt;
        }
        return cannot_lock(errno) ? lock_status::unsupported : lock_status::failed;
    }
    return lock_status::held;
}

int lock_operation(lock_mode mode) {
    return mode == lock_mode::exclusive ? LOCK_EX : LOCK_SH;
}

} // namespace

lock_status lock_file(std::FILE* file, lock_mode mode) {
    return take_lock(file, lock_operation(mode)).value_or(lock_status::failed);
}

std::optional<lock_status> try_lock_file(std::FILE* file, lock_mode mode) {
    return take_lock(file, lock_operation(mode) | LOCK_NB);
}

void unlock_file(std::FILE* file) {
    std::fflush(file);
    flock(fileno(file), LOCK_UN);
}

bool detail::flush_file_data(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
    const int descriptor = fileno(file);
    while (fdatasync(descriptor) != 0) {
        if (errno == EINTR) {
            continue;
        }
        return nothing_to_sync(errno);
    }
    return true;
}

bool detail::flush_directory_entries(const std::filesystem::path& directory) {
    const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        // A directory that this user may write in but not read cannot be opened to flush it; the
        // file system writes its entries out in its own time, as it does for every other program.
        return errno == EACCES || errno == EPERM;
    }
    bool flushed = true;
    while (fsync(descriptor) != 0) {
        if (errno == EINTR) {
            continue;
        }
        flushed = nothing_to_sync(errno);
        break;
    }
    close(descriptor);
    return flushed;
}

// The "x" of C11's fopen modes is O_CREAT | O_EXCL: it fails on any existing name, a link
// included, and so never follows one.
std::FILE* create_exclusive(const std::filesystem::path& file, file_content content) {
    return std::fopen(file.c_str(), content == file_content::text ? "wx" : "wbx");
}

command_shell system_shell() {
    return command_shell::posix_sh;
}

std::filesystem::path path_of(std::string_view utf8_name) {
    return std::filesystem::path(utf8_name);
}

std::FILE* open_file(const std::filesystem::path& file, const char* mode) {
    return std::fopen(file.c_str(), mode);
}

std::FILE* open_standard_input() {
    const int descriptor = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr) {
        close(descriptor);
    }
    return stream;
}

bool is_terminal(std::FILE* file) {
    return isatty(fileno(file)) == 1;
}

std::optional<std::size_t> read_at(std::FILE* file, std::uint64_t offset, char* buffer,
                                   std::size_t size) {
    const int descriptor = fileno(file);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            pread(descriptor, buffer + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break; // the end of the file
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::size_t detail::write_bytes_at(std::FILE* file, std::uint64_t offset, const char* bytes,
                                   std::size_t size) {
    const int descriptor = fileno(file);
    std::size_t put = 0;
    while (put < size) {
        const ssize_t n =
            pwrite(descriptor, bytes + put, size - put, static_cast<off_t>(offset + put));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        put += static_cast<std::size_t>(n);
    }
    return put;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

void show_utf8_on_console(std::FILE*) {}

local_time local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (localtime_r(&now, &parts) == nullptr && gmtime_r(&now, &parts) == nullptr) {
        return {};
    }
    // A leap second is shown as the last second of its minute.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec > 59 ? 59 : parts.tm_sec};
}

std::optional<local_time> local_time_at(std::int64_t unix_seconds) {
    const auto at = static_cast<std::time_t>(unix_seconds);
    std::tm parts{};
    if (static_cast<std::int64_t>(at) != unix_seconds || localtime_r(&at, &parts) == nullptr) {
        return std::nullopt;
    }
    return local_time{parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday,        parts.tm_hour,
                      parts.tm_min,         parts.tm_sec > 59 ? 59 : parts.tm_sec};
}

void fail_writes_beyond_size_limit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

path_kind kind_of(const std::filesystem::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? path_kind::missing : path_kind::unknown;
    }
    if (S_ISREG(status.st_mode)) {
        return path_kind::regular;
    }
    return S_ISDIR(status.st_mode) ? path_kind::directory : path_kind::other;
}

void open_standard_descriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // open(2) takes the lowest free number: this one, as those before it are open.
        const int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            close(opened);
        }
    }
}

namespace {

file_identity identity_from(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace

std::optional<file_identity> identity_of(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) {
        return std::nullopt;
    }
    return identity_from(status);
}

std::optional<file_identity> identity_of(const std::filesystem::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return identity_from(status);
}

std::optional<std::uint64_t> size_of(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

// fchown(2) with both ids needs root (or the owner's id and a group of the process); the group
// alone may be set by a member of it, so that is tried next. The mode goes last, since a change of
// owner clears the set-user-ID and set-group-ID bits.
ownership_lost copy_ownership(std::FILE* file, const std::filesystem::path& from) {
    ownership_lost lost;
    const int descriptor = fileno(file);
    struct stat old {};
    struct stat now {};
    if (stat(from.c_str(), &old) != 0 || fstat(descriptor, &now) != 0) {
        return lost;
    }
    if ((old.st_uid != now.st_uid || old.st_gid != now.st_gid) &&
        fchown(descriptor, old.st_uid, old.st_gid) != 0) {
        const system_error reason{errno, 0};
        lost.owner = old.st_uid != now.st_uid;
        lost.group =
            old.st_gid != now.st_gid && fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0;
        if (lost.owner || lost.group) {
            lost.reason = reason;
        }
    }
    fchmod(descriptor, old.st_mode & 07777);
    return lost;
}

bool detail::move_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::FILE* open_temporary_file() {
    return std::tmpfile();
}

std::FILE* open_bytes_for_reading(std::string& bytes) {
    return fmemopen(bytes.data(), bytes.size(), "rb");
}

void clear_system_error() {
    errno = 0;
}

bool is_in_use(const system_error&) {
    return false;
}

system_error last_system_error() {
    return {errno, 0};
}

std::string system_error_text(const system_error& error) {
    if (error.number == 0) {
        return {};
    }
    return std::strerror(error.number); // NOLINT(concurrency-mt-unsafe): called by one thread
}

} // namespace platform
