// Implementation details: the archive is read in blocks at places (read_at), so that the open
// stream of the run is left as it is; records are taken where they stand in their places, as a
// whole archive has them (records that lost their place are left to the run's own warnings).
#include "encoding_hint.h"

#include <array>
#include <vector>

#include "archive/call_record.h"
#include "platform.h"
#include "record_layout.h"
#include "text/outside_text.h"

namespace nethist {

namespace {

constexpr std::size_t record_size = record_layout::record_size;
constexpr std::size_t block_records = 2048;

// The code pages tried, as --help lists them, and their names for --encoding.
struct named_encoding {
    text_encoding encoding;
    const char* name;
};
constexpr std::array<named_encoding, 6> tried = {{{text_encoding::cp437, "cp437"},
                                                  {text_encoding::cp850, "cp850"},
                                                  {text_encoding::cp866, "cp866"},
                                                  {text_encoding::cp1252, "cp1252"},
                                                  {text_encoding::latin1, "latin1"},
                                                  {text_encoding::utf8, "utf-8"}}};

const char* name_of(text_encoding encoding) {
    for (const named_encoding& e : tried) {
        if (e.encoding == encoding) {
            return e.name;
        }
    }
    return "auto";
}

// The first of the encodings other than the selection's own under which it takes `c`.
std::optional<text_encoding> taking(const selection& select, const call& c) {
    selection other = select;
    for (const named_encoding& e : tried) {
        if (e.encoding == select.encoding) {
            continue;
        }
        other.encoding = e.encoding;
        if (selects(other, c)) {
            return e.encoding;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<other_encoding> encoding_that_selects(std::FILE* file, std::uint64_t size,
                                                    const selection& select) {
    std::vector<char> block(block_records * record_size);
    for (std::uint64_t at = 0; at + record_size <= size; at += block.size()) {
        const std::optional<std::size_t> got =
            platform::read_at(file, at, block.data(), block.size());
        if (!got) {
            return std::nullopt;
        }
        for (std::size_t offset = 0; offset + record_size <= *got; offset += record_size) {
            call c;
            if (read_call(record_bytes(block.data() + offset, record_size), c) !=
                record_kind::call) {
                continue;
            }
            if (const std::optional<text_encoding> encoding = taking(select, c)) {
                return other_encoding{*encoding, shown_text(c.network(), *encoding)};
            }
        }
        if (*got < block.size()) {
            break;
        }
    }
    return std::nullopt;
}

void note_other_encoding(std::FILE* err, const selection& select, const other_encoding& found) {
    const std::string line = "nethist: note: --network took no call with the names read as " +
                             std::string(name_of(select.encoding)) + "; read as " +
                             name_of(found.encoding) + ", it takes the calls of \"" +
                             found.network + "\" (--encoding " + name_of(found.encoding) + ")\n";
    std::fputs(line.c_str(), err);
}

} // namespace nethist
