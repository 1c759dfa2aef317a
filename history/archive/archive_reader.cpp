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

std::size_t archive_reader::read_more() {
    std::size_t want = buffer_.size() - carried_;
    if (limit_ && *limit_ - read_ < want) {
        want = static_cast<std::size_t>(*limit_ - read_);
    }
    if (want == 0) {
        ended_ = true; // the size limit is reached
        return 0;
    }
    platform::clear_system_error();
    const std::size_t got = std::fread(buffer_.data() + carried_, 1, want, file_);
    read_ += got;
    if (got == want) {
        return got;
    }
    if (std::ferror(file_) != 0 || limit_) {
        // A read error, or the end came before the size the file had when it was opened.
        cut_ = std::ferror(file_) == 0;
        if (!cut_) {
            reason_ = platform::last_system_error();
        }
        failed_ = true;
        ended_ = true;
    } else if (std::feof(file_) != 0) {
        ended_ = true;
    }
    return got;
}

std::span<const char> archive_reader::whole_records(std::size_t held) {
    const std::size_t whole = held / record_size * record_size;
    if (ended_) {
        torn_ = held - whole;
        tail_at_ = whole;
        carried_ = 0;
        return {buffer_.data(), whole};
    }
    // The bytes of a begun record move to the front before the next read; the block handed
    // out stays valid until then.
    carried_ = held - whole;
    handed_out_ = whole;
    return {buffer_.data(), whole};
}

std::span<const char> archive_reader::next_block() {
    if (handed_out_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + handed_out_, carried_);
        handed_out_ = 0;
    }
    while (!ended_) {
        const std::size_t got = read_more();
        if (failed_) {
            return {};
        }
        const std::span<const char> block = whole_records(carried_ + got);
        if (!block.empty() || ended_) {
            return block;
        }
    }
    return {};
}

} // namespace nethist
