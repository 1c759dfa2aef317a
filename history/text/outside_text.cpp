// Outside text made safe to show: decoded, its acting characters replaced by visible ones.
#include "text/outside_text.h"

#include "text/normal_form.h"
#include "text/text_width.h"
#include "text/utf8.h"
#include "text/visible_character.h"

namespace nethist {

namespace {

std::string shown_characters(std::u32string_view characters) {
    std::string text;
    text.reserve(characters.size() * 2);
    for (const char32_t c : characters) {
        append_utf8(text, visible_character(c));
    }
    return text;
}

} // namespace

std::string shown_text(std::string_view bytes, text_encoding encoding) {
    // Decoding comes first because normalisation works on characters, not bytes: "e" and U+0301
    // leave here as U+00E9.
    return shown_characters(normal_form_c(decoded_text(bytes, encoding)));
}

std::string shown_argument(std::string_view text) {
    return shown_characters(decoded_text(text, text_encoding::utf8));
}

std::string echoed_argument(std::string_view text) {
    constexpr std::size_t most = 40;
    const std::string shown = shown_argument(text);
    return text_width(shown) <= most ? shown : std::string(cut_to_width(shown, most)) + "...";
}

} // namespace nethist
