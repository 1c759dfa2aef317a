// range.dat and single.dat through the settings loading and the settings listing. The first byte
// of the input gives the length of range.dat (at most what follows it), the rest is single.dat.
//
// A slot is a piece of its file as read, so it may hold tabs and a newline of its own: the listing
// is checked against the pieces of the two files, not by counting separators.
#include "fuzz_support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "settings.h"

namespace {

using fuzzing::check;

constexpr std::size_t piece_limit = 11;

vantor::selection_slots default_slots() {
    vantor::selection_slots slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i] = i < 8 && i % 2 == 1 ? "65534" : "0";
    }
    return slots;
}

void load(std::string_view bytes, vantor::selection_slots& slots, std::size_t first,
          std::size_t count) {
    const fuzzing::input_file file(bytes);
    vantor::read_slot_pieces(file.get(), slots, first, count);
}

// The slots as the pieces of the file replace them: piece n of a file fills slot first + n - 1.
void expect(std::string_view bytes, vantor::selection_slots& slots, std::size_t first,
            std::size_t count) {
    const std::vector<std::string> pieces = fuzzing::text_lines(bytes, piece_limit);
    for (std::size_t i = 0; i < count && i < pieces.size(); ++i) {
        slots[first + i] = pieces[i];
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::as_text(data, size);
    const std::size_t range_size =
        input.empty() ? 0 : std::min<std::size_t>(static_cast<unsigned char>(input[0]), size - 1);
    const std::string_view range = input.substr(input.empty() ? 0 : 1, range_size);
    const std::string_view single = input.substr(std::min<std::size_t>(size, 1 + range_size));

    vantor::selection_slots slots = default_slots();
    load(range, slots, 0, 8);
    load(single, slots, 8, 10);

    vantor::selection_slots expected = default_slots();
    expect(range, expected, 0, 8);
    expect(single, expected, 8, 10);
    for (const std::string& slot : slots) {
        check(!slot.empty() && slot.size() <= piece_limit, "a slot holds 1 to 11 characters");
        check(slot.find('\n') == std::string::npos || slot.find('\n') == slot.size() - 1,
              "a slot holds a newline only at its end");
    }
    check(slots == expected, "the slots are the first pieces of range.dat and single.dat");

    const fuzzing::output_file out;
    vantor::print_settings_listing(slots, out.get());
    const std::string listing = out.text();
    check(listing.starts_with("02/10/94\n"), "the listing begins with its date line");
    check(listing.ends_with('\t'), "the listing ends with the tab after the last slot");
    std::string text = "02/10/94\n";
    for (const std::string& slot : slots) {
        text += slot + '\t';
    }
    check(listing == text, "the listing is every slot followed by a tab");
    return 0;
}
