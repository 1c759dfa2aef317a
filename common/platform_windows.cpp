// The Windows form of the platform layer.
#include "platform.h"
#include "platform_detail.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace platform {

namespace {

// A lock on Windows is a lock on a range of bytes, and every read and write of a locked range by
// another handle fails while it is held. So the lock covers one byte far past the end of any file
// that could ever exist (4 EiB): no read or write of the file's data ever touches it, and a shared
// and an exclusive lock on it conflict as the lock modes require.
constexpr ULONGLONG lock_offset = 0x4000000000000000ULL;

HANDLE handle_of(std::FILE* file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

// The name to give the system: a path past the 260 characters that the calls take by default
// (less the room of a temporary file's name beside it) in its \\?\ form, which has no such
// limit, made absolute first since that form is taken as it is; a device name (NUL, CON) and
// every shorter path as given.
std::wstring long_form(const std::filesystem::path& path) {
    constexpr std::size_t short_enough = MAX_PATH - 12;
    const std::wstring& name = path.native();
    if (name.size() < short_enough || name.starts_with(L"\\\\?\\") ||
        name.starts_with(L"\\\\.\\")) {
        return name;
    }
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return name;
    }
    std::wstring full(size, L'\0');
    const DWORD got = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (got == 0 || got >= size) {
        return name;
    }
    full.resize(got);
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share
    }
    return L"\\\\?\\" + full;
}

OVERLAPPED lock_range() {
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(lock_offset & 0xFFFFFFFFULL);
    range.OffsetHigh = static_cast<DWORD>(lock_offset >> 32);
    return range;
}

} // namespace

// LockFileEx on a handle opened without FILE_FLAG_OVERLAPPED (as the C library opens every file)
// waits until the lock is granted. The lock belongs to this handle: other handles of the same file
// conflict with it, and closing them leaves it in place.
namespace {

// Marks the handle not to be inherited and takes the lock with `flags`
// (LOCKFILE_FAIL_IMMEDIATELY added for a try): held, unsupported or failed, or nothing when a
// try found the lock taken.
std::optional<lock_status> take_lock(std::FILE* file, DWORD flags) {
    const HANDLE handle = handle_of(file);
    // A started program would otherwise hold the lock for as long as it runs.
    if (handle == INVALID_HANDLE_VALUE ||
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0) == 0) {
        return lock_status::failed;
    }
    OVERLAPPED range = lock_range();
    if (LockFileEx(handle, flags, 0, 1, 0, &range) != 0) {
        return lock_status::held;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION && (flags & LOCKFILE_FAIL_IMMEDIATELY) != 0) {
        return std::nullopt;
    }
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
                   error == ERROR_INVALID_PARAMETER
               ? lock_status::unsupported
               : lock_status::failed;
}

DWORD lock_flags(lock_mode mode) {
    return mode == lock_mode::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
}

} // namespace

lock_status lock_file(std::FILE* file, lock_mode mode) {
    return take_lock(file, lock_flags(mode)).value_or(lock_status::failed);
}

std::optional<lock_status> try_lock_file(std::FILE* file, lock_mode mode) {
    return take_lock(file, lock_flags(mode) | LOCKFILE_FAIL_IMMEDIATELY);
}

// Windows releases the locks of a closed handle only some time after the close, so a lock is best
// released explicitly once the last write is out.
void unlock_file(std::FILE* file) {
    std::fflush(file);
    const HANDLE handle = handle_of(file);
    if (handle != INVALID_HANDLE_VALUE) {
        OVERLAPPED range = lock_range();
        UnlockFileEx(handle, 0, 1, 0, &range);
    }
}

bool detail::flush_file_data(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
    const HANDLE handle = handle_of(file);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (FlushFileBuffers(handle) != 0) {
        return true;
    }
    // A console or a device such as NUL keeps nothing to flush.
    const DWORD error = GetLastError();
    return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION;
}

