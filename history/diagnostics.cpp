// The messages and warnings of nethist, each worded in one place.
#include "diagnostics.h"

#include "file_message.h"
#include "net_log.h"

namespace nethist {

namespace {

std::string in_quotes(std::string_view name) {
    std::string text(1, '"');
    text += name;
    text += '"';
    return text;
}

void say(std::FILE* err, const std::string& text) {
    std::fputs(text.c_str(), err);
}

// An error that ends the run: `text` said on `err`, and `message` given back.
std::string say_error(std::FILE* err, std::string message, const std::string& text) {
    say(err, text);
    return message;
}

std::string_view verb_of(file_trouble what) {
    switch (what) {
    case file_trouble::not_opened:
        return "open";
    case file_trouble::not_locked:
        return "lock";
    case file_trouble::not_read:
        return "read";
    case file_trouble::not_created:
        return "create";
    case file_trouble::not_written:
        return "write";
    }
    return "use";
}

// One line for the records that lost their place: how many, and where the runs of them begin.
std::string lost_place_warning(std::string_view name, const lost_places& lost) {
    const bool one = lost.records == 1;
    std::string text = "nethist: warning: " + std::to_string(lost.records) +
                       (one ? " record of " : " records of ") + in_quotes(name) +
                       (one ? " has lost its place" : " have lost their place");
    const std::size_t listed = lost.run_starts.size();
    text +=
        lost.runs == 1 ? " from byte " : " in " + std::to_string(lost.runs) + " runs, from bytes ";
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) {
            text += i + 1 == listed && lost.runs == listed ? " and " : ", ";
        }
        text += std::to_string(lost.run_starts[i]);
    }
    if (lost.runs > listed) {
        text += " and " + std::to_string(lost.runs - listed) + " more";
    }
    return text + " on (a byte lost or added before " + (one ? "it" : "them") + ") and " +
           (one ? "was" : "were") + " left out\n";
}

} // namespace

std::string report_usage_error(std::FILE* err, std::string_view message) {
    return say_error(err, std::string(message),
                     "nethist: " + std::string(message) +
                         "\nTry 'nethist --help' for more information.\n");
}

std::string report_threads_setting(std::FILE* err, std::string_view setting, unsigned most) {
    const std::string message = "NETHIST_THREADS is " + in_quotes(setting) +
                                ", not a number of threads from 1 to " + std::to_string(most);
    return say_error(err, message, "nethist: " + message + "\n");
}

std::string report_file_trouble(std::FILE* err, file_trouble what, std::string_view name) {
    const std::string line = files::could_not(verb_of(what), name);
    return say_error(err, line.substr(0, line.size() - 1), line);
}

std::string report_output_not_written(std::FILE* err) {
    return say_error(err, "I could not write to standard output",
                     "I could not write to standard output\n");
}

void warn_about(std::FILE* err, std::string_view name, const run_findings& findings) {
    if (findings.lost.records > 0) {
        say(err, lost_place_warning(name, findings.lost));
    }
    if (findings.torn_bytes > 0) {
        const bool one = findings.torn_bytes == 1;
        say(err, "nethist: warning: " + in_quotes(name) + " ends in " +
                     std::to_string(findings.torn_bytes) +
                     (one ? " byte that is" : " bytes that are") + " not a whole record; " +
                     (one ? "it was" : "they were") + " left out\n");
    }
    if (findings.bad_stamps > 0) {
        const bool one = findings.bad_stamps == 1;
        say(err, "nethist: warning: " + std::to_string(findings.bad_stamps) +
                     (one ? " record" : " records") + " of " + in_quotes(name) +
                     (one ? " has" : " have") + " no real date or time and " +
                     (one ? "was" : "were") + " left out\n");
    }
    if (findings.wrong_amounts > 0) {
        const bool one = findings.wrong_amounts == 1;
        say(err, "nethist: warning: " + std::to_string(findings.wrong_amounts) +
                     (one ? " record of " : " records of ") + in_quotes(name) +
                     (one ? " holds an amount" : " hold amounts") + " that cannot be right; " +
                     (one ? "it was" : "they were") + " counted as 0\n");
    }
    if (findings.net_log_lines > net_log::analysed_lines) {
        say(err, "nethist: warning: " + std::to_string(findings.net_log_lines) +
                     " net.log lines written; vantor analyses the first " +
                     std::to_string(net_log::analysed_lines) + "\n");
    }
}

} // namespace nethist
