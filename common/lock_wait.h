// A whole-run lock that says when it has to wait: a program that finds its file locked by
// another run tells the operator, after about a second, why it does nothing, instead of
// blocking a batch in silence.
#pragma once

#include <chrono>
#include <cstdio>
#include <string_view>

#include "platform.h"

namespace vantorel {

// How long a run waits for a lock before it says that it waits.
inline constexpr std::chrono::milliseconds lock_patience{1000};

// Takes the lock on `file` as platform::lock_file does. When another holder's lock still stands
// after `patience`, writes `waiting_line` (a whole line, with its newline) to `notices` once and
// goes on waiting; a lock granted sooner writes nothing.
platform::lock_status lock_or_say_waiting(std::FILE* file, platform::lock_mode mode,
                                          std::FILE* notices, std::string_view waiting_line,
                                          std::chrono::milliseconds patience = lock_patience);

} // namespace vantorel
