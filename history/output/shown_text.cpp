// Turns the archive's names into UTF-8 with controls made visible, and keeps the forms of each
// name that the writers of the calls ask for.
#include "output/shown_text.h"

#include <cstring>

#include "output/csv_field.h"
#include "output/output_text.h"
#include "text/text_width.h"

namespace nethist {

void show_names(summary& s, text_encoding encoding) {
    for (summary_row& row : s.rows) {
        if (s.by == grouping::network) {
            row.name = shown_text(row.name, encoding);
        } else if (s.by == grouping::node) {
            row.name = shown_text(row.name, encoding);
            row.network = shown_text(row.network, encoding);
        }
    }
}

const shown_names::forms& shown_names::of(std::string_view bytes) {
    // Names are few; an archive of very many (a damaged one) starts the table afresh now and then.
    constexpr std::size_t most_known = 4096;
    if (known_.size() >= most_known) {
        known_.clear();
        recent_ = {};
    }
    auto [at, added] = known_.try_emplace(std::string(bytes));
    if (added) {
        forms& f = at->second;
        f.text = shown_text(bytes, encoding_);
        f.list_cell = fitted(f.text, 14);
        f.csv_field = csv_field(f.text);
    }
    return at->second;
}

const shown_names::forms& shown_names::of_network(const call& c) {
    static_assert(record_layout::network.offset == 0 && record_layout::network.width == 15);
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::memcpy(&first, c.record, 8);
    std::memcpy(&last, c.record + 7, 8);
    for (const recent& r : recent_) {
        if (r.first == first && r.last == last && r.shown != nullptr) {
            return *r.shown;
        }
    }
    const forms& shown = of(c.network());
    recent_[next_recent_] = {first, last, &shown};
    next_recent_ = (next_recent_ + 1) % recent_count;
    return shown;
}

} // namespace nethist
