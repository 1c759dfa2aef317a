// A file of given bytes in the system's temporary directory for the tests, removed again on
// destruction.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace history_test {

class temp_file {
  public:
    explicit temp_file(const std::string& bytes) {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("nethist-test-" + std::to_string(random()) + std::to_string(random()) + ".vtb");
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~temp_file() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    temp_file(const temp_file&) = delete;
    temp_file& operator=(const temp_file&) = delete;
    const std::filesystem::path& path() const {
        return path_;
    }

  private:
    std::filesystem::path path_;
};

} // namespace history_test
