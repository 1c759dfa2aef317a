#include "page/summary_page.h"

#include <cstdio>

#include "page/html_page.h"
#include "output/summary_table.h"

namespace nethist {

std::string summary_page(const summary& s, std::string_view file_name, const selection& selected) {
    const summary_cells cells = summary_table_cells(s);
    page_content content;
    content.group_noun = std::string(grouping_name(s.by));
    content.title =
        "Network traffic history of " + std::string(file_name) + " by " + content.group_noun;
    content.notes = {period_text(s.totals), selection_text(selected),
                     s.rounded ? "Times rounded to next minute" : "Times are actual connect time"};
    for (const auto& [heading, span] : cells.heading_groups) {
        content.table.column_groups.push_back({heading, span});
    }
    for (std::size_t i = 0; i < cells.headings.size(); ++i) {
        content.table.columns.push_back({cells.headings[i], i >= cells.first_figure});
    }
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const summary_row& row = s.rows[i];
        const std::vector<std::string>& line = cells.rows[i];
        content.groups.push_back(
            {s.by == grouping::node ? row.label + " " + row.network : row.label,
             {row.k_sent, line[cells.k_sent]},
             {row.k_received, line[cells.k_received]},
             {static_cast<double>(row.calls_to), line[cells.calls_to]},
             {static_cast<double>(row.calls_from), line[cells.calls_from]}});
    }
    content.table.rows = cells.rows;
    content.table.totals = cells.totals;
    return html_page(content);
}

page_result write_page_file(const std::string& path, const std::string& page) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return page_result::not_created;
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? page_result::written : page_result::not_written;
}

} // namespace nethist
