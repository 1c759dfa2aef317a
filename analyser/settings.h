// The eighteen selection slots: short texts loaded over their defaults from range.dat (slots
// 0-7) and single.dat (slots 8-17) and shown by the "@" form of the command line. Nothing else
// in the analysis depends on them.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace vantor {

inline constexpr std::size_t slot_count = 18;
using selection_slots = std::array<std::string, slot_count>;

// Sets the defaults, then reads range.dat and single.dat from the current directory. A file that
// is missing or cannot be read leaves its slots at their defaults.
void load_selection_slots(selection_slots& slots);

// Replaces slots [first, first + count) by the pieces read from a file: one read takes at most
// 11 characters and stops after a newline, which the piece keeps.
void read_slot_pieces(std::FILE* file, selection_slots& slots, std::size_t first,
                      std::size_t count);

// "02/10/94", a newline, then every slot followed by a tab; no newline at the end.
void print_settings_listing(const selection_slots& slots, std::FILE* out);

} // namespace vantor
