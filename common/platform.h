// The platform layer: what the standard library lacks and the programs need, behind one interface
// with a POSIX form (platform_posix.cpp) and a Windows form (platform_windows.cpp), chosen when the
// build is configured. Nothing outside this layer asks which platform it runs on.
//
// - a whole-run lock on an open file, shared or exclusive, that creates no file of its own and
//   changes no byte of the locked file;
// - a flush of a file's data, and of a directory entry, to stable storage;
// - the exclusive creation of a new file, which never follows a link;
// - whether a stream is a terminal;
// - a read at a place in a file that leaves the stream where it is, so that threads can read one
//   open file at once;
// - the command line's arguments as UTF-8, and UTF-8 text shown right on a console;
// - the shell that reads the commands the programs print for the operator to run;
// - the machine's local date and time, now and at a given Unix time;
// - the standard descriptors made open, the identity of a file, a file put in another's place;
// - an unbuffered write and the resizing of a file, and a watcher that these, the flushes and
//   the replacing of a file are told to, for tests of the states a power cut leaves;
// - why a call failed, in the system's own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class lock_mode {
    shared,    // readers: any number at once, none while an exclusive lock is held
    exclusive, // one holder, no shared holders
};

enum class lock_status {
    held,        // granted; released when the file is closed (or by unlock_file)
    unsupported, // the file system cannot lock: the caller goes on without a lock
    failed,      // the lock could not be taken for another reason
};

// Takes a lock on the whole of the open `file`, waiting for as long as another open file (in this
// or another process) holds a lock that conflicts. The lock belongs to this open stream: opening
// and closing other streams of the same file, in this process or another, leaves it in place. It
// never stops anyone from reading or writing the file's bytes; it only makes other lock_file calls
// wait. Works whether the file was opened for reading, writing or both. The file is no longer
// passed on to programs that the process starts, which would otherwise keep the lock.
lock_status lock_file(std::FILE* file, lock_mode mode);

// Takes the lock as lock_file does if no other holder's lock conflicts with it now; nothing,
// without waiting, when one does (the caller may say so and then wait in lock_file). The
// file is no longer passed on to programs that the process starts, whatever the result.
std::optional<lock_status> try_lock_file(std::FILE* file, lock_mode mode);

// Releases a lock taken by lock_file before the file is closed, after writing out the stream's
// buffer so that nothing is written without the lock. Closing the file releases it as well.
void unlock_file(std::FILE* file);

// Writes out the stream's buffer and then the file's data to stable storage (with what is needed
// to read it back, such as its size). False when either fails. A stream on something that keeps
// no data (a pipe, a terminal, a device such as /dev/null) has nothing to flush and gives true.
bool flush_to_disk(std::FILE* file);

// Makes the directory entries of `directory` (a file just created in it) durable. True where the
// platform makes directory entries durable with the file itself, and where the directory may be
// written but not read, so that it cannot be opened to flush it.
bool flush_directory(const std::filesystem::path& directory);

enum class file_content {
    text,   // line ends as the platform's text files have them
    binary, // bytes as written
};

// The path of a file name held as UTF-8, as the programs hold every name. (A std::filesystem::path
// made from a std::string takes it in the ANSI code page on Windows, which mangles every character
// beyond ASCII: a name from outside goes through here.)
std::filesystem::path path_of(std::string_view utf8_name);

// The shell of the system's command prompt, in which the operator runs a command a program
// prints: the POSIX sh, or the command interpreter of Windows.
enum class command_shell {
    posix_sh,
    windows_cmd,
};

command_shell system_shell();

// std::fopen of `file` with `mode`, the name given to the system as it is: on Windows through
// the wide call, so that a name of any characters opens (and the devices, such as NUL and CON).
std::FILE* open_file(const std::filesystem::path& file, const char* mode);

// Standard input as a binary stream of its own, for an archive read from a pipe ("-"): closing
// it leaves standard input open. Null where it cannot be had.
std::FILE* open_standard_input();

