// The rows of a network or node summary put in another order, and cut to the top ones with the
// rest in one row of others: the one ranking of rows, for the table and for the charts of the
// page.
//
// A row ranks above another by more of the measure; ties keep the summary's own order (network
// name, then node number), so that equal rows always come out the same way; a measure that is not
// a number (a damaged figure) ranks below every other.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "summary/summary.h"

namespace nethist {

enum class row_order {
    name,      // the summary's own order
    kilobytes, // most kilobytes sent and received first
    calls,     // most calls first
    minutes,   // most minutes to and from first
};

// "name", "kilobytes", "calls", "minutes"; nothing for another text.
std::optional<row_order> row_order_named(std::string_view name);

// Puts the rows of `s` in `order` (a stable sort: ties stay in name order).
void order_rows(summary& s, row_order order);

// The places in s.rows of the `count` rows that rank first by `rank` (by kilobytes when it is by
// name), the first first; never a row of others. Only `count` places are held, however many rows
// there are.
std::vector<std::size_t> top_row_places(const summary& s, std::size_t count, row_order rank);

// Keeps the `top` rows of `s` that come first in `order` (by kilobytes when the order is by name),
// in `order`, and adds up the rest in one row marked others, with an empty label, at the end;
// no such row when `top` rows or fewer are there. The totals are not changed.
void keep_top_rows(summary& s, std::size_t top, row_order order);

} // namespace nethist
