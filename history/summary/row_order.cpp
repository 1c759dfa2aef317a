// Orders network and node rows by kilobytes, calls, minutes or name, and folds the rest into
// one row of others.
#include "summary/row_order.h"

#include <algorithm>
#include <vector>

namespace nethist {

namespace {

double measure(const summary_row& row, row_order order) {
    switch (order) {
    case row_order::calls:
        return static_cast<double>(row.calls());
    case row_order::minutes:
        return row.minutes();
    case row_order::kilobytes:
    case row_order::name:
        break;
    }
    return row.k_sent + row.k_received;
}

} // namespace

std::optional<row_order> row_order_named(std::string_view name) {
    if (name == "name") {
        return row_order::name;
    }
    if (name == "kilobytes") {
        return row_order::kilobytes;
    }
    if (name == "calls") {
        return row_order::calls;
    }
    if (name == "minutes") {
        return row_order::minutes;
    }
    return std::nullopt;
}

void order_rows(summary& s, row_order order) {
    if (order == row_order::name) {
        return;
    }
    std::stable_sort(s.rows.begin(), s.rows.end(),
                     [order](const summary_row& a, const summary_row& b) {
                         return measure(a, order) > measure(b, order);
                     });
}

void keep_top_rows(summary& s, std::size_t top, row_order order) {
    if (s.rows.size() <= top) {
        order_rows(s, order);
        return;
    }
    // The rows are first ranked by the measure; the top ones then go back into name order when
    // that is the order asked for.
    const row_order rank = order == row_order::name ? row_order::kilobytes : order;
    std::vector<std::size_t> places(s.rows.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        places[i] = i;
    }
    std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
        return measure(s.rows[a], rank) > measure(s.rows[b], rank);
    });
    if (order == row_order::name) {
        std::sort(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(top));
    }
    std::vector<summary_row> rows;
    rows.reserve(top + 1);
    summary_row others;
    others.others = true;
    for (std::size_t i = 0; i < places.size(); ++i) {
        summary_row& row = s.rows[places[i]];
        if (i < top) {
            rows.push_back(std::move(row));
        } else {
            add_to_row(others, row);
        }
    }
    rows.push_back(std::move(others));
    s.rows = std::move(rows);
}

} // namespace nethist
