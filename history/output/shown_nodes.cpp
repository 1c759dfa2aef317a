// Joins the nodes that show the same text.
#include "output/shown_nodes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "output/shown_text.h"

namespace nethist {

namespace {

// Merges nodes, and summary rows, that would look identical in the output though their stored
// bytes differ. Both merges map a name to an index in a result vector: the first entry with a name
// is moved there and later ones are added to it. Names join two parts with a NUL so that different
// pairs cannot run together into one key. This helper drops the trailing spaces that pad the
// network field.
std::string_view network_of(const node_key& key) {
    std::string_view network(key.data(), record_layout::network.width);
    while (!network.empty() && network.back() == ' ') {
        network.remove_suffix(1);
    }
    return network;
}

// The calls of `from` added to those of `into`, the node with the smaller key.
void join(node_tally& into, node_tally& from) {
    // Keeping the smaller key makes the surviving node independent of the order of the input.
    if (std::memcmp(from.node.data(), into.node.data(), from.node.size()) < 0) {
        std::swap(into.node, from.node);
    }
    std::vector<int> days;
    // Both day lists must be sorted. A day in both counts once: {1, 3} and {3, 5} give {1, 3, 5}.
    std::set_union(into.days.begin(), into.days.end(), from.days.begin(), from.days.end(),
                   std::back_inserter(days));
    into.days = std::move(days);
    into.last = std::max(into.last, from.last);
    into.calls_to += from.calls_to;
    into.calls_from += from.calls_from;
    into.archive_calls_to += from.archive_calls_to;
    into.archive_calls_from += from.archive_calls_from;
    into.archive_k_sent += from.archive_k_sent;
    into.archive_k_received += from.archive_k_received;
}

} // namespace

std::string shown_node_name(const node_key& key, text_encoding encoding) {
    // A shown text holds no NUL (it shows as its picture): the two parts stay apart.
    return shown_text(network_of(key), encoding) + '\0' +
           shown_text(std::string_view(key.data() + record_layout::network.width,
                                       record_layout::node.width),
                      encoding);
}

std::vector<node_tally> one_per_shown_node(std::vector<node_tally> nodes, text_encoding encoding) {
    std::map<std::string, std::size_t> at_name;
    std::vector<node_tally> joined;
    joined.reserve(nodes.size());
    for (node_tally& n : nodes) {
        // joined.size() is the index that push_back fills if the name is new. Indexes stay valid
        // as the vector changes, and `at` locates the earlier entry otherwise.
        const auto [at, added] =
            at_name.try_emplace(shown_node_name(n.node, encoding), joined.size());
        if (added) {
            joined.push_back(std::move(n));
        } else {
            join(joined[at->second], n);
        }
    }
    // Sorting comes last because join may have given an entry a smaller key than it had when it
    // was placed.
    std::sort(joined.begin(), joined.end(), [](const node_tally& a, const node_tally& b) {
        return std::memcmp(a.node.data(), b.node.data(), a.node.size()) < 0;
    });
    return joined;
}

void join_rows_of_one_name(summary& s) {
    // Rows of time groupings are left as they are.
    if (is_time_grouping(s.by)) {
        return;
    }
    std::map<std::string, std::size_t> at_name;
    std::vector<summary_row> rows;
    rows.reserve(s.rows.size());
    for (summary_row& row : s.rows) {
        const auto [at, added] = at_name.try_emplace(row.name + '\0' + row.network, rows.size());
        if (added) {
            rows.push_back(std::move(row));
        } else {
            add_to_row(rows[at->second], row);
        }
    }
    s.rows = std::move(rows);
}

} // namespace nethist
