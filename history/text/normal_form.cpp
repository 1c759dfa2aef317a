// Decomposes, orders and composes text into normalisation form C by Unicode's tables.
#include "text/normal_form.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "text/unicode_tables.h"

namespace nethist {

namespace {

// The Hangul syllables: leading consonant, vowel and optional trailing consonant, by arithmetic.
constexpr char32_t syllable_first = 0xAC00;
constexpr char32_t leading_first = 0x1100;
constexpr char32_t vowel_first = 0x1161;
constexpr char32_t trailing_before = 0x11A7; // the trailing consonants follow it
constexpr char32_t leading_count = 19;
constexpr char32_t vowel_count = 21;
constexpr char32_t trailing_count = 28; // with "none"
constexpr char32_t syllable_count = leading_count * vowel_count * trailing_count;

const unicode_tables::decomposition* decomposition_of(char32_t c) {
    const auto& table = unicode_tables::decompositions;
    const auto* found = std::lower_bound(
        std::begin(table), std::end(table), c,
        [](const unicode_tables::decomposition& d, char32_t code) { return d.code < code; });
    return found != std::end(table) && found->code == c ? found : nullptr;
}

void decompose(char32_t c, std::u32string& out) {
    if (c >= syllable_first && c < syllable_first + syllable_count) {
        const char32_t s = c - syllable_first;
        out.push_back(static_cast<char32_t>(leading_first + s / (vowel_count * trailing_count)));
        out.push_back(static_cast<char32_t>(vowel_first +
                                            s % (vowel_count * trailing_count) / trailing_count));
        if (s % trailing_count != 0) {
            out.push_back(static_cast<char32_t>(trailing_before + s % trailing_count));
        }
        return;
    }
    const unicode_tables::decomposition* d = decomposition_of(c);
    if (d == nullptr) {
        out += c;
        return;
    }
    decompose(d->first, out);
    if (d->second != 0) {
        decompose(d->second, out);
    }
}

// The pairs that compose, sorted by the pair: the decompositions marked so, turned round.
struct composition {
    std::uint64_t pair;
    char32_t code;
};

std::uint64_t pair_of(char32_t first, char32_t second) {
    return (std::uint64_t{first} << 32) | second;
}

const std::vector<composition>& compositions() {
    static const std::vector<composition> table = [] {
        std::vector<composition> made;
        for (const auto& d : unicode_tables::decompositions) {
            if (d.composes != 0) {
                made.push_back({pair_of(d.first, d.second), d.code});
            }
        }
        std::sort(made.begin(), made.end(),
                  [](const composition& a, const composition& b) { return a.pair < b.pair; });
        return made;
    }();
    return table;
}

// The character that `first` and `second` compose into, or 0.
char32_t composed(char32_t first, char32_t second) {
    if (first >= leading_first && first < leading_first + leading_count && second >= vowel_first &&
        second < vowel_first + vowel_count) {
        return syllable_first +
               ((first - leading_first) * vowel_count + (second - vowel_first)) * trailing_count;
    }
    if (first >= syllable_first && first < syllable_first + syllable_count &&
        (first - syllable_first) % trailing_count == 0 && second > trailing_before &&
        second < trailing_before + trailing_count) {
        return first + (second - trailing_before);
    }
    const std::vector<composition>& table = compositions();
    const std::uint64_t pair = pair_of(first, second);
    const auto found = std::lower_bound(
        table.begin(), table.end(), pair,
        [](const composition& c, std::uint64_t wanted) { return c.pair < wanted; });
    return found != table.end() && found->pair == pair ? found->code : 0;
}

// The marks of each run of characters of classes other than 0 put in the order of their classes,
// those of one class kept in their order.
void order_marks(std::u32string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (combining_class(text[at]) == 0) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && combining_class(text[end]) != 0) {
            ++end;
        }
        std::stable_sort(
            text.begin() + static_cast<std::ptrdiff_t>(at),
            text.begin() + static_cast<std::ptrdiff_t>(end),
            [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); });
        at = end;
    }
}

// Each starter composed with every later character that is not blocked from it (by a character
// of its class or of class 0 between them) and composes with it.
void compose(std::u32string& text) {
    constexpr std::size_t none = std::u32string::npos;
    std::size_t starter = none;
    unsigned last_class = 0; // of the last character kept after the starter, 0 right after it
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char32_t c = text[at];
        const unsigned c_class = combining_class(c);
        if (starter != none && (last_class < c_class || last_class == 0)) {
            const char32_t both = composed(text[starter], c);
            if (both != 0) {
                text[starter] = both;
                continue;
            }
        }
        if (c_class == 0) {
            starter = kept;
        }
        last_class = c_class;
        text[kept++] = c;
    }
    text.resize(kept);
}

} // namespace

unsigned combining_class(char32_t c) {
    if (c < 0x300) {
        return 0;
    }
    const auto& table = unicode_tables::combining_classes;
    const auto* found = std::lower_bound(
        std::begin(table), std::end(table), c,
        [](const unicode_tables::class_range& r, char32_t code) { return r.last < code; });
    return found != std::end(table) && found->first <= c ? found->combining_class : 0;
}

std::u32string normal_form_c(std::u32string_view text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char32_t c) { return c < unicode_tables::normal_below; })) {
        return std::u32string(text);
    }
    std::u32string result;
    result.reserve(text.size() + 4);
    for (const char32_t c : text) {
        decompose(c, result);
    }
    order_marks(result);
    compose(result);
    return result;
}

} // namespace nethist
