#include "diagnostics.h"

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

std::string_view verb_of(file_failure what) {
    switch (what) {
    case file_failure::not_opened:
        return "open";
    case file_failure::not_locked:
        return "lock";
    case file_failure::not_read:
        return "read";
    case file_failure::not_created:
        return "create";
    case file_failure::not_written:
        return "write";
    }
    return "use";
}

} // namespace

void report_usage_error(std::FILE* err, std::string_view message) {
    say(err, "nethist: " + std::string(message) + "\nTry 'nethist --help' for more information.\n");
}

void report_threads_setting(std::FILE* err, std::string_view setting, unsigned most) {
    say(err, "nethist: NETHIST_THREADS is " + in_quotes(setting) +
                 ", not a number of threads from 1 to " + std::to_string(most) + "\n");
}

void report_file_failure(std::FILE* err, file_failure what, std::string_view name) {
    say(err, "I could not " + std::string(verb_of(what)) + " the file " + in_quotes(name) + "\n");
}

void report_output_not_written(std::FILE* err) {
    say(err, "I could not write to standard output\n");
}

void warn_about(std::FILE* err, std::string_view name, const run_findings& findings) {
    if (findings.torn_bytes > 0) {
        say(err, "nethist: warning: " + in_quotes(name) + " ends in " +
                     std::to_string(findings.torn_bytes) + " byte" +
                     (findings.torn_bytes == 1 ? "" : "s") +
                     " that are not a whole record; they were left out\n");
    }
    if (findings.bad_stamps > 0) {
        const bool one = findings.bad_stamps == 1;
        say(err, "nethist: warning: " + std::to_string(findings.bad_stamps) +
                     (one ? " record" : " records") + " of " + in_quotes(name) +
                     (one ? " has" : " have") + " no real date or time and " +
                     (one ? "was" : "were") + " left out\n");
    }
    if (findings.net_log_lines > vantor_line_limit) {
        say(err, "nethist: warning: " + std::to_string(findings.net_log_lines) +
                     " net.log lines written; vantor analyses the first " +
                     std::to_string(vantor_line_limit) + "\n");
    }
}

} // namespace nethist
