// Implementation details: the page is written as polyglot markup, HTML5 that is also well-formed
// XML: <!DOCTYPE html>, <html> in the XHTML namespace, void elements closed with "/>", no other
// element self-closed outside the SVG, no named character references but the XML ones (and
// &#39;), and a style sheet free of '<' and '&'.
#include "page/html_page.h"

#include <string_view>

#include "page/html_text.h"

namespace nethist {
namespace {

// Writes a page_content as one document, front to back, straight to the stream: head with styles,
// header with notes, charts, then the table. Each helper closes the elements it opens, while
// write_html_page holds body and main open around them, so the order of its calls is the structure
// of the document. Text is escaped at the point where it is written; style rules, chart drawings
// and the cells of markup columns go out as they are. In the sheet below the print block comes
// last, so that its colours beat the dark scheme's at equal specificity.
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
  margin: 1.5rem auto; padding: 0 1rem; max-width: 72rem;
  font: 15px/1.45 system-ui, sans-serif; color: var(--fg); background: var(--bg);
}
h1 { font-size: 1.45rem; margin: 0 0 0.3rem; }
h2 { font-size: 1.1rem; margin: 1.6rem 0 0.4rem; }
p.note { margin: 0.1rem 0; color: var(--muted); }
svg { display: block; width: 100%; height: auto; }
svg text { fill: var(--muted); font-size: 12px; font-family: system-ui, sans-serif; }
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
thead { position: sticky; top: 0; background: var(--bg); }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: 0.2rem 0.6rem; border-bottom: 1px solid var(--rule); white-space: nowrap; }
th { text-align: left; }
tr.groups th { text-align: center; border-bottom: none; color: var(--muted); }
.n { text-align: right; }
tbody tr:nth-child(even) { background: var(--stripe); }
tfoot td { font-weight: bold; border-top: 2px solid var(--fg); }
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
  thead { position: static; }
}
)";

// Writes by length, so the text needs no terminating null. The result of fwrite is dropped here: a
// failure stays in the stream's error indicator, and later calls go on writing.
void put(std::FILE* out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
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
    put(out, "<header>\n<h1>" + html_escape(content.title) + "</h1>\n");
    for (const std::string& note : content.notes) {
        put(out, "<p class=\"note\">" + html_escape(note) + "</p>\n");
    }
    put(out, "</header>\n");
}

void write_chart(std::FILE* out, const chart_spec& chart) {
    put(out, "<section class=\"" + html_escape(chart.css_class) + "\">\n<h2>" +
                 html_escape(chart.label) + "</h2>\n");
    // The drawing is markup already; escaping it would show its source as text.
    put(out, svg_chart(chart));
    if (!chart.note.empty()) {
        put(out, "<p class=\"note\">" + html_escape(chart.note) + "</p>\n");
    }
    put(out, "</section>\n");
}

// One row of cells, numeric ones right-aligned; the cells of a markup column as they are, unless
// they are headings.
std::string table_row(const page_table& table, const char* tag,
                      const std::vector<std::string>& cells, bool headings = false) {
    std::string line = "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The bounds check lets a row have more cells than there are columns: the extra ones are
        // written as plain, escaped text, aligned left.
        const bool numeric = i < table.columns.size() && table.columns[i].numeric;
        // The heading of a markup column is ordinary text, such as the strip's dates in the health
        // page, so it has to be escaped although the cells below it are not.
        const bool markup = !headings && i < table.columns.size() && table.columns[i].markup;
        line += std::string("<") + tag + (numeric ? " class=\"n\"" : "") + ">" +
                (markup ? cells[i] : html_escape(cells[i])) + "</" + tag + ">";
    }
    return line + "</tr>\n";
}

void write_table_head(std::FILE* out, const page_table& table) {
    put(out, "<thead>\n");
    // Without groups the row is left out altogether, as an empty one would be a table row without
    // cells.
    if (!table.column_groups.empty()) {
        std::string line = "<tr class=\"groups\">";
        for (const page_column_group& group : table.column_groups) {
            // The spans are not checked against the columns; the page that fills the table has to
            // make them add up. The cast picks the integer overload of svg_number.
            line += "<th colspan=\"" + svg_number(static_cast<std::uint64_t>(group.span)) + "\">" +
                    html_escape(group.heading) + "</th>";
        }
        put(out, line + "</tr>\n");
    }
    std::vector<std::string> headings;
    for (const page_column& column : table.columns) {
        headings.push_back(column.heading);
    }
    // Going through table_row gives a heading the same alignment as its column, so a numeric
    // column is right-aligned from the top.
    put(out, table_row(table, "th", headings, true));
    put(out, "</thead>\n");
}

void write_table(std::FILE* out, const page_content& content) {
    const page_table& table = content.table;
    // A table wider than the window scrolls in its box, and the page around it stays put.
    put(out, "<section class=\"" + html_escape(content.table_class) + "\">\n<h2>" +
                 html_escape(content.table_heading) +
                 "</h2>\n<div class=\"table-box\">\n<table>\n");
    write_table_head(out, table);
    put(out, "<tbody>\n");
    // Asks for each row once, in ascending order, and drops its text once it is written, so memory
    // does not grow with the number of rows. The row function must be set if row_count is not
    // zero, because calling an empty std::function throws.
    for (std::size_t i = 0; i < table.row_count; ++i) {
        put(out, table_row(table, "td", table.row(i)));
    }
    put(out, "</tbody>\n");
    if (!table.totals.empty()) {
        // The totals follow the same column rules as the body, so a total in a markup column is
        // written unescaped too.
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
