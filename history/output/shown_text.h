// The archive's names as the outputs show them: decoded to Unicode, written as UTF-8, with every
// character that would act on the terminal or on the text around it made visible.
//
// Such characters never reach an output raw (visible_character.h): a C0 control is shown as its
// control picture (ESC as "␛", BEL as "␇"), DEL as "␡", the line and paragraph separators as "␤",
// and a C1 control, a format character (the bidirectional controls among them) or another
// default-ignorable one (the Hangul fillers) as "�" (U+FFFD); names are compared and shown in
// normalisation form C.
// Each takes one column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "archive/call_record.h"
#include "archive/keyed_hash.h"
#include "summary/summary.h"
#include "text/outside_text.h"
#include "text/text_encoding.h"

namespace nethist {

// The names of a summary's rows (the network of network rows, the node and its network of node
// rows) replaced by their shown_text, for every writer of the summary.
void show_names(summary& s, text_encoding encoding);

// The shown forms of the network names of the calls, made once per distinct name: the writers of
// the calls write a line for every call, and most archives hold a handful of names. One per
// thread.
class shown_names {
  public:
    struct forms {
        std::string text;      // shown_text
        std::string list_cell; // fitted to the list's 14 columns
        std::string csv_field; // quoted for CSV where it needs quotes
    };

    explicit shown_names(text_encoding encoding) : encoding_(encoding) {}

    // The forms of the name `bytes` (the name without the spaces after it).
    const forms& of(std::string_view bytes);
    // The forms of the call's network name: what the writers ask for every call.
    const forms& of_network(const call& c);

  private:
    // The names asked for last, looked at before the table: an archive's calls take turns
    // among a few networks.
    // A network field of 15 bytes, compared as two words (the second overlaps the first by one
    // byte).
    struct recent {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        const forms* shown = nullptr;
    };
    static constexpr std::size_t recent_count = 8;

    text_encoding encoding_;
    std::unordered_map<std::string, forms, keyed_string_hash> known_;
    std::array<recent, recent_count> recent_;
    std::size_t next_recent_ = 0;
};

} // namespace nethist
