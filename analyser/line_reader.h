// Reads a text file the way a DOS program reads it in text mode with a fixed-size line buffer.
//
// The file is opened in binary mode and the DOS line end is translated here, so the behaviour is
// the same on every host: a carriage return directly before a line feed is dropped, so CR LF is
// one newline; a lone carriage return is an ordinary character. Each call delivers the characters
// up to and including the next newline, but never more than `limit` characters (counted after
// the translation); a longer line therefore arrives as several pieces. NUL bytes are ordinary
// characters too.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vantor {

class line_reader {
  public:
    line_reader(std::FILE* file, std::size_t limit) : file_(file), limit_(limit) {}

    // Fills `line` with the next piece. False at the end of the file or on a read error.
    bool next(std::string& line);

    // True once a read of the file has failed (as opposed to reaching its end).
    bool failed() const {
        return std::ferror(file_) != 0;
    }

  private:
    std::FILE* file_;
    std::size_t limit_;
};

// The characters of a line before its newline.
std::string_view line_text(std::string_view line);

// `width` characters of a line's text from `first`; positions past the end of the text are spaces.
std::string column_text(std::string_view text, std::size_t first, std::size_t width);

} // namespace vantor
