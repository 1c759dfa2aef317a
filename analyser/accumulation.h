// Call accumulation: reads sortnet.log back, groups its sorted records by node (network name and
// node number, columns 0-19, which the sort brings together) and totals every node's traffic
// and the whole run's, handing them to the report writers.
//
// Columns read from a sorted record: node key 0-19, network text 0-13, node number text 14-19,
// direction 36-37, kilobytes sent 38-44, kilobytes received 45-51, characters per second 52-55,
// minutes 56-59. A line is a sorted record when column 58 holds the minutes' decimal point and the
// header line when column 4 holds the colon of "From:".
#pragma once

#include <array>
#include <cstdio>
#include <string_view>

#include "run_state.h"

namespace vantor {

// The decimal number that the four characters of `line` from `column` begin with, read by
// decimal_number::read (0 when none; "inf", "nan" and "0x10" are 0 too, an exponent too large
// is infinite); nothing after the four characters is read.
double field_value(std::string_view line, std::size_t column);

// The decimal number that the seven characters of a kilobyte field of `line` from `column`
// begin with, read as by field_value; nothing after the seven characters is read.
double kilobyte_value(std::string_view line, std::size_t column);

// The four characters' minutes rounded up to the next whole minute (decimal_number::rounded_up).
double rounded_minutes(std::string_view line, std::size_t column);

// Reads sortnet.log to its end and writes the report's header block, node lines and grand
// totals to state.report_file.
void accumulate_calls(run_state& state, std::FILE* sortnet);

} // namespace vantor
