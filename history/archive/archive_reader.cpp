// Implementation details: the stream is unbuffered, since the reader asks for blocks of 120 KiB
// itself and a stream buffer would only add a copy. A short read that is not the end of the file
// (a pipe) keeps the bytes of a begun record in front of the next block.
#include "archive/archive_reader.h"

#include <cstring>

#include "record_layout.h"

namespace nethist {

namespace {
constexpr std::size_t record_size = record_layout::record_size;
}

archive_reader::archive_reader(std::FILE* file, std::optional<std::uintmax_t> size_limit)
    : file_(file), limit_(size_limit), buffer_(block_records * record_size) {
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

std::span<const char> archive_reader::next_block() {
    if (handed_out_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + handed_out_, carried_);
        handed_out_ = 0;
    }
    while (!ended_) {
        std::size_t want = buffer_.size() - carried_;
        if (limit_) {
            const std::uintmax_t left = *limit_ - read_;
            if (left < want) {
                want = static_cast<std::size_t>(left);
            }
        }
        std::size_t got = 0;
        if (want > 0) {
            got = std::fread(buffer_.data() + carried_, 1, want, file_);
            read_ += got;
        }
        if (got < want || want == 0) {
            if (want > 0 && std::ferror(file_) != 0) {
                failed_ = true;
                ended_ = true;
                return {};
            }
            if (want > 0 && limit_) {
                // The end came before the size the file had when it was opened.
                cut_ = true;
                failed_ = true;
                ended_ = true;
                return {};
            }
            if (want == 0 || std::feof(file_) != 0) {
                ended_ = true;
            }
        }
        const std::size_t held = carried_ + got;
        const std::size_t whole = held / record_size * record_size;
        if (ended_) {
            torn_ = held - whole;
            carried_ = 0;
            if (whole > 0) {
                return {buffer_.data(), whole};
            }
            return {};
        }
        if (whole > 0) {
            // The bytes of a begun record move to the front before the next read; the block
            // handed out stays valid until then.
            carried_ = held - whole;
            handed_out_ = whole;
            return {buffer_.data(), whole};
        }
        carried_ = held;
    }
    return {};
}

bool archive_reader::restart() {
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
        return false;
    }
    std::clearerr(file_);
    carried_ = 0;
    handed_out_ = 0;
    read_ = 0;
    torn_ = 0;
    ended_ = false;
    failed_ = false;
    cut_ = false;
    return true;
}

} // namespace nethist
