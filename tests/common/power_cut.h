// The states a power cut can leave of a directory whose files a run changes, as file-system crash
// checkers build them: the changes of the run are recorded through the platform layer's watcher,
// and every state is the directory as it was with some of them on the disk.
//
// The model of the disk: changes reach it in the order they were made. A flush of a file puts
// everything written to it before on the disk; what was written after its last flush may be on
// the disk, or only its length (the data read back as NUL bytes), or, for the last write, only
// part of it, up to a boundary of 512 bytes; and where the data is about to be flushed, its blocks
// of 512 bytes may reach the disk out of order: one or two of them still NUL bytes while those
// after them are on the disk. A file that is replaced keeps what is unflushed of
// it at its new name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace power_cut {

// File name -> exact contents, the regular files of one directory.
using file_map = std::map<std::string, std::string>;

// One change to a file of the directory, by name.
struct change {
    enum class kind {
        write,  // `bytes` at `offset` of `name`
        resize, // `name` cut (or grown) to `offset` bytes
        flush,  // `name` on the disk as it is
        rename, // `name` now stands at `to`, replacing what stood there
    };
    kind what = kind::write;
    std::string name;
    std::string to;
    std::uint64_t offset = 0;
    std::string bytes;
};

// The regular files of `dir` and their contents.
file_map files_of(const std::filesystem::path& dir);

// Records the changes `run` makes to the files of `dir` through the platform layer. Data a
// stream buffered and wrote by itself (not through the platform layer's write) is recorded as a
// write where it is flushed to the disk.
std::vector<change> record(const std::filesystem::path& dir, const std::function<void()>& run);

struct state {
    std::string how; // which changes are on the disk, for a failure message
    file_map files;
};

// Calls `check` with each state a power cut during `changes` can leave of a directory that held
// `before`, each once; the number of states.
std::size_t for_each_state(const file_map& before, const std::vector<change>& changes,
                           const std::function<void(const state&)>& check);

} // namespace power_cut
