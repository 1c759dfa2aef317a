// Shows and clears the progress line of a long run on a terminal.
#include "output/progress.h"

#include "output/output_text.h"
#include "output/shown_text.h"
#include "text/text_width.h"

namespace nethist {

// Redraws a percentage in place by ending the text with a carriage return, and later blanks it
// with spaces. A null terminal or a total of 0 turns the object off, which also keeps update from
// dividing by zero.
progress_line::progress_line(std::FILE* terminal, std::string_view file_name, std::uintmax_t total)
    : terminal_(total > 0 ? terminal : nullptr), file_name_(shown_argument(file_name)),
      total_(total), start_(std::chrono::steady_clock::now()) {}

progress_line::~progress_line() {
    clear();
}

void progress_line::update(std::uintmax_t done) {
    if (terminal_ == nullptr) {
        return;
    }
    // The one-second wait applies only while nothing is shown.
    if (shown_ < 0 && std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) {
        return;
    }
    const int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
    // Writing only when the whole percentage changes keeps frequent calls cheap.
    if (percent == shown_) {
        return;
    }
    shown_ = percent;
    const std::string text = format("nethist: %3d%% of ", percent) + file_name_ + " read";
    length_ = text_width(text); // columns, which the spaces of clear() cover
    std::fputs((text + "\r").c_str(), terminal_);
    std::fflush(terminal_);
}

void progress_line::clear() {
    if (terminal_ == nullptr || shown_ < 0) {
        return;
    }
    std::fputs(("\r" + std::string(length_, ' ') + "\r").c_str(), terminal_);
    std::fflush(terminal_);
    shown_ = -1;
}

} // namespace nethist
