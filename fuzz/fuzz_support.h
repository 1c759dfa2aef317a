// What the fuzz harnesses share: streams over the input bytes and over captured output, the way
// the programs cut a text file into lines, and the check that stops the run when a format
// invariant breaks (libFuzzer then saves the input that broke it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "unique_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzing {

inline void check(bool holds, const char* invariant) {
    if (!holds) {
        std::fprintf(stderr, "broken invariant: %s\n", invariant);
        std::abort();
    }
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::string_view{}
                     : std::string_view(reinterpret_cast<const char*>(data), size);
}

// A stream open for reading over a copy of `bytes`: in memory where the platform offers it, else
// a temporary file.
class input_file {
  public:
    explicit input_file(std::string_view bytes) : bytes_(bytes) {
        file_.reset(platform::open_bytes_for_reading(bytes_));
        check(file_ != nullptr, "the input stream opens");
    }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    std::FILE* get() const {
        return file_.get();
    }

  private:
    std::string bytes_; // declared first: the stream over it is closed before it goes
    files::unique_file file_;
};

// A stream open for writing whose bytes can be taken back: a temporary file.
class output_file {
  public:
    output_file() {
        file_.reset(std::tmpfile());
        check(file_ != nullptr, "the output stream opens");
    }
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    std::FILE* get() const {
        return file_.get();
    }

    // Everything written so far.
    std::string text() const {
        std::fflush(file_.get());
        std::string bytes;
        std::rewind(file_.get());
        char block[4096];
        std::size_t n = 0;
        while ((n = std::fread(block, 1, sizeof block, file_.get())) > 0) {
            bytes.append(block, n);
        }
        std::fseek(file_.get(), 0, SEEK_END); // later writes go after what was read back
        return bytes;
    }

  private:
    files::unique_file file_;
};

// The lines that a program reading `bytes` as a DOS text file with a line limit of `limit`
// characters receives: CR LF becomes one newline, then each line runs up to and including the
// next newline but holds at most `limit` characters. Written independently of the readers in
// analyser/ and collector/, to check them against.
inline std::vector<std::string> text_lines(std::string_view bytes, std::size_t limit) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            text += bytes[i];
        }
    }
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (end - at > limit) {
            end = at + limit;
        }
        lines.emplace_back(text, at, end - at);
        at = end;
    }
    return lines;
}

inline bool ends_with_newline(std::string_view line) {
    return !line.empty() && line.back() == '\n';
}

// `width` characters of a line's text (its newline dropped) from `first`, spaces where it ends.
inline std::string columns(std::string_view line, std::size_t first, std::size_t width) {
    if (ends_with_newline(line)) {
        line.remove_suffix(1);
    }
    std::string piece(width, ' ');
    for (std::size_t i = 0; i < width && first + i < line.size(); ++i) {
        piece[i] = line[first + i];
    }
    return piece;
}

} // namespace fuzzing
