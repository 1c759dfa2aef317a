// The one reader of the numeric fields of the logs and the archive (kilobytes, characters per
// second, minutes), in vantor and in nethist alike. A field holds a decimal real number: blanks,
// an optional sign, digits with an optional decimal point and an optional exponent ("e" or "E",
// an optional sign and at least one digit). Reading stops at the first character that cannot
// continue that number, and a field without one reads as 0. Nothing else is a number here:
// "inf", "nan" and "0x10" read as their decimal beginning, which is 0 (no digit, or the 0
// before the "x").
#pragma once

#include <string_view>

namespace decimal_number {

// The value of the number `text` begins with, correctly rounded; 0 when it begins with none.
// An exponent too large for a double gives an infinity of the number's sign; the result is
// never a NaN.
double read(std::string_view text);

// The number `text` begins with rounded up to a whole number as vantor rounds a call's minutes to
// the next whole minute (nethist's --rounded too): the whole part of its digits, without the
// sign, one more when the number is greater than that (so a negative number gives its whole part
// without the sign).
double rounded_up(std::string_view text);

} // namespace decimal_number
