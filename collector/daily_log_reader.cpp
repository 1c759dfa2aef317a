// The daily log cut into pieces as a DOS program with an 81-character line buffer reads it.
//
// Implementation details: a piece is cut from the raw bytes without copying them. To decide where
// a piece ends, the reader needs the next 81 raw bytes at most: 80 characters plus the line feed
// that may follow a carriage return in the 80th place, which turns that carriage return into the
// piece's newline. When the buffer holds fewer, the rest of the buffer moves to its front and the
// next block is read behind it, so a CR LF pair split across two blocks still translates. A
// dropped carriage return is overwritten with the newline in the buffer, which keeps every piece
// one contiguous run of bytes.
#include "daily_log_reader.h"

#include <algorithm>
#include <cstring>

namespace netcollect {

namespace {

// Raw bytes needed to decide where a piece ends.
constexpr std::size_t lookahead = piece_limit + 1;

} // namespace

daily_log_reader::daily_log_reader(std::FILE* file, std::size_t block_size)
    : file_(file), block_size_(block_size < 1 ? 1 : block_size), buffer_(block_size_ + lookahead) {}

void daily_log_reader::refill(std::size_t wanted) {
    const std::size_t left = end_ - begin_;
    if (begin_ > 0 && left > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, left);
    }
    begin_ = 0;
    end_ = left;
    while (end_ < wanted && !ended_) {
        const std::size_t room = buffer_.size() - end_;
        const std::size_t got =
            std::fread(buffer_.data() + end_, 1, std::min(room, block_size_), file_);
        if (got == 0) {
            ended_ = true; // end of file or a read error: both end the log
        }
        end_ += got;
    }
}

std::optional<std::string_view> daily_log_reader::next() {
    if (end_ - begin_ < lookahead && !ended_) {
        refill(lookahead);
    }
    const std::size_t available = end_ - begin_;
    if (available == 0) {
        return std::nullopt;
    }
    char* const raw = buffer_.data() + begin_;
    const std::size_t window = std::min(available, lookahead);
    const void* const found = std::memchr(raw, '\n', window);

    std::size_t length = std::min(available, piece_limit); // characters delivered
    std::size_t consumed = length;                         // raw bytes used up
    if (found != nullptr) {
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - raw);
        if (lf > 0 && raw[lf - 1] == '\r') {
            // CR LF: the text is the lf - 1 bytes before the CR, then one newline.
            if (lf <= piece_limit) {
                raw[lf - 1] = '\n';
                length = lf;
                consumed = lf + 1;
            }
        } else if (lf < piece_limit) {
            length = lf + 1;
            consumed = lf + 1;
        }
    }
    begin_ += consumed;
    return std::string_view(raw, length);
}

} // namespace netcollect
