// The call key and the cumulative record built from a call record line, and their order.
//
// Implementation details: the fields are copied straight from the piece when its text reaches far
// enough. A line that ends before a column a field needs is first laid out as 81 columns padded
// with spaces, and the fields are copied from there; both paths follow the one table of fields.
// The key comparison loads the key as two big-endian 64-bit numbers, which compare exactly as the
// bytes do as unsigned characters.
#include "cumulative_record.h"

#include "century_window.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace netcollect {

namespace {

std::string_view line_text(std::string_view piece) {
    if (!piece.empty() && piece.back() == '\n') {
        piece.remove_suffix(1);
    }
    return piece;
}

// The last column a run of bytes [first, last) of the record needs, plus one.
constexpr std::size_t columns_needed(std::size_t first, std::size_t last) {
    std::size_t needed = 0;
    for (const record_field& field : cumulative_record_fields) {
        if (field.offset >= first && field.offset < last) {
            needed = std::max(needed, field.column + field.width);
        }
    }
    return needed;
}

// Copies record bytes [First, Last) from the columns of `text` to `out`, which holds those bytes
// from its start. The fields are picked at compile time, so each copy is of a constant size.
template <std::size_t First, std::size_t Last, std::size_t Index>
void copy_field(const char* text, char* out) {
    constexpr record_field field = cumulative_record_fields[Index];
    if constexpr (field.offset >= First && field.offset < Last) {
        std::memcpy(out + (field.offset - First), text + field.column, field.width);
    }
}

template <std::size_t First, std::size_t Last, std::size_t... Index>
void copy_fields(const char* text, char* out, std::index_sequence<Index...>) {
    (copy_field<First, Last, Index>(text, out), ...);
}

// As copy_field for all fields in [First, Last), for a text that may end before the columns they
// need.
template <std::size_t First, std::size_t Last>
void copy_fields_padded(std::string_view text, char* out) {
    constexpr auto all = std::make_index_sequence<cumulative_record_fields.size()>();
    if (text.size() >= columns_needed(First, Last)) {
        copy_fields<First, Last>(text.data(), out, all);
        return;
    }
    std::array<char, line_columns> columns;
    std::memcpy(columns.data(), text.data(), text.size());
    std::memset(columns.data() + text.size(), ' ', columns.size() - text.size());
    copy_fields<First, Last>(columns.data(), out, all);
}

std::uint64_t big_endian(const char* bytes) {
    const auto byte = [bytes](int i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
    };
    return byte(0) << 56 | byte(1) << 48 | byte(2) << 40 | byte(3) << 32 | byte(4) << 24 |
           byte(5) << 16 | byte(6) << 8 | byte(7);
}

call_filter::rank rank_of(const call_key& key) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool in_2000s = digit(key[0]) && digit(key[1]) &&
                          century_window::in_2000s((key[0] - '0') * 10 + (key[1] - '0'));
    const int century = in_2000s ? 20 : 19;
    return {century, big_endian(key.data()), big_endian(key.data() + 8)};
}

// The name field ends the record and takes columns 66-80; the rest of the record needs column 59
// at most, so a piece that reaches column 59 gives those fields directly.
constexpr std::size_t name_width = cumulative_record_fields[0].width;
constexpr std::size_t name_column = cumulative_record_fields[0].column;
static_assert(cumulative_record_fields[0].offset == 0);
static_assert(columns_needed(name_width, record_size) <= name_column);

} // namespace

call_key build_call_key(std::string_view piece) {
    call_key key;
    copy_fields_padded<key_first_byte, key_first_byte + key_size>(line_text(piece), key.data());
    return key;
}

void build_cumulative_record(std::string_view piece, std::span<char, record_size> out) {
    const std::string_view text = line_text(piece);
    copy_fields_padded<name_width, record_size>(text, out.data() + name_width);
    const std::size_t name_length =
        text.size() > name_column ? std::min(text.size() - name_column, name_width) : 0;
    if (name_length > 0) {
        std::memcpy(out.data(), text.data() + name_column, name_length);
    }
    std::memset(out.data() + name_length, ' ', name_width - name_length);
    // No record ends in NUL, so that NUL bytes at the end of the file are always a power cut's.
    std::replace(out.begin(), out.end(), '\0', ' ');
}

call_filter::call_filter(const std::optional<call_key>& newest_stored) {
    if (newest_stored) {
        newest_ = rank_of(*newest_stored);
    }
}

bool call_filter::is_newer(const call_key& key) const {
    return !newest_ || rank_of(key) > *newest_;
}

} // namespace netcollect
