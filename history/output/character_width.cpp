// The columns of a character, looked up in the generated tables of Unicode's widths.
#include "output/character_width.h"

#include "output/unicode_tables.h"

namespace nethist {

std::size_t character_width(char32_t c) {
    // Below the first combining mark every character but the soft hyphen takes a column: the
    // common case is decided without a search.
    if (c < 0x0300 && c != 0xAD) {
        return 1;
    }
    if (unicode_tables::contains(unicode_tables::zero_width, c)) {
        return 0;
    }
    return unicode_tables::contains(unicode_tables::double_width, c) ? 2 : 1;
}

} // namespace nethist
