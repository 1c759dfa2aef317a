// Horizontal bars for the last column of a summary table: one bar per row, scaled so that the
// largest row fills the column, the kilobytes sent drawn with one character and those received
// after them with another, so that the split shows.
//
// With the Unicode block characters a bar is measured in eighths of a cell: whole cells of the
// sent part are U+2588 (full block), whole cells of the received part U+2592 (medium shade), and a
// bar whose length is not a whole number of cells ends in the left block of that many eighths
// (U+2589 seven eighths ... U+258F one eighth). The split between the two parts falls on a cell
// boundary. With ASCII a bar is measured in whole cells of '#' (sent) and '=' (received).
//
// Every length is rounded the same way: to the nearest unit, halves up, and a row with any traffic
// is never shorter than one unit, so only a row without traffic has an empty bar. Amounts that
// are not above zero (none, or a negative or unreadable field) draw nothing.
#pragma once

#include <cstdint>
#include <string>

namespace nethist {

enum class bar_charset { unicode, ascii };

// A bar of at most width cells for a row of sent + received kilobytes, where largest is the
// largest sent + received of any row of the table. No trailing blanks: an empty row gives "".
std::string draw_bar(double sent, double received, double largest, int width, bar_charset charset);

// Number of units (eighths, or cells for ASCII) of a value on a scale where largest fills units,
// rounded as every bar is: to the nearest, halves up, and at least 1 for a value above zero.
std::uint64_t bar_units(double value, double largest, std::uint64_t units);

// The line under the table that says which character is which, ending in a newline.
std::string bar_legend(bar_charset charset);

} // namespace nethist
