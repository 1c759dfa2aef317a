// The file operations each form of the platform layer (platform_posix.cpp, platform_windows.cpp)
// does its own way; platform_changes.cpp puts them behind the functions of platform.h that tell
// a watcher of file changes about them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace platform::detail {

// flush_to_disk, flush_directory and replace_file of platform.h, unwatched.
bool flush_file_data(std::FILE* file);
bool flush_directory_entries(const std::filesystem::path& directory);
bool move_over(const std::filesystem::path& from, const std::filesystem::path& to);
// write_at of platform.h, unwatched.
std::size_t write_bytes_at(std::FILE* file, std::uint64_t offset, const char* bytes,
                           std::size_t size);

} // namespace platform::detail
