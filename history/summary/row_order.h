// The rows of a network or node summary put in another order, and cut to the top ones with the
// rest in one row of others.
//
// Ties keep the summary's own order (network name, then node number), so that equal rows always
// come out the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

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

// Keeps the `top` rows of `s` that come first in `order` (by kilobytes when the order is by name),
// in `order`, and adds up the rest in one row marked others, with an empty label, at the end;
// no such row when `top` rows or fewer are there. The totals are not changed.
void keep_top_rows(summary& s, std::size_t top, row_order order);

} // namespace nethist