// A file's directory entry is made durable with the file's own metadata.
bool detail::flush_directory_entries(const std::filesystem::path&) {
    return true;
}

// _O_CREAT | _O_EXCL fails on any existing name, a link included, and so never follows one. (The
// C library that MinGW links with may not know fopen's "x" mode.)
std::FILE* create_exclusive(const std::filesystem::path& file, file_content content) {
    const bool text = content == file_content::text;
    const int descriptor =
        _wopen(long_form(file).c_str(),
               _O_WRONLY | _O_CREAT | _O_EXCL | (text ? _O_TEXT : _O_BINARY), _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, text ? "w" : "wb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

command_shell system_shell() {
    return command_shell::windows_cmd;
}

std::filesystem::path path_of(std::string_view utf8_name) {
    if (utf8_name.empty()) {
        return {};
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8_name.data(),
                                         static_cast<int>(utf8_name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8_name.data(), static_cast<int>(utf8_name.size()),
                            wide.data(), size);
    }
    return std::filesystem::path(wide);
}

std::FILE* open_file(const std::filesystem::path& file, const char* mode) {
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(long_form(file).c_str(), wide_mode.c_str());
}

std::FILE* open_standard_input() {
    const int descriptor = _dup(_fileno(stdin));
    if (descriptor < 0) {
        return nullptr;
    }
    _setmode(descriptor, _O_BINARY);
    std::FILE* stream = _fdopen(descriptor, "rb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

bool is_terminal(std::FILE* file) {
    return _isatty(_fileno(file)) != 0;
}

// ReadFile with the offset in an OVERLAPPED on a handle opened for synchronous use reads from
// that offset; calls from several threads on one handle are served one after the other.
std::optional<std::size_t> read_at(std::FILE* file, std::uint64_t offset, char* buffer,
                                   std::size_t size) {
    const HANDLE handle = handle_of(file);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::size_t got = 0;
    while (got < size) {
        const std::uint64_t at = offset + got;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFULL);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t left = size - got;
        const DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD n = 0;
        if (ReadFile(handle, buffer + got, want, &n, &place) == 0) {
            if (GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return got;
}

// WriteFile with the offset in an OVERLAPPED writes at that offset, as read_at reads.
std::size_t detail::write_bytes_at(std::FILE* file, std::uint64_t offset, const char* bytes,
                                   std::size_t size) {
    const HANDLE handle = handle_of(file);
    if (handle == INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::size_t put = 0;
    while (put < size) {
        const std::uint64_t at = offset + put;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFULL);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t left = size - put;
        const DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD n = 0;
        if (WriteFile(handle, bytes + put, want, &n, &place) == 0 || n == 0) {
            break;
        }
        put += n;
    }
    return put;
}

namespace {

std::string utf8_of(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.pop_back(); // the terminating zero
    return converted;
}

// The console's output code page before show_utf8_on_console; 0 while it is unchanged.
UINT console_code_page = 0;

void restore_console_code_page() {
    SetConsoleOutputCP(console_code_page);
}

// Standard output on a console: the C library writes into a pipe, whose bytes a thread of its own
// turns from UTF-8 into UTF-16 and gives to WriteConsoleW, which shows every character whatever
// the console's code page.
HANDLE console = INVALID_HANDLE_VALUE;
HANDLE console_pipe = nullptr; // the end the thread reads
std::thread* console_writer = nullptr;

// The bytes of `pending` up to the last whole UTF-8 sequence, written to the console; a sequence
// cut by the end of a read waits for the rest, unless it is the `last` of the output.
void write_to_console(std::string& pending, bool last) {
    std::size_t whole = pending.size();
    for (std::size_t back = 1; !last && back <= 3 && back <= pending.size(); ++back) {
        const auto byte = static_cast<unsigned char>(pending[pending.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: look further back for its lead
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) {
            whole = pending.size() - back;
        }
        break;
    }
    if (whole == 0) {
        return;
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(whole), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0 && MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(whole),
                                        wide.data(), size) > 0) {
        DWORD written = 0;
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }
    pending.erase(0, whole);
}

void pump_to_console() {
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(console_pipe, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
        pending.append(buffer, got);
        write_to_console(pending, false);
    }
    write_to_console(pending, true);
}

// At the end: the last output into the pipe, its end closed, and the thread's last write awaited.
void end_console_writer() {
    std::fflush(stdout);
    _close(_fileno(stdout));
    console_writer->join();
    delete console_writer;
    CloseHandle(console_pipe);
}

// True when standard output went to the console's own writer.
bool write_stdout_through_console() {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) {
        return false;
    }
    // A handle of its own: putting the pipe in the place of standard output closes the one there.
    HANDLE own = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
        return false;
    }
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (CreatePipe(&read_end, &write_end, nullptr, 0) == 0) {
        CloseHandle(own);
        return false;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_TEXT);
    if (descriptor < 0 || _dup2(descriptor, _fileno(stdout)) != 0) {
        CloseHandle(own);
        CloseHandle(read_end);
        CloseHandle(write_end);
        return false;
    }
    _close(descriptor);
    console = own;
    console_pipe = read_end;
    console_writer = new std::thread(pump_to_console);
    std::atexit(end_console_writer);
    return true;
}

} // namespace

// CommandLineToArgvW splits the command line as the C library splits it into argv; should the two
// ever count differently, argv is taken as it is.
std::vector<std::string> utf8_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr && count == argc) {
        for (int i = 1; i < count; ++i) {
            arguments.push_back(utf8_of(wide[i]));
        }
    } else {
        for (int i = 1; i < argc; ++i) {
            arguments.emplace_back(argv[i]);
        }
    }
    if (wide != nullptr) {
        LocalFree(wide);
    }
    return arguments;
}

void show_utf8_on_console(std::FILE* file) {
    if (!is_terminal(file)) {
        return;
    }
    // Standard output through the console's wide calls; the code page still serves standard error.
    if (file == stdout && console_writer == nullptr) {
        write_stdout_through_console();
    }
    std::setvbuf(file, nullptr, _IOFBF, std::size_t{1} << 16);
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8 || console_code_page != 0) {
        return;
    }
    if (SetConsoleOutputCP(CP_UTF8) != 0) {
        console_code_page = current;
        std::atexit(restore_console_code_page);
    }
}

local_time local_time_now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// The C library's time zone: TZ where it is set (a zone name and offset, without rules of
// summer time), else the system's settings.
std::optional<local_time> local_time_at(std::int64_t unix_seconds) {
    const auto at = static_cast<__time64_t>(unix_seconds);
    std::tm parts{};
    if (_localtime64_s(&parts, &at) != 0) {
        return std::nullopt;
    }
    return local_time{parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday,        parts.tm_hour,
                      parts.tm_min,         parts.tm_sec > 59 ? 59 : parts.tm_sec};
}

void fail_writes_beyond_size_limit() {}

namespace {

// A device (NUL, CON, a pipe) opens as a handle of another type than a disk file's, whatever its
// attributes say; CON opens only for reading or writing, so each is tried.
bool is_device(const std::filesystem::path& path) {
    for (const DWORD access : {DWORD{0}, DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ}}) {
        const HANDLE handle = CreateFileW(
            long_form(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            const DWORD type = GetFileType(handle);
            CloseHandle(handle);
            return type != FILE_TYPE_DISK;
        }
    }
    return false;
}

} // namespace

path_kind kind_of(const std::filesystem::path& path) {
    if (is_device(path)) {
        return path_kind::other;
    }
    const DWORD attributes = GetFileAttributesW(long_form(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? path_kind::missing
                                                                              : path_kind::unknown;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return path_kind::directory;
    }
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? path_kind::other : path_kind::regular;
}

// A program started without a console or with a standard handle closed has no handle behind the C
// library's descriptor, and the next file opened could take its number.
void open_standard_descriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (_get_osfhandle(descriptor) != -1 && _get_osfhandle(descriptor) != -2) {
            continue;
        }
        const int opened = _open("NUL", _O_RDONLY | _O_BINARY);
        if (opened >= 0 && opened != descriptor) {
            _dup2(opened, descriptor);
            _close(opened);
        }
    }
}

