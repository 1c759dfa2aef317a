// One record of netlog.vtb read as a call: its date and time checked, its amounts read as numbers.
//
// A record is a call when the minutes field holds its decimal point in the third character, as
// vantor counts a call; its direction is "To" (a call made to the remote node) or anything else
// (a call from it). The minutes and the characters per second are read from their four
// characters as vantor reads them, decimal numbers only; the kilobyte fields are read whole, all
// seven characters, so that 10,000 K and more are read right. An amount that no field of its
// width can hold (negative, not finite, or more than the field's digits can write, such as
// "1e300K") cannot be right: it counts as 0, and the call says so.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "calendar/calendar.h"
#include "record_layout.h"
#include "record_rule.h"

namespace nethist {

using record_bytes = std::span<const char, record_layout::record_size>;

// The network name (15 bytes, spaces after its text) and the node as five characters: the node
// number with leading zeros when the field holds a number, so that "  417" and "00417" are one
// node, else the field's own characters. Byte order of keys is the report's order: by network
// name, then node number.
using node_key = std::array<char, record_layout::network.width + record_layout::node.width>;

struct call {
    const char* record = nullptr;  // the 60 bytes as stored
    civil_date date;               // from yy/mm/dd under the century window
    int day = 0;                   // day_number(date)
    int seconds = 0;               // of the day, from hh:mm:ss
    bool to_call = false;          // direction "To"
    node_key node{};               // network and node
    std::int32_t node_number = -1; // -1 when the node field holds no number
    double k_sent = 0;
    double k_received = 0;
    double cps = 0;
    double minutes = 0;         // as read
    double minutes_tenths = 0;  // ten times the minutes: a whole number where the field is "dd.d"
    double rounded_minutes = 0; // rounded up to whole minutes, as vantor -R does
    bool wrong_amount = false;  // an amount could not be right and was counted as 0

    // The date bytes that `date` and `day` were read from, when a call has been read into this
    // one: a next record of the same day (the common case, as calls are appended in time order)
    // takes them over without reading them again.
    std::uint64_t date_bytes = 0;
    bool date_known = false;

    // The network name without the spaces after it.
    std::string_view network() const;
    // The five characters of the node.
    std::string_view node_text() const {
        return {node.data() + record_layout::network.width, record_layout::node.width};
    }
};

enum class record_kind {
    call,       // filled in
    not_call,   // no decimal point in the minutes: not a call, as vantor skips it
    bad_stamp,  // a call whose date or time is no real date or time
    lost_place, // no stamp of a record's shape: no record at all (see has_record_shape)
};

// Whether the sixty bytes are a record: their stamp has the full shape of a date and a time
// (record_rule.h). Sixty bytes without it are no record: a byte lost or added before them has
// shifted them (and every record after them) out of their places in the file, or their stamp is
// damaged.
inline bool has_record_shape(record_bytes record) {
    return record_rule::is_record(record.data());
}

// Reads `record` into `out`, which may hold the call read before it. The shape is looked at
// first: sixty bytes that have lost their place are no call, whatever their minutes hold.
record_kind read_call(record_bytes record, call& out);

// What a reading of records found besides the calls it took, for the warnings of a run.
struct record_tally {
    std::uint64_t records = 0;       // whole records (sixty bytes that lost their place are none)
    std::uint64_t calls = 0;         // records that are calls with a real date and time
    std::uint64_t bad_stamps = 0;    // calls with no real date or time, left out
    std::uint64_t wrong_amounts = 0; // calls with an amount that cannot be right, counted as 0
    std::uint64_t selected = 0;      // calls that the selection took

    // Counts the record just read as `kind` into `c`.
    void count(record_kind kind, const call& c) {
        records += kind != record_kind::lost_place ? 1 : 0;
        calls += kind == record_kind::call ? 1 : 0;
        bad_stamps += kind == record_kind::bad_stamp ? 1 : 0;
        wrong_amounts += kind == record_kind::call && c.wrong_amount ? 1 : 0;
    }
    record_tally& operator+=(const record_tally& other) {
        records += other.records;
        calls += other.calls;
        bad_stamps += other.bad_stamps;
        wrong_amounts += other.wrong_amounts;
        selected += other.selected;
        return *this;
    }
};

// The largest amount each field's digits can write.
inline constexpr double largest_kilobytes = 9999999;
inline constexpr double largest_rate = 9999;
inline constexpr double largest_minutes = 99.9;

// The amount of a field: the decimal number it begins with (decimal_number::read; 0 when there
// is none). Nothing when that cannot be right: negative, not finite or above `largest`.
std::optional<double> field_amount(std::string_view field, double largest);

} // namespace nethist
