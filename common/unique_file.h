// A stdio stream with one owner: closed when its handle goes, so that no path out of a function
// leaves a file open. Where the result of the close matters (a file written), the owner closes
// it itself with close() and looks at what that gives.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform.h"

namespace files {

struct stream_closer {
    void operator()(std::FILE* file) const {
        std::fclose(file);
    }
};

using unique_file = std::unique_ptr<std::FILE, stream_closer>;

// std::fopen of `file` with `mode` (through the platform layer, which gives the name to the
// system as it is); empty when it cannot be opened.
inline unique_file open(const std::filesystem::path& file, const char* mode) {
    return unique_file(platform::open_file(file, mode));
}

// Closes the stream now, leaving the handle empty; false when the close fails (a write that was
// still buffered) or there was no stream.
inline bool close(unique_file& file) {
    return file && std::fclose(file.release()) == 0;
}

} // namespace files
