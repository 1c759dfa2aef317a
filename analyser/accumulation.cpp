// Implementation details: the stage keeps only the texts and the totals of the node being read
// (node_reading); each line is classified by its marker columns, and a sorted record that
// changes the node key writes the finished node's line before its own values are added.
#include "accumulation.h"

#include <string>

#include "decimal_number.h"
#include "line_reader.h"
#include "report.h"

namespace vantor {

namespace {

// One read of sortnet.log takes at most this many characters.
constexpr std::size_t line_limit = 80;
constexpr std::size_t field_width = 4;
constexpr std::size_t kilobyte_width = 7;

constexpr std::size_t header_mark_column = 4;
constexpr std::size_t header_star_column = 14;
constexpr std::size_t decimal_point_column = 58;

constexpr std::size_t key_width = 20;
constexpr std::size_t network_width = 14;
constexpr std::size_t node_number_column = 14;
constexpr std::size_t node_number_width = 6;
constexpr std::size_t direction_column = 36;
constexpr std::size_t k_sent_column = 38;
constexpr std::size_t k_recd_column = 45;
constexpr std::size_t cps_column = 52;
constexpr std::size_t minutes_column = 56;

bool column_is(std::string_view line, std::size_t column, char c) {
    return column < line.size() && line[column] == c;
}

// Up to `width` characters of the line from `first`, as far as the line goes.
std::string_view slice(std::string_view line, std::size_t first, std::size_t width) {
    return first < line.size() ? line.substr(first, width) : std::string_view{};
}

void add_call(traffic_totals& totals, double k_sent, double k_recd, double cps, double minutes,
              bool to_call) {
    totals.k_sent += k_sent;
    totals.k_recd += k_recd;
    if (cps != 0) {
        totals.cps_calls += 1;
    }
    totals.cps_sum += cps;
    if (to_call) {
        totals.to_minutes += minutes;
        totals.to_calls += 1;
    } else {
        totals.from_minutes += minutes;
        totals.from_calls += 1;
    }
}

} // namespace

double field_value(std::string_view line, std::size_t column) {
    return decimal_number::read(slice(line, column, field_width));
}

// The whole field is read: amounts of 10,000 K and more reach into its first two characters.
double kilobyte_value(std::string_view line, std::size_t column) {
    return decimal_number::read(slice(line, column, kilobyte_width));
}

double rounded_minutes(std::string_view line, std::size_t column) {
    return decimal_number::rounded_up(slice(line, column, field_width));
}

namespace {

// The texts and totals of the node being read, and the grand totals.
struct node_reading {
    traffic_totals node_totals;
    traffic_totals grand_totals;
    std::string node_number;
    std::string node_network;
    std::string node_key;
    bool first_record = true;
};

// A header line: the "*" of column 14 marks the node number, then the header block goes to the
// report and the line with the time mode to the console.
void read_header_line(run_state& state, node_reading& reading, std::string_view line) {
    if (column_is(line, header_star_column, '*')) {
        if (reading.node_number.empty()) {
            reading.node_number.assign(1, '*');
        } else {
            reading.node_number[0] = '*';
        }
    }
    write_header_block(state, line);
    std::fwrite(line.data(), 1, line.size(), state.console);
    std::fputs(state.round_times == 1 ? "Times rounded to next minute\n"
                                      : "Times are actual connect time\n",
               state.console);
    std::fputs("Processing calls, please wait.....\r", state.console);
}

// A sorted record whose key differs from the node's ends the node (but the first record never
// does); its values go to the node it begins or continues.
void read_sorted_record(run_state& state, node_reading& reading, std::string_view line) {
    const std::string_view record_number = slice(line, node_number_column, node_number_width);
    const std::string_view record_key = slice(line, 0, key_width);
    std::string record_network(1, ' ');
    record_network += slice(line, 0, network_width);
    const bool to_call = slice(line, direction_column, 2) == "To";

    if (state.node_counter == 0) {
        state.node_counter = 1;
        reading.node_network = record_network;
    }
    if (reading.first_record) {
        reading.first_record = false;
        reading.node_number = record_number;
        reading.node_key = record_key;
    }
    if (record_key != reading.node_key) {
        write_node_line(state, reading.node_number, reading.node_network, reading.node_totals);
        reading.node_network = record_network;
        state.node_counter += 1;
        reading.node_totals = traffic_totals{};
    }
    reading.node_number = record_number;
    reading.node_key = record_key;

    const double k_sent = kilobyte_value(line, k_sent_column);
    const double k_recd = kilobyte_value(line, k_recd_column);
    const double cps = field_value(line, cps_column);
    const double minutes = state.round_times == 1 ? rounded_minutes(line, minutes_column)
                                                  : field_value(line, minutes_column);
    add_call(reading.node_totals, k_sent, k_recd, cps, minutes, to_call);
    add_call(reading.grand_totals, k_sent, k_recd, cps, minutes, to_call);
}

} // namespace

void accumulate_calls(run_state& state, std::FILE* sortnet) {
    node_reading reading;
    state.node_counter = 0;
    line_reader reader(sortnet, line_limit);
    std::string line;
    while (reader.next(line)) {
        if (column_is(line, header_mark_column, ':')) {
            read_header_line(state, reading, line);
        } else if (column_is(line, decimal_point_column, '.')) {
            read_sorted_record(state, reading, line);
        }
    }
    // The last node's line is written even when no record was read.
    write_node_line(state, reading.node_number, reading.node_network, reading.node_totals);
    state.node_counter += 1;
    write_grand_totals(state, reading.grand_totals, static_cast<double>(state.node_counter - 1));
}

} // namespace vantor
