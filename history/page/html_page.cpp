// Implementation details: the page is written as polyglot markup, HTML5 that is also well-formed
// XML: <!DOCTYPE html>, <html> in the XHTML namespace, void elements closed with "/>", no other
// element self-closed outside the SVG, no named character references but the XML ones (and
// &#39;), and a style sheet free of '<' and '&'.
#include "page/html_page.h"

#include <string_view>

#include "page/html_text.h"

namespace nethist {
namespace {

const char* const style_sheet = R"(:root {
  color-scheme: light dark;
  --fg: #1c2126; --bg: #ffffff; --muted: #56606b; --grid: #dde2e7; --rule: #c9d0d7;
  --stripe: #f4f6f8;
  --sent: #2f6db5; --received: #e0881d; --to: #2e8b57; --from: #8a58c4;
}
@media (prefers-color-scheme: dark) {
  :root {
    --fg: #e4e8ec; --bg: #16191d; --muted: #9ba5af; --grid: #363d45; --rule: #414a54;
    --stripe: #1e2227;
    --sent: #6ea8ea; --received: #f3aa52; --to: #5dc58c; --from: #b693e8;
  }
}
body {
  margin: 1.5rem auto; padding: 0 1rem; max-width: 80rem;
  font: 15px/1.45 system-ui, sans-serif; color: var(--fg); background: var(--bg);
}
h1 { font-size: 1.45rem; margin: 0 0 0.3rem; }
h2 { font-size: 1.1rem; margin: 1.6rem 0 0.4rem; }
p.note { margin: 0.1rem 0; color: var(--muted); }
svg { display: block; width: 100%; height: auto; }
svg.narrow { display: none; }
.date { white-space: nowrap; }
svg text { fill: var(--muted); font-family: system-ui, sans-serif; }
svg .axis { stroke: var(--fg); stroke-width: 1; }
svg .grid { stroke: var(--grid); stroke-width: 1; }
.sent { fill: var(--sent); }
.received { fill: var(--received); }
.to { fill: var(--to); }
.from { fill: var(--from); }
g.bar:hover rect { opacity: 0.75; }
.break { stroke: var(--bg); stroke-width: 3; fill: none; }
.slot { fill: transparent; }
g.point:hover .slot { fill: var(--fg); fill-opacity: 0.12; }
.table-box { overflow: auto; max-height: 85vh; }
.table-box:focus-visible { outline: 2px solid var(--sent); outline-offset: 2px; }
thead { position: sticky; top: 0; z-index: 2; }
table {
  border-collapse: separate; border-spacing: 0; font-size: 13px;
  font-variant-numeric: tabular-nums;
}
th, td {
  padding: 0.2rem 0.35rem; border-bottom: 1px solid var(--rule); white-space: nowrap;
  background: var(--bg);
}
th { text-align: left; }
tr.groups th, tr.groups td { text-align: center; border-bottom: none; color: var(--muted); }
.n { text-align: right; }
tbody tr:nth-child(even) td { background: var(--stripe); }
tfoot td { font-weight: bold; border-top: 2px solid var(--fg); }
tfoot td:first-child { white-space: normal; }
tr > :first-child { position: sticky; left: 0; z-index: 1; }
@media (max-width: 40rem) {
  body { margin: 1rem auto; font-size: 14px; }
  th, td { padding: 0.15rem 0.3rem; }
  svg.wide { display: none; }
  svg.narrow { display: block; }
}
@media print {
  :root {
    --fg: #000000; --bg: #ffffff; --muted: #333333; --grid: #cccccc; --rule: #999999;
    --stripe: #f0f0f0;
    --sent: #2f6db5; --received: #e0881d; --to: #2e8b57; --from: #8a58c4;
  }
  body { margin: 0; max-width: none; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  section, table, tr { break-inside: avoid; }
  g.bar:hover rect { opacity: 1; }
  .table-box { overflow: visible; max-height: none; }
  thead, tr > :first-child { position: static; }
  svg.wide { display: block; }
  svg.narrow { display: none; }
}
)";

// Writes by length, so the text needs no terminating null. The result of fwrite is dropped here: a
// failure stays in the stream's error indicator, and later calls go on writing.
void put(std::FILE* out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

bool digits_at(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) {
        return false;
    }
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// The length of the date at `at` ("1994-03-14", with " 10:00" or " 10:00:00" after it), or 0.
std::size_t date_length(std::string_view text, std::size_t at) {
    if (!digits_at(text, at, 4) || text.substr(at + 4, 1) != "-" || !digits_at(text, at + 5, 2) ||
        text.substr(at + 7, 1) != "-" || !digits_at(text, at + 8, 2)) {
        return 0;
    }
    std::size_t length = 10;
    if (text.substr(at + length, 1) == " " && digits_at(text, at + length + 1, 2) &&
        text.substr(at + length + 3, 1) == ":" && digits_at(text, at + length + 4, 2)) {
        length += 6;
        if (text.substr(at + length, 1) == ":" && digits_at(text, at + length + 1, 2)) {
            length += 3;
        }
    }
    return length;
}

// Text as the page shows it: escaped, each date (and its time) in a span that never breaks, as
// a browser would otherwise break it at a hyphen.
std::string page_text(std::string_view text) {
    const std::string escaped = html_escape(text);
    std::string out;
    for (std::size_t at = 0; at < escaped.size();) {
        const bool starts = at == 0 || !digits_at(escaped, at - 1, 1);
        const std::size_t length = starts ? date_length(escaped, at) : 0;
        if (length > 0) {
            out += "<span class=\"date\">" + escaped.substr(at, length) + "</span>";
            at += length;
        } else {
            out += escaped[at++];
        }
    }
    return out;
}

void write_head(std::FILE* out, const page_content& content) {
    // The charset stands ahead of the title because a browser looks for it only near the start of
    // the document, and the title may hold characters beyond ASCII.
    put(out, "<!DOCTYPE html>\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n"
             "<head>\n"
             "<meta charset=\"utf-8\"/>\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
             "<meta name=\"color-scheme\" content=\"light dark\"/>\n"
             "<meta name=\"generator\" content=\"nethist\"/>\n");
    put(out, "<title>" + html_escape(content.title) + "</title>\n");
    put(out, "<style>\n");
    put(out, style_sheet);
    // Written after the common rules so that a page can override them. It is not escaped, since
    // HTML reads no references inside a style element, so a page's own rules also have to be free
    // of '<' and '&'.
    put(out, content.style);
    put(out, "</style>\n</head>\n");
}

void write_header(std::FILE* out, const page_content& content) {
    put(out, "<header>\n<h1>" + page_text(content.title) + "</h1>\n");
    for (const std::string& note : content.notes) {
        put(out, "<p class=\"note\">" + page_text(note) + "</p>\n");
    }
    put(out, "</header>\n");
}

// The chart at both its sizes: the style sheet shows the one that suits the window.
void write_chart(std::FILE* out, const chart_spec& chart) {
    put(out, "<section class=\"" + html_escape(chart.css_class) + "\">\n<h2>" +
                 page_text(chart.label) + "</h2>\n");
    put(out, svg_chart(chart, wide_chart));
    put(out, svg_chart(chart, narrow_chart));
    if (!chart.note.empty()) {
        put(out, "<p class=\"note\">" + page_text(chart.note) + "</p>\n");
    }
    put(out, "</section>\n");
}

// One row of cells, numeric ones right-aligned; the cells of a markup column as they are, unless
// they are headings, whose dates never break.
std::string table_row(const page_table& table, const char* tag,
                      const std::vector<std::string>& cells, bool headings = false) {
    std::string line = "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const bool numeric = i < table.columns.size() && table.columns[i].numeric;
        const bool markup = !headings && i < table.columns.size() && table.columns[i].markup;
        line += std::string("<") + tag + (numeric ? " class=\"n\"" : "") + ">" +
                (markup     ? cells[i]
                 : headings ? page_text(cells[i])
                            : html_escape(cells[i])) +
                "</" + tag + ">";
    }
    return line + "</tr>\n";
}

void write_table_head(std::FILE* out, const page_table& table) {
    put(out, "<thead>\n");
    if (!table.column_groups.empty()) {
        std::string line = "<tr class=\"groups\">";
        // A heading over columns that have none of their own is an empty data cell, which a
        // screen reader does not announce as a heading.
        for (const page_column_group& group : table.column_groups) {
            const char* tag = group.heading.empty() ? "td" : "th";
            line += std::string("<") + tag + " colspan=\"" +
                    svg_number(static_cast<std::uint64_t>(group.span)) + "\">" +
                    page_text(group.heading) + "</" + tag + ">";
        }
        put(out, line + "</tr>\n");
    }
    std::vector<std::string> headings;
    for (const page_column& column : table.columns) {
        headings.push_back(column.heading);
    }
    put(out, table_row(table, "th", headings, true));
    put(out, "</thead>\n");
}

void write_table(std::FILE* out, const page_content& content) {
    const page_table& table = content.table;
    // A table wider than the window scrolls in its box, its first column staying in view, and
    // the page around it stays put; the box takes the keyboard's focus, so that it can be
    // scrolled without a mouse, and is named by the heading over it.
    put(out, "<section class=\"" + html_escape(content.table_class) +
                 "\">\n<h2 id=\"table-heading\">" + page_text(content.table_heading) +
                 "</h2>\n<div class=\"table-box\" tabindex=\"0\" role=\"region\" "
                 "aria-labelledby=\"table-heading\">\n<table>\n");
    write_table_head(out, table);
    put(out, "<tbody>\n");
    for (std::size_t i = 0; i < table.row_count; ++i) {
        put(out, table_row(table, "td", table.row(i)));
    }
    put(out, "</tbody>\n");
    if (!table.totals.empty()) {
        put(out, "<tfoot>\n" + table_row(table, "td", table.totals) + "</tfoot>\n");
    }
    put(out, "</table>\n</div>\n</section>\n");
}

} // namespace

// Does not flush or close the stream, which stays the caller's. With no charts the table is the
// only section in main; the table's section is written even when it has no rows.
void write_html_page(std::FILE* out, const page_content& content) {
    write_head(out, content);
    put(out, "<body>\n");
    write_header(out, content);
    put(out, "<main>\n");
    for (const chart_spec& chart : content.charts) {
        write_chart(out, chart);
    }
    write_table(out, content);
    put(out, "</main>\n</body>\n</html>\n");
}

} // namespace nethist
