// The file helpers of every test: a scratch directory, a whole file read, a stream's text, a
// stream closed by its owner. Portable C++ only: the unit tests run on Windows too.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

namespace test_support {

// A unique empty directory under the system's temporary directory, removed with all it holds on
// destruction (after any permission a test took from it is given back).
class scratch_dir {
  public:
    scratch_dir() {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() /
                ("vantorel-test-" + std::to_string(random()) + std::to_string(attempt));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                path_ = candidate;
                return;
            }
        }
        std::abort(); // no test can go on without one
    }
    ~scratch_dir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::filesystem::path& path() const {
        return path_;
    }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

// A whole file read in binary mode; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything an open stream holds, from its start.
inline std::string stream_text(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        text.append(block, n);
    }
    return text;
}

struct closer {
    void operator()(std::FILE* file) const {
        std::fclose(file);
    }
};
// A stream closed when its owner goes.
using file_ptr = std::unique_ptr<std::FILE, closer>;

inline file_ptr open_file(const std::filesystem::path& file, const char* mode) {
    return file_ptr(std::fopen(file.string().c_str(), mode));
}

// What `write(stream)` writes on a temporary stream: the writers' tests read their output so.
// Without a temporary stream a text no writer writes, which no comparison takes.
template <typename Write> std::string captured(Write write) {
    const file_ptr file(std::tmpfile());
    if (!file) {
        return "(no temporary stream)";
    }
    write(file.get());
    return stream_text(file.get());
}

} // namespace test_support
