// The writers of report.net: the title and header block, the node lines, the grand totals and
// the ratios, each in its fixed columns.
#include "report.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "version.h"

namespace vantor {

namespace {

constexpr double threshold = 0.02;

constexpr const char* rule_line =
    "==============================================================================\n";

// Sunday comes first because c_encoding numbers the weekdays from Sunday as 0.
constexpr std::array<const char*, 7> weekday_names = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

double raised(double value, double floor, double substitute) {
    return value < floor ? substitute : value;
}

} // namespace

std::string date_text(const platform::local_time& time) {
    const auto name = [](const auto& names, unsigned index) {
        return index < names.size() ? names[index] : "???";
    };
    const std::chrono::year_month_day date{std::chrono::year(time.year),
                                           std::chrono::month(static_cast<unsigned>(time.month)),
                                           std::chrono::day(static_cast<unsigned>(time.day))};
    const unsigned weekday =
        date.ok() ? std::chrono::weekday(std::chrono::sys_days(date)).c_encoding() : 7;
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%s %s %02d %02d:%02d:%02d %4d\n",
                  name(weekday_names, weekday),
                  name(month_names, static_cast<unsigned>(time.month - 1)), time.day, time.hour,
                  time.minute, time.second, time.year);
    return text.data();
}

void write_header_block(run_state& state, std::string_view header_line) {
    // The title's format has no newline of its own; date_text supplies it.
    std::fprintf(state.report_file,
                 "    ** NETWORK TRAFFIC SUMMARY ** Vantorel v" VANTOREL_VERSION " ** %s",
                 date_text(state.local_time()).c_str());
    // Written by length, since a string_view need not end in a NUL.
    std::fwrite(header_line.data(), 1, header_line.size(), state.report_file);
    std::fputs(
        state.round_times == 1
            ? "===============================================Times rounded to next minute===\n"
            : "===============================================Times are actual connect time==\n",
        state.report_file);
    std::fputs("  *Identification*      *Data Transfer*          *Minutes*         *Calls*    \n",
               state.report_file);
    std::fputs("Node #  Network name  K-Sent K-Recd Av.cps    To  From  Total   To From Total \n",
               state.report_file);
    std::fputs(rule_line, state.report_file);
}

// The totals come by value, so the adjustments below never reach the caller's sums.
void write_node_line(run_state& state, std::string_view node_number, std::string_view node_network,
                     traffic_totals t) {
    // Calls with a cps of 0 are not counted in cps_calls, so a node may have none; a divisor of 1
    // then makes its average 0. Calls at 240, 0 and 230 average 470 / 2 = 235.0.
    t.cps_calls = raised(t.cps_calls, 1, 1);
    t.k_sent = raised(t.k_sent, threshold, 0);
    t.k_recd = raised(t.k_recd, threshold, 0);
    t.cps_sum = raised(t.cps_sum, threshold, 0);
    t.to_minutes = raised(t.to_minutes, threshold, 0);
    t.from_minutes = raised(t.from_minutes, threshold, 0);
    // The %s conversions need terminated strings, which the views do not promise.
    const std::string number(node_number);
    const std::string network(node_network);
    // Whole minutes when they are rounded, one decimal when they are actual connect times.
    const char* format =
        state.round_times == 1
            ? "%-6s %-15s%s%6.0f %6.0f %6.1f %5.0f %5.0f %6.0f %4.0f %4.0f %5.0f\n"
            : "%-6s %-15s%s%6.0f %6.0f %6.1f %5.1f %5.1f %6.1f %4.0f %4.0f %5.0f\n";
    std::fprintf(state.report_file, format, number.c_str(), network.c_str(), "", t.k_sent, t.k_recd,
                 t.cps_sum / t.cps_calls, t.to_minutes, t.from_minutes,
                 t.to_minutes + t.from_minutes, t.to_calls, t.from_calls,
                 t.to_calls + t.from_calls);
}

// Values that serve as divisors get a nonzero substitute instead of 0, so a run without calls
// still prints finite ratios. The caller passes a node_count of 0 when no record was read, and N
// then becomes 1.
void write_grand_totals(run_state& state, traffic_totals t, double node_count) {
    const double C = raised(t.cps_calls, 1, 1);
    const double N = raised(node_count, 1, 1);
    const double S = raised(t.k_sent, threshold, 0);
    const double R = raised(t.k_recd, threshold, 0.01);
    const double P = raised(t.cps_sum, threshold, 0);
    const double T = raised(t.to_minutes, threshold, 0);
    const double F = raised(t.from_minutes, threshold, 0.1);
    const double I = raised(t.from_calls, 1, 0.1);
    const double O = raised(t.to_calls, 1, 0.1);
    // No floor is applied here: period_days counts both end dates, so a log within a single day
    // gives 1.
    const double D = static_cast<double>(state.day_count);

    std::fputs(rule_line, state.report_file);
    const char* format = state.round_times == 1
                             ? "%s%6.0f %6.0f %6.1f %5.0f %5.0f %6.0f %4.0f %4.0f %5.0f\n"
                             : "%s%6.0f %6.0f %6.1f %5.1f %5.1f %6.1f %4.0f %4.0f %5.0f\n";
    // The label is 22 characters wide, the same as the node number, space and network name of a
    // node line, which keeps the figures under their columns.
    std::fprintf(state.report_file, format, "    Grand Totals      ", S, R, P / C, T, F, T + F, O,
                 I, O + I);
    std::fputs(rule_line, state.report_file);
    std::fprintf(state.report_file,
                 "TOT. K: %8.0f | NODES:    %8.0f | SNDK/RECK: %7.3f | SEND/NODE:%7.2f\n", S + R, N,
                 S / R, S / N);
    std::fprintf(state.report_file,
                 "K/CALL:  %7.2f | K/NODE:   %8.2f | CALLOUT/IN:%7.2f | RECD/NODE:%7.2f\n",
                 (S + R) / (O + I), (S + R) / N, O / I, R / N);
    std::fprintf(state.report_file,
                 "K/MIN:   %7.2f | MIN/NODE: %8.3f | MIN.OUT/IN:%7.2f | OUT/NODE: %7.3f\n",
                 (S + R) / (T + F), (T + F) / N, T / F, O / N);
    std::fprintf(state.report_file,
                 "MIN/CALL:  %4.3f | CALL/NODE: %7.3f | MIN/OUT:  %8.3f | MIN/IN:   %7.3f\n",
                 (T + F) / (O + I), (O + I) / N, T / O, F / I);
    // The second figure is calls per node per day: 60 calls over 5 nodes and 3 days give 20.00 and
    // then 4.00.
    std::fprintf(state.report_file,
                 "CALL/DAY: %6.2f | NODE/DAY: %8.2f | SNDK/DAY: %8.2f | RECK/DAY: %7.2f\n",
                 (O + I) / D, (O + I) / N / D, S / D, R / D);
    std::fputs(rule_line, state.report_file);
}

} // namespace vantor
