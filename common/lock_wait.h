// A whole-run lock that says when it has to wait: a program that finds its file locked by
// another run tells the operator, after about a second, why it does nothing, instead of
// blocking a batch in silence.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform.h"

namespace vantorel {

// How long a run waits for a lock before it says that it waits.
inline constexpr std::chrono::milliseconds lock_patience{1000};

// How long a run that must end soon (a monitoring check, whose engine has a timeout of its own)
// waits for another run's lock before it gives up and says so.
inline constexpr std::chrono::milliseconds check_lock_bound{3000};

// How long a run waits for a file that another program holds open without sharing it.
inline constexpr std::chrono::milliseconds in_use_bound{60000};

// Opens `file` as platform::open_file does. Where another program has it open and shares it with
// no one (platform::is_in_use), tries again every 20 ms, writing `waiting_line` to `notices` once
// after `patience`, until `bound` has passed. The stream, or null with the system's reason of the
// last try in `reason`.
std::FILE* open_or_say_waiting(const std::filesystem::path& file, const char* mode,
                               std::FILE* notices, std::string_view waiting_line,
                               std::chrono::milliseconds bound, platform::system_error& reason,
                               std::chrono::milliseconds patience = lock_patience);

// Takes the lock on `file` as platform::lock_file does if it is granted within `bound`; nothing
// when another holder's lock still stands after it.
std::optional<platform::lock_status> lock_within(std::FILE* file, platform::lock_mode mode,
                                                 std::chrono::milliseconds bound);

// Takes the lock on `file` as platform::lock_file does. When another holder's lock still stands
// after `patience`, writes `waiting_line` (a whole line, with its newline) to `notices` once and
// goes on waiting; a lock granted sooner writes nothing.
platform::lock_status lock_or_say_waiting(std::FILE* file, platform::lock_mode mode,
                                          std::FILE* notices, std::string_view waiting_line,
                                          std::chrono::milliseconds patience = lock_patience);

} // namespace vantorel
