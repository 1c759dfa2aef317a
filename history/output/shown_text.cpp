// Turns the archive's names into UTF-8 with controls made visible, and measures and cuts such
// text by the columns a terminal gives it.
#include "output/shown_text.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "text/character_width.h"
#include "output/csv_output.h"
#include "output/output_text.h"
#include "text/visible_character.h"

namespace nethist {

namespace {

std::string shown_characters(std::u32string_view characters) {
    std::string text;
    text.reserve(characters.size() * 2);
    for (const char32_t c : characters) {
        append_utf8(text, visible_character(c));
    }
    return text;
}

// The character of the UTF-8 text (well-formed, as shown_text makes it) at `at`, and its length.
std::size_t next_character(std::string_view utf8, std::size_t at, char32_t& c) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t available = std::min(length, utf8.size() - at);
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < available; ++i) {
        c = (c << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    return available;
}

} // namespace

std::string shown_text(std::string_view bytes, text_encoding encoding) {
    return shown_characters(decoded_text(bytes, encoding));
}

std::string shown_argument(std::string_view text) {
    return shown_text(text, text_encoding::utf8);
}

void show_names(summary& s, text_encoding encoding) {
    for (summary_row& row : s.rows) {
        if (s.by == grouping::network) {
            row.name = shown_text(row.name, encoding);
        } else if (s.by == grouping::node) {
            row.name = shown_text(row.name, encoding);
            row.network = shown_text(row.network, encoding);
        }
    }
}

std::size_t column_width(char32_t c) {
    return character_width(c);
}

std::size_t text_width(std::string_view utf8) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        at += next_character(utf8, at, c);
        columns += column_width(c);
    }
    return columns;
}

std::string_view cut_to_width(std::string_view utf8, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = next_character(utf8, at, c);
        used += column_width(c);
        if (used > columns) {
            return utf8.substr(0, at);
        }
        at += length;
    }
    return utf8;
}

std::string fitted(std::string_view utf8, std::size_t columns) {
    return padded_to_width(cut_to_width(utf8, columns), columns);
}

std::string padded_to_width(std::string_view utf8, std::size_t columns) {
    std::string text(utf8);
    const std::size_t width = text_width(utf8);
    if (width < columns) {
        text.append(columns - width, ' ');
    }
    return text;
}

std::string padded_left_to_width(std::string_view utf8, std::size_t columns) {
    const std::size_t width = text_width(utf8);
    if (width >= columns) {
        return std::string(utf8);
    }
    return std::string(columns - width, ' ') + std::string(utf8);
}

const shown_names::forms& shown_names::of(std::string_view bytes) {
    // Names are few; an archive of very many (a damaged one) starts the table afresh now and then.
    constexpr std::size_t most_known = 4096;
    if (known_.size() >= most_known) {
        known_.clear();
        recent_ = {};
    }
    auto [at, added] = known_.try_emplace(std::string(bytes));
    if (added) {
        forms& f = at->second;
        f.text = shown_text(bytes, encoding_);
        f.list_cell = fitted(f.text, 14);
        f.csv_field = csv_field(f.text);
    }
    return at->second;
}

const shown_names::forms& shown_names::of_network(const call& c) {
    static_assert(record_layout::network.offset == 0 && record_layout::network.width == 15);
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::memcpy(&first, c.record, 8);
    std::memcpy(&last, c.record + 7, 8);
    for (const recent& r : recent_) {
        if (r.first == first && r.last == last && r.shown != nullptr) {
            return *r.shown;
        }
    }
    const forms& shown = of(c.network());
    recent_[next_recent_] = {first, last, &shown};
    next_recent_ = (next_recent_ + 1) % recent_count;
    return shown;
}

} // namespace nethist
