// A file that a program replaces (vantor's report.net, the files nethist writes by name), written
// whole or not at all.
//
// The content goes to a new temporary file in FILE's directory, named ".FILE.XXXXXX" (so that it
// is on FILE's file system and hidden from a plain listing), which is flushed to disk and then
// renamed over FILE in one step: whoever reads FILE meanwhile (a web server, a metrics scraper, a
// printer) sees the old file or the new one, never a part. On any failure (the directory not
// writable, the disk full, a file size limit) the temporary file is removed, FILE is as it was, and
// the result says what failed and why; the caller names FILE and the reason on standard error and
// exits with status 2.
//
// Where FILE is a link, the file it leads to is replaced, and the link stays. Where FILE names
// something that is no regular file (a terminal, a pipe, the null device), the content is written
// into it directly, as a rename would put a file in its place. An existing FILE that this user
// may not write is left alone, as it was when it was written in place. A run killed while it
// writes leaves its temporary file behind.
//
// The new FILE keeps the owner, group and permissions of the file it replaces (on Windows its
// security), as far as the process may give them: the owner needs root, the group root or a
// member of it. Where it may not, FILE is replaced all the same, with this process's owner or
// group, and the outcome says so, for the caller to warn about it. A new FILE has the
// permissions that the umask leaves. Being a new file, it is no longer the file that another
// hard link to the old one names: that link keeps the old content.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform.h"

namespace files {

enum class write_result {
    written,
    not_created, // no file could be made in FILE's place (no such directory, no permission)
    not_written, // the content could not be written whole, or FILE not replaced
};

struct write_outcome {
    write_result result = write_result::written;
    platform::system_error reason; // why it failed, where the system said
    // What a FILE written whole could not keep of the old file's owner and group.
    platform::ownership_lost lost;
};

// Writes `path` whole: `write` writes the content to the stream it is given, opened as `content`
// says (a text file has CR LF line ends on Windows), and gives false when it could not write all
// of it; a write that fails on the stream is seen there as well.
write_outcome write_file_whole(const std::filesystem::path& path, platform::file_content content,
                               const std::function<bool(std::FILE*)>& write);

} // namespace files