namespace {

std::optional<file_identity> identity_of_handle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) {
        return std::nullopt;
    }
    return file_identity{information.dwVolumeSerialNumber,
                         (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                             information.nFileIndexLow};
}

} // namespace

std::optional<file_identity> identity_of(std::FILE* file) {
    return identity_of_handle(handle_of(file));
}

std::optional<file_identity> identity_of(const std::filesystem::path& path) {
    // Opened for no access at all, which any file allows; directories need the backup flag.
    const HANDLE handle = CreateFileW(long_form(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::optional<file_identity> identity = identity_of_handle(handle);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    return identity;
}

std::optional<std::uint64_t> size_of(std::FILE* file) {
    const HANDLE handle = handle_of(file);
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        GetFileSizeEx(handle, &size) == 0 || size.QuadPart < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

// The owner and the access control list pass with ReplaceFileW (replace_file); what is left is
// the read-only attribute, which a file that may be replaced does not have.
ownership_lost copy_ownership(std::FILE*, const std::filesystem::path&) {
    return {};
}

// ReplaceFileW gives the new file the old one's security, attributes and creation time. Where it
// fails (no old file, a file system without it) MoveFileExW puts the new file there as it is:
// ReplaceFileW either left both files as they were or removed the old one only.
bool detail::move_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (GetFileAttributesW(long_form(to).c_str()) != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(long_form(to).c_str(), long_form(from).c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) {
        return true;
    }
    return MoveFileExW(long_form(from).c_str(), long_form(to).c_str(), MOVEFILE_REPLACE_EXISTING) !=
           0;
}

// GetTempFileNameW makes a file of a name that no other has, which is then opened again to be
// deleted once closed.
std::FILE* open_temporary_file() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length > MAX_PATH) {
        return nullptr;
    }
    std::wstring name(MAX_PATH, L'\0');
    if (GetTempFileNameW(folder.c_str(), L"vnt", 0, name.data()) == 0) {
        return nullptr;
    }
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DeleteFileW(name.c_str());
        return nullptr;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "w+b");
    if (file == nullptr) {
        _close(descriptor);
    }
    return file;
}

