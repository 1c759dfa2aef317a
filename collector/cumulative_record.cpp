// Implementation details: a call record line is first laid out as 81 fixed columns, padded with
// spaces after its text, so that a line that ends early (before the network name, or even before
// the time) still gives every field its full width. The record and the key are then plain copies
// of column runs, taken from the one table of fields.
#include "cumulative_record.h"

#include <algorithm>
#include <cstring>

namespace netcollect {

namespace {

// The century of a two-digit year at the front of a key: 20 for "00" to "79", 19 otherwise.
int century(const call_key& key) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(key[0]) && digit(key[1]) && key[0] < '8' ? 20 : 19;
}

} // namespace

call_line::call_line(std::string_view piece) {
    if (!piece.empty() && piece.back() == '\n') {
        piece.remove_suffix(1);
    }
    const std::size_t length = std::min(piece.size(), columns_.size());
    std::memcpy(columns_.data(), piece.data(), length);
    std::memset(columns_.data() + length, ' ', columns_.size() - length);
}

call_key build_call_key(const call_line& line) {
    call_key key;
    for (const record_field& field : cumulative_record_fields) {
        if (field.offset >= key_first_byte && field.offset < key_first_byte + key_size) {
            std::memcpy(key.data() + (field.offset - key_first_byte), line.columns() + field.column,
                        field.width);
        }
    }
    return key;
}

void build_cumulative_record(const call_line& line, std::span<char, record_size> out) {
    for (const record_field& field : cumulative_record_fields) {
        std::memcpy(out.data() + field.offset, line.columns() + field.column, field.width);
    }
}

bool is_newer(const call_key& key, const std::optional<call_key>& stored) {
    if (!stored) {
        return true;
    }
    const int key_century = century(key);
    const int stored_century = century(*stored);
    if (key_century != stored_century) {
        return key_century > stored_century;
    }
    return std::memcmp(key.data(), stored->data(), key_size) > 0;
}

} // namespace netcollect
