// Text as the HTML page holds it: any bytes made safe as text or attribute values, and numbers
// written as the SVG charts write their coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nethist {

// Text or attribute value made safe for the page: & < > " ' become references; a byte that is not
// part of valid UTF-8, and a control or non-character that HTML5 forbids, becomes U+FFFD.
std::string html_escape(std::string_view text);

// A number with at most three decimals and no trailing zeros: "12", "0.5", "-7.125".
std::string svg_number(double value);
std::string svg_number(std::uint64_t value);

} // namespace nethist
