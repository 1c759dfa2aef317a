// The traffic of a node or of the whole run, as the accumulation totals it and the report writes
// it.
#pragma once

namespace vantor {

// Eight totals, in this order; the counts are reals too.
struct traffic_totals {
    double k_sent = 0.0;
    double k_recd = 0.0;
    double cps_sum = 0.0;
    double to_minutes = 0.0;
    double from_minutes = 0.0;
    double cps_calls = 0.0;
    double to_calls = 0.0;
    double from_calls = 0.0;
};

} // namespace vantor
