// The exit statuses of nethist, below the run and the verify run that both end with them. A
// monitoring check (--check) ends with its own statuses (output/health_check.h).
#pragma once

namespace nethist {

inline constexpr int exit_ok = 0;
inline constexpr int exit_damage_found = 1; // --verify found damage of any kind
inline constexpr int exit_failure = 2; // a bad option or date, a file not opened, read or written

} // namespace nethist
