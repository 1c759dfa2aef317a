// A self-contained HTML5 page: a title with lines of notes under it, a list of charts, each in
// its own section under its heading (drawn at a wide and a narrow size, of which the style sheet
// shows the one that suits the window), and a table with its totals, in a box that scrolls by
// mouse and keyboard with its first column in view. Inline CSS and SVG only: no script, and no
// file or font from anywhere else, so that the page can be mailed or served as it is. No date
// that the page writes breaks across lines.
//
// The page is polyglot: it is HTML5 and parses as XML as well (every element closed, attributes
// quoted, the XHTML and SVG namespaces declared), so that an XML parser can prove the SVG
// well-formed. Every text that reaches the page passes through html_escape (the cells of a markup
// column through the page that made them).
//
// The page is written as it is made: the table's rows are asked for one at a time and go out
// at once, so that a table of millions of rows is never held in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "page/svg_chart.h"

namespace nethist {

struct page_column {
    std::string heading;
    bool numeric = true; // right-aligned
    // The column's cells are markup that the page's writer made (escaped text, inline SVG) and
    // are written as they are; the heading is text all the same.
    bool markup = false;
};

// A heading over several columns ("Minutes" over To and From); empty text leaves them blank.
struct page_column_group {
    std::string heading;
    std::size_t span = 1;
};

// A table: its headings, then row_count rows of cells, each given by `row` when it is written,
// then the totals.
struct page_table {
    std::vector<page_column_group> column_groups; // none: a single heading row
    std::vector<page_column> columns;
    std::size_t row_count = 0;
    std::function<std::vector<std::string>(std::size_t)> row;
    std::vector<std::string> totals; // none: no totals row
};

struct page_content {
    std::string title;              // heading and window title
    std::vector<std::string> notes; // lines under the heading
    std::vector<chart_spec> charts; // in this order, before the table
    std::string table_heading;
    std::string table_class = "summary"; // of the table's section
    page_table table;
    std::string style; // rules of this page, after those of every page
};

// Writes the whole document to `out`, ending in a newline. Whether it all arrived is for the
// caller to find out from the stream.
void write_html_page(std::FILE* out, const page_content& content);

} // namespace nethist
