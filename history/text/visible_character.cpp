// The visible stand-ins of controls, separators, format characters and the other invisible ones.
#include "text/visible_character.h"

#include "text/unicode_tables.h"

namespace nethist {

char32_t visible_character(char32_t c) {
    constexpr char32_t replacement = 0xFFFD;
    if (c < 0x20) {
        return 0x2400 + c; // the control pictures, in the order of the controls
    }
    if (c < 0x7F) {
        return c;
    }
    if (c == 0x7F) {
        return 0x2421;
    }
    if (c <= 0x9F) {
        return replacement;
    }
    if (c == 0x2028 || c == 0x2029) {
        return 0x2424;
    }
    return unicode_tables::contains(unicode_tables::invisible, c) ? replacement : c;
}

} // namespace nethist
