// The progress line of a long run: the share of the file read, on standard error when it is a
// terminal, shown once a run has taken a second and cleared at the end. Elsewhere nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace nethist {

class progress_line {
  public:
    // `terminal` is nullptr when standard error is no terminal; `total` is the file's size.
    progress_line(std::FILE* terminal, std::string_view file_name, std::uintmax_t total);
    ~progress_line();
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    void update(std::uintmax_t done);
    void clear();

  private:
    std::FILE* terminal_;
    std::string file_name_;
    std::uintmax_t total_;
    std::chrono::steady_clock::time_point start_;
    int shown_ = -1;         // the percentage on the line, -1 when nothing is shown
    std::size_t length_ = 0; // of the text on the line
};

} // namespace nethist