std::FILE* open_bytes_for_reading(std::string& bytes) {
    // The C library has no stream over memory here: a temporary file holds a copy.
    std::FILE* file = open_temporary_file();
    if (file == nullptr) {
        return nullptr;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fclose(file);
        return nullptr;
    }
    std::rewind(file);
    return file;
}

void clear_system_error() {
    errno = 0;
    _doserrno = 0;
    SetLastError(0);
}

// The C library maps the system's code of a failed call to its error number and keeps the code
// in _doserrno; a failure of a system call made directly leaves it in GetLastError.
bool is_in_use(const system_error& error) {
    return error.code == ERROR_SHARING_VIOLATION || error.code == ERROR_LOCK_VIOLATION;
}

system_error last_system_error() {
    const int number = errno;
    const DWORD code = GetLastError();
    return {number, code != 0 ? code : static_cast<unsigned long>(_doserrno)};
}

std::string system_error_text(const system_error& error) {
    if (error.code != 0) {
        wchar_t* text = nullptr;
        const DWORD size =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(error.code), 0,
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::string words = size != 0 && text != nullptr ? utf8_of(text) : std::string();
        LocalFree(text);
        // The system's messages end in a full stop and a line end.
        while (!words.empty() && (words.back() == '\n' || words.back() == '\r' ||
                                  words.back() == '.' || words.back() == ' ')) {
            words.pop_back();
        }
        if (!words.empty()) {
            return words;
        }
    }
    return error.number != 0 ? std::string(std::strerror(error.number)) : std::string();
}

} // namespace platform
