// The exit statuses of the three programs, one vocabulary for all of them: a scheduler or a batch
// file that runs them tells success from failure alike. nethist's monitoring check (--check) ends
// with the statuses of the monitoring plugins instead (output/health_check.h).
#pragma once

namespace exit_status {

inline constexpr int ok = 0; // the run did what it was asked: a report, an append, an output
inline constexpr int damage_found = 1; // nethist --verify: the archive holds damage of some kind
// A file could not be opened, read or written, or (nethist) an option or a date is wrong;
// vantor's usage text shown ends with it too.
inline constexpr int failure = 2;
inline constexpr int unknown_switch = 3; // vantor: a switch letter other than A or R

} // namespace exit_status