// Creates `file` for writing, failing (nullptr) when anything of that name already exists: a
// file, a directory, or a link, whose target is thus never opened or touched.
std::FILE* create_exclusive(const std::filesystem::path& file, file_content content);

// True when the stream is a terminal (a console window on Windows).
bool is_terminal(std::FILE* file);

// Reads up to `size` bytes of the open `file` from byte `offset` on into `buffer`, without using
// or moving the stream's position or buffer; fewer only where the file ends. Several threads may
// read one file so at once. The number of bytes read, or nothing on a read error.
std::optional<std::size_t> read_at(std::FILE* file, std::uint64_t offset, char* buffer,
                                   std::size_t size);

// The arguments after the program's name, as UTF-8. POSIX systems hand them over as the bytes
// typed, which a UTF-8 terminal makes UTF-8; Windows keeps them as UTF-16, and `argv` holds them
// in the ANSI code page, which cannot hold every character: they are taken from the UTF-16
// command line instead.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Makes UTF-8 text written to `file` show right where `file` is a console. On Windows standard
// output on a console is written through WriteConsoleW, which shows every character whatever the
// console's code page (the C library writes into a pipe, whose UTF-8 a thread turns into UTF-16
// for the console until the program ends). The console's output code page is UTF-8 as well while
// the program runs (the one it had is set back when the program ends), for standard error and
// wherever the wide writes cannot be set up, and the stream is given a buffer of its own, so that
// a character's bytes reach the console in one write. Elsewhere, and where `file` is no console,
// nothing changes: terminals take the bytes as they are written; output redirected to a file or a
// pipe stays UTF-8 bytes.
void show_utf8_on_console(std::FILE* file);

struct local_time {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0; // 0-59
};

// The machine's local date and time now, to the second, under its time zone and summer time
// settings. Where the local time cannot be worked out, the time in UTC. Not for threads: call it
// before any are started.
local_time local_time_now();

// The machine's local date and time at `unix_seconds` (seconds since 1970-01-01 00:00 UTC), under
// its time zone and summer time settings; nothing where the C library cannot tell (a time that
// its time_t cannot hold). A leap second is shown as the last second of its minute. Safe for
// threads.
std::optional<local_time> local_time_at(std::int64_t unix_seconds);

// Makes the three standard descriptors (input, output, error) open: each one that is closed is
// opened on the null device, for reading only. No file the program opens later then takes the
// number of a standard descriptor (so that a file opened to be read is never written as standard
// output), and a write to an output that was closed still fails as it would have. Call it first
// in main, before anything is opened. On Windows the same for the C library's descriptors 0 to 2
// of standard handles that are missing.
void open_standard_descriptors();

// Makes a write beyond the limit on the size of the files a process may write (ulimit -f) fail as
// a write to a full disk does, rather than end the process with SIGXFSZ: the program then removes
// its temporary files and says what went wrong. Call it first in main. Windows has no such limit
// and no such signal: nothing to do there.
void fail_writes_beyond_size_limit();

// What a name in the file system stands for, following links, told without opening it: opening a
// pipe waits for its other end.
enum class path_kind {
    missing,   // nothing of that name (or a link to nothing)
    regular,   // a regular file
    directory, // a directory
    other,     // a pipe, a FIFO, a device (/dev/null, NUL, CON), a terminal, a socket
    unknown,   // it cannot be told (no permission to look)
};
path_kind kind_of(const std::filesystem::path& path);

// What makes a file one file, whatever name it is reached by (another link, a link to it,
// /dev/stdout): its device and inode number, or on Windows its volume and file ID.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    friend bool operator==(const file_identity&, const file_identity&) = default;
};

// The identity of the file the open stream reads or writes (a pipe has one too). Nothing where it
// cannot be told.
std::optional<file_identity> identity_of(std::FILE* file);

// The identity of the file that `path` names, following links. Nothing when nothing of that name
// exists or its identity cannot be told.
std::optional<file_identity> identity_of(const std::filesystem::path& path);

// The size of the regular file the open stream reads or writes, as it is now. Nothing for what has
// no size (a pipe, a terminal, a device) or where it cannot be told.
std::optional<std::uint64_t> size_of(std::FILE* file);

