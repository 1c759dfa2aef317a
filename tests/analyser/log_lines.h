// Builds net.log call lines in their fixed columns, for the analyser's tests.
#pragma once

#include <cstdio>
#include <string>

namespace vantor::testing {

// date "mm/dd/yy", time "hh:mm:ss"; numbers as the node's software prints them.
inline std::string call_line(const char* date, const char* time, const char* direction, int node,
                             int k_sent, int k_recd, int cps, double minutes, const char* network) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %s %-2s %5d  %6dK  %6dK  %4d     %4.1f      %s", date,
                  time, direction, node, k_sent, k_recd, cps, minutes, network);
    return line;
}

} // namespace vantor::testing
