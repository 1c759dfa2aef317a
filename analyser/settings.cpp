// The selection slots: their defaults, the two files read over them, and their listing.
#include "settings.h"

#include "line_reader.h"
#include "unique_file.h"

namespace vantor {

namespace {

constexpr std::size_t piece_limit = 11;

void load_file(const char* name, selection_slots& slots, std::size_t first, std::size_t count) {
    const files::unique_file file = files::open(name, "rb");
    if (file) {
        read_slot_pieces(file.get(), slots, first, count);
    }
}

} // namespace

void read_slot_pieces(std::FILE* file, selection_slots& slots, std::size_t first,
                      std::size_t count) {
    line_reader reader(file, piece_limit);
    std::string piece;
    for (std::size_t i = 0; i < count && first + i < slots.size() && reader.next(piece); ++i) {
        slots[first + i] = piece;
    }
}

void load_selection_slots(selection_slots& slots) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // range.dat holds pairs of low and high bounds; single.dat single values.
        slots[i] = (i < 8 && i % 2 == 1) ? "65534" : "0";
    }
    load_file("range.dat", slots, 0, 8);
    load_file("single.dat", slots, 8, 10);
}

void print_settings_listing(const selection_slots& slots, std::FILE* out) {
    std::fputs("02/10/94\n", out);
    for (const std::string& slot : slots) {
        std::fwrite(slot.data(), 1, slot.size(), out);
        std::fputc('\t', out);
    }
}

} // namespace vantor