// Puts the file `from` in the place of `to`, in one step, replacing a file that `to` names:
// whoever opens `to` finds the old file or the new one whole, never neither or a part. Both are in
// one directory. On Windows a replaced file's security (its owner, its access control list)
// passes to `from`. False when it fails: then both are as they were.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes `size` bytes to the unbuffered stream `file` (opened to append) with one write; the
// number of bytes written, fewer when the write failed part way (a full disk, a file size limit).
std::size_t write_unbuffered(std::FILE* file, const char* bytes, std::size_t size);

// Writes `size` bytes to the open `file` (not opened to append) from byte `offset` on, without
// using or moving the stream's position or buffer; the number of bytes written, fewer when the
// write failed part way.
std::size_t write_at(std::FILE* file, std::uint64_t offset, const char* bytes, std::size_t size);

// A new temporary file, open for reading and writing in binary mode, that no other run can have
// opened, and that is removed when it is closed or the program ends: in the system's folder for
// temporary files (on Windows that of GetTempPathW, not the root of the current drive, where a
// user may create nothing). Null when none can be made.
std::FILE* open_temporary_file();

// A stream that reads the bytes of `bytes`, which must outlive it: a stream over memory where the
// C library offers one, else a temporary file holding a copy. Null when neither opens.
std::FILE* open_bytes_for_reading(std::string& bytes);

// Cuts the regular file `file` to `size` bytes (or grows it with NUL bytes); false when it fails.
bool resize_file(const std::filesystem::path& file, std::uint64_t size);

// A change that one of the functions above made to a file, as a watcher sees it once it is done.
// The programs set no watcher; a test that builds the states a power cut can leave records the
// changes of a run with one.
struct file_change {
    enum class kind {
        write,           // write_unbuffered, write_at: `bytes` written at `offset` of `file`
        resize,          // resize_file: `path` cut or grown to `offset` bytes
        flush,           // flush_to_disk: what was written to `file` is on stable storage
        flush_directory, // flush_directory: the entries of the directory `path` are
        replace,         // replace_file: the file `path` now stands at `to`
    };
    kind what = kind::write;
    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::filesystem::path to;
    std::uint64_t offset = 0;
    std::string_view bytes;
};
using file_change_watcher = void (*)(const file_change&);

// Sets the watcher that every change is told to (nullptr: none, as in the programs).
void watch_file_changes(file_change_watcher watcher);

// Why a call of this thread failed, as the system said: the C library's error number and, on
// Windows, the system's own error code, which tells more (a file in use by another program).
// Both 0 where no reason is known.
struct system_error {
    int number = 0;
    unsigned long code = 0;
    bool known() const {
        return number != 0 || code != 0;
    }
};

// Forgets the reason of any earlier failure, so that the reason taken after the next call is
// that call's own. Call it right before the call whose failure is to be explained.
void clear_system_error();

// The reason of the last failure of this thread since clear_system_error: take it right after
// the call that failed, before another call can change it.
system_error last_system_error();

// True where `error` says that another program has the file open and shares it with no one (a
// sharing violation on Windows, which may pass when that program closes it); never on POSIX
// systems, whose files are never held so.
bool is_in_use(const system_error& error);

// The reason in the words of the platform ("No such file or directory" on POSIX systems, the
// system's message on Windows), one line without a full stop; empty where none is known. Not for
// threads: call it where the message is written.
std::string system_error_text(const system_error& error);

// What copy_ownership could not give the new file; all kept when both are false.
struct ownership_lost {
    bool owner = false;
    bool group = false;
    system_error reason; // why, where one was not kept
};

// Gives the new file open as `file` the owner, group and permissions of the existing file `from`,
// which it is to replace, as far as the process may: the owner where it is root (or this user is
// the owner), the group where it is root or a member of that group; what it may not give stays
// this process's and is told. The permissions are given in every case (on Windows the read-only
// attribute, the replacement keeps the rest of the old file's security: see replace_file).
ownership_lost copy_ownership(std::FILE* file, const std::filesystem::path& from);

} // namespace platform
