// Cumulative records of netlog.vtb for the tests, built field by field.
#pragma once

#include <string>
#include <vector>

namespace history_test {

struct record {
    std::string network = "Corvanet"; // up to 14 characters, spaces follow
    std::string node = "00417";
    std::string date = "94/03/14"; // yy/mm/dd
    std::string time = "12:00:00";
    std::string direction = "To";
    std::string sent = "   304K";
    std::string received = "   177K";
    std::string cps = "2400";
    std::string minutes = " 5.8";

    std::string bytes() const {
        std::string name = network;
        name.resize(15, ' ');
        return name + node + date + time + direction + sent + received + cps + minutes;
    }
};

// A record of every field given.
inline record make(const char* network, const char* node, const char* date, const char* time,
                   const char* direction, const char* sent, const char* received, const char* cps,
                   const char* minutes) {
    return {network, node, date, time, direction, sent, received, cps, minutes};
}

// A call at a date and time, of the default amounts.
inline record call_at(const char* network, const char* node, const char* date, const char* time,
                      const char* direction = "To") {
    record r;
    r.network = network;
    r.node = node;
    r.date = date;
    r.time = time;
    r.direction = direction;
    return r;
}

inline std::string archive(const std::vector<record>& records) {
    std::string bytes;
    for (const record& r : records) {
        bytes += r.bytes();
    }
    return bytes;
}

} // namespace history_test
