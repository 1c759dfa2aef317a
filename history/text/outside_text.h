// The one rule for outside text (the archive's names, file names, every argument a message
// echoes): decoded to Unicode and written as UTF-8, with every character that would act on the
// terminal or on the text around it made visible (visible_character.h), so that none reaches
// an output or a message raw.
#pragma once

#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace nethist {

// The text of `bytes` read in `encoding`, in normalisation form C (normal_form.h: names that show
// the same are one text), as UTF-8 with controls and invisible characters made visible: what
// every output writes for a name of the archive, and what tells nodes and networks apart.
std::string shown_text(std::string_view bytes, text_encoding encoding);
// Text the user gave (an option's argument, a file name) the same way, but as typed (not
// normalised, so that a file name is the file's): UTF-8, a byte that is not in a well-formed
// sequence shown as U+FFFD.
std::string shown_argument(std::string_view text);
// An argument as a message echoes it: shown_argument, whole up to 40 columns, else its first 40
// and "...", so that a run given a huge argument by mistake answers with one short line.
std::string echoed_argument(std::string_view text);

} // namespace nethist
