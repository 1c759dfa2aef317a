// Streams a daily log in large blocks and delivers it line by line the way a DOS program reads a
// text file with an 81-character line buffer.
//
// The file is read in binary mode and the DOS line end is translated here, so the behaviour is the
// same on every host: a carriage return directly before a line feed is dropped, so CR LF is one
// newline; any other carriage return, also one at the very end of the file, is an ordinary
// character, and so is a NUL byte. Each piece holds the characters up to and including the next
// newline, but never more than `piece_limit` characters counted after the translation; a longer
// line arrives as several pieces. A line of exactly 80 characters therefore arrives as its 80
// characters followed by a piece that holds the newline alone.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace netcollect {

inline constexpr std::size_t piece_limit = 80;
inline constexpr std::size_t default_block_size = std::size_t{128} * 1024;

class daily_log_reader {
  public:
    // Reads from `file`, which stays owned by the caller, `block_size` bytes at a time.
    explicit daily_log_reader(std::FILE* file, std::size_t block_size = default_block_size);

    // The next piece, valid until the following call; nothing at the end of the file. A read
    // error ends the file as if its end had come.
    std::optional<std::string_view> next();

    // True once a read has failed, as opposed to the file having ended.
    bool failed() const {
        return std::ferror(file_) != 0;
    }

  private:
    // Moves what is left of the buffer to its front and reads until at least `wanted` bytes are
    // buffered or the file has ended.
    void refill(std::size_t wanted);

    std::FILE* file_;
    std::size_t block_size_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0; // first byte not yet delivered
    std::size_t end_ = 0;   // one past the last byte read
    bool ended_ = false;    // the file has delivered its last byte
};

} // namespace netcollect
