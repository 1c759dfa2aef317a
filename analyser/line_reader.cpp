// The DOS text-mode line reading of the analyser: CR LF made one newline, lines cut at the limit.
#include "line_reader.h"

namespace vantor {

bool line_reader::next(std::string& line) {
    line.clear();
    // The limit counts characters after translation, so a line of exactly `limit` characters
    // leaves its newline to arrive as a piece of its own.
    while (line.size() < limit_) {
        int c = std::getc(file_);
        if (c == EOF) {
            break;
        }
        if (c == '\r') {
            const int following = std::getc(file_);
            if (following == '\n') {
                c = '\n';
            } else if (following != EOF) {
                // Handed back to be examined in its own turn: in CR CR LF the first CR is kept and
                // the second still pairs with the LF.
                std::ungetc(following, file_);
            }
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') {
            break;
        }
    }
    // A last line without a newline is still delivered.
    return !line.empty();
}

std::string_view line_text(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    return line;
}

std::string column_text(std::string_view text, std::size_t first, std::size_t width) {
    std::string piece(width, ' ');
    for (std::size_t i = 0; i < width && first + i < text.size(); ++i) {
        piece[i] = text[first + i];
    }
    return piece;
}

} // namespace vantor
