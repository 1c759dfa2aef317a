// Orders network and node rows by kilobytes, calls, minutes or name, and folds the rest into
// one row of others.
#include "summary/row_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace nethist {

namespace {

double measure(const summary_row& row, row_order order) {
    double value = row.k_sent + row.k_received;
    if (order == row_order::calls) {
        value = static_cast<double>(row.calls());
    } else if (order == row_order::minutes) {
        value = row.minutes();
    }
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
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

std::vector<std::size_t> top_row_places(const summary& s, std::size_t count, row_order rank) {
    // A heap of the places kept, the one ranked last on top: a row that ranks above it takes its
    // place.
    const auto above = [&s, rank](std::size_t a, std::size_t b) {
        const double ma = measure(s.rows[a], rank);
        const double mb = measure(s.rows[b], rank);
        return ma > mb || (ma == mb && a < b);
    };
    std::vector<std::size_t> kept;
    kept.reserve(std::min(count, s.rows.size()));
    for (std::size_t i = 0; i < s.rows.size() && count > 0; ++i) {
        if (s.rows[i].others) {
            continue;
        }
        if (kept.size() == count) {
            if (!above(i, kept.front())) {
                continue;
            }
            std::pop_heap(kept.begin(), kept.end(), above);
            kept.pop_back();
        }
        kept.push_back(i);
        std::push_heap(kept.begin(), kept.end(), above);
    }
    std::sort_heap(kept.begin(), kept.end(), above);
    return kept;
}

void keep_top_rows(summary& s, std::size_t top, row_order order) {
    if (s.rows.size() <= top) {
        order_rows(s, order);
        return;
    }
    // Every row ranked, so that the rest adds up into the others in that rank; the top ones then
    // go back into name order when that is the order asked for.
    std::vector<std::size_t> places = top_row_places(s, s.rows.size(), order);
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
