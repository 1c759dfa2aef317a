// The quoting of the text fields of CSV rows.
#include "output/csv_field.h"

#include "output/output_text.h"

namespace nethist {

char* put_csv_field(char* at, std::string_view text) {
    bool plain = true;
    for (const char c : text) {
        plain = plain && c != ',' && c != '"' && c != '\r' && c != '\n';
    }
    if (plain) {
        return put_text(at, text);
    }
    *at++ = '"';
    // The whole field is copied between two quotes and each quote inside is written twice: the
    // three bytes a"b come out as the six bytes "a""b".
    for (const char c : text) {
        if (c == '"') {
            *at++ = '"';
        }
        *at++ = c;
    }
    *at++ = '"';
    return at;
}

std::string csv_field(std::string_view text) {
    // Room for the worst case, a text of quotes alone: three of them take 2 * 3 + 2 = 8 bytes. The
    // resize cuts off what was not used.
    std::string field(2 * text.size() + 2, '\0');
    field.resize(static_cast<std::size_t>(put_csv_field(field.data(), text) - field.data()));
    return field;
}

} // namespace nethist
