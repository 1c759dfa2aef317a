// The character an output shows for a character of outside text (a name of the archive, a file
// name, an argument): itself, or a visible stand-in for a character that would act on the
// terminal or on the text around it instead of being seen.
//
// - A C0 control (U+0000-U+001F) is its control picture (U+2400-U+241F: ESC as "␛", BEL as
//   "␇"), DEL is "␡" (U+2421): they could retitle or recolour a terminal.
// - The line and paragraph separators U+2028 and U+2029 are "␤" (U+2424, the symbol for
//   newline): they end a line as a line feed does.
// - A C1 control (U+0080-U+009F) and a format character (general category Cf: the
//   bidirectional controls U+202A-U+202E, U+2066-U+2069, U+200E, U+200F and U+061C, the
//   zero-width spaces and joiners, the byte order mark, the soft hyphen, ...) is "�" (U+FFFD):
//   they have no picture, and a format character shows nothing itself while it changes how the
//   text after it is shown (an override turns "608" into "806").
// - So is every other default-ignorable code point: the Hangul fillers (U+115F, U+1160, U+3164,
//   U+FFA0), the combining grapheme joiner, the variation selectors, the tag characters and the
//   code points kept for more of them: letters or marks that show nothing, which would make a
//   name look blank or like another.
// Every stand-in takes one column.
#pragma once

namespace nethist {

char32_t visible_character(char32_t c);

} // namespace nethist
