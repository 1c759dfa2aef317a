// Where a selection by network name took no call, whether the names read in another code page
// would have matched: an archive whose names are in cp850 read as cp437 shows "Ørestad-Net" as
// "¥restad-Net", and --network Ørestad finds nothing. The run then says which --encoding would
// have found calls, rather than leaving an empty output to be wondered at.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "archive/selection.h"

namespace nethist {

// Another reading of the names that the selection would take calls under.
struct other_encoding {
    text_encoding encoding = text_encoding::automatic;
    std::string network; // the first name it takes, as that code page shows it
};

// Reads the `size` bytes of the archive `file` (open in binary mode) once more for a call that
// `select` would take with another encoding than its own, trying the code pages in the order
// of --help; the first that takes one. Nothing where none does or the file cannot be read.
std::optional<other_encoding> encoding_that_selects(std::FILE* file, std::uint64_t size,
                                                    const selection& select);

// "nethist: note: --network took no call ...": the encoding `found` names, for `select`.
void note_other_encoding(std::FILE* err, const selection& select, const other_encoding& found);

} // namespace nethist
