// The messages and warnings of nethist, each worded in one place.
#include "diagnostics.h"

#include "file_message.h"
#include "net_log.h"
#include "text/outside_text.h"

namespace nethist {

namespace {

// A file's name or a setting in quotes, shown as every output shows outside text: a name may hold
// any byte, escape sequences too.
std::string in_quotes(std::string_view name) {
    return '"' + shown_argument(name) + '"';
}

// fputs takes the text as it is, so a percent sign in a file name is printed and not read as a
// format. It adds no line end: each caller brings its own.
void say(std::FILE* err, const std::string& text) {
    std::fputs(text.c_str(), err);
}

// An error that ends the run: `text` said on `err`, and `message` given back.
std::string say_error(std::FILE* err, std::string message, const std::string& text) {
    // The two strings differ on purpose: `text` carries the program's name and the line end for
    // the terminal, while `message` goes back bare for the caller to keep.
    say(err, text);
    return message;
}

std::string_view verb_of(file_trouble what) {
    // There is no default case, so a compiler that checks switches can point out a file_trouble
    // added without its verb.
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
    // Reached just by a value that is none of the enumerators.
    return "use";
}

// "from bytes 60, 180 and 300" or "from byte 60", and "and N more" past the ones listed.
template <typename Finding, typename Text>
std::string places_text(const listed_findings<Finding>& list, Text text) {
    // The list may hold fewer places than were counted. With 60, 180 and 300 listed out of 3 it
    // gives "60, 180 and 300"; out of 5 it gives "60, 180, 300 and 2 more".
    std::string out;
    const std::size_t listed = list.first.size();
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) {
            // " and " goes before the last place only when nothing follows it; otherwise the "and
            // N more" below closes the list.
            out += i + 1 == listed && list.count == listed ? " and " : ", ";
        }
        out += text(list.first[i]);
    }
    if (list.count > listed) {
        // Both counts are unsigned, so the subtraction relies on the test above it.
        out += " and " + std::to_string(list.count - listed) + " more";
    }
    return out;
}

std::string bytes_text(std::uint64_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// One line for the records read where a shift left them, one for the NUL bytes, one for the
// records whose stamps are damaged.
std::string shift_warning(std::string_view name, const record_places& places) {
    const listed_findings<record_shift>& shifts = places.shifts;
    // Singular or plural follows the full count of shifts, not how many of them are listed.
    const bool one = shifts.count == 1;
    const std::string where = places_text(shifts, [&](const record_shift& s) {
        // A shift of -7 at offset 120 reads "byte 120 by 7 bytes lost", one of 3 reads "by 3 bytes
        // added". With several shifts each place brings its own "from "; with one, the sentence
        // below supplies it.
        return std::string(one ? "" : "from ") + "byte " + std::to_string(s.offset) + " by " +
               bytes_text(static_cast<std::uint64_t>(s.shift < 0 ? -s.shift : s.shift)) +
               (s.shift < 0 ? " lost" : " added");
    });
    return "nethist: warning: the records of " + in_quotes(name) + " are shifted " +
           (one ? "from " : "in " + std::to_string(shifts.count) + " places: ") + where +
           "; they were read where they stand, and the damaged record" + (one ? "" : "s") +
           " before them (" + bytes_text(places.shift_bytes) + ") left out\n";
}

std::string zero_warning(std::string_view name, const record_places& places) {
    const listed_findings<byte_run>& runs = places.zero_runs;
    const std::string where =
        places_text(runs, [](const byte_run& run) { return std::to_string(run.offset); });
    // Bytes and runs are counted apart, so each picks its own wording: one run of 60 bytes gives
    // "holds 60 bytes of NUL from byte 120", and two runs give "holds 180 bytes of NUL in 2 runs,
    // from bytes 60 and 300".
    return "nethist: warning: " + in_quotes(name) + " holds " + bytes_text(places.zero_bytes) +
           " of NUL" +
           (runs.count == 1 ? " from byte "
                            : " in " + std::to_string(runs.count) + " runs, from bytes ") +
           where + " (blocks never written, as a power cut leaves them); " +
           (places.zero_bytes == 1 ? "it was" : "they were") + " left out\n";
}

std::string shapeless_warning(std::string_view name, const record_places& places) {
    const listed_findings<byte_run>& runs = places.shapeless_runs;
    const bool one = places.shapeless_records == 1;
    const std::string where =
        places_text(runs, [](const byte_run& run) { return std::to_string(run.offset); });
    // The verbs follow the number of records and the places follow the number of runs: three
    // records in one run read "3 records of ... have a damaged stamp from byte 60 on, and were
    // left out".
    return "nethist: warning: " + std::to_string(places.shapeless_records) +
           (one ? " record of " : " records of ") + in_quotes(name) + (one ? " has" : " have") +
           " a damaged stamp" +
           (runs.count == 1 ? " from byte "
                            : ", in " + std::to_string(runs.count) + " runs from bytes ") +
           where + " on, and " + (one ? "was" : "were") + " left out\n";
}

// "MESSAGE: REASON", or the message alone where no reason is known.
std::string with_reason(std::string message, std::string_view reason) {
    // An empty reason must not leave a colon with nothing after it. Any other passes through
    // shown_argument, as names do, because it can carry text from outside the program.
    if (!reason.empty()) {
        message += ": ";
        message += shown_argument(reason);
    }
    return message;
}

std::string say_file_trouble(std::FILE* err, file_trouble what, std::string_view name,
                             std::string_view reason) {
    const std::string line = files::could_not(verb_of(what), shown_argument(name));
    // The last character of could_not's line is dropped so that the reason can follow on the same
    // line; the line end is put back only in the text that is printed.
    const std::string message = with_reason(line.substr(0, line.size() - 1), reason);
    return say_error(err, message, "nethist: " + message + "\n");
}

} // namespace

std::string report_usage_error(std::FILE* err, std::string_view message) {
    // The message is written as it comes, so outside text in it needs shown_argument before the
    // call.
    return say_error(err, std::string(message),
                     "nethist: " + std::string(message) +
                         "\nTry 'nethist --help' for more information.\n");
}

std::string report_threads_setting(std::FILE* err, std::string_view setting, unsigned most) {
    // Only the wording is done here; the caller has already judged the setting. A setting of 0
    // with `most` at 64 gives: NETHIST_THREADS is "0", not a number of threads from 1 to 64.
    const std::string message = "NETHIST_THREADS is " + in_quotes(setting) +
                                ", not a number of threads from 1 to " + std::to_string(most);
    return say_error(err, message, "nethist: " + message + "\n");
}

std::string report_file_trouble(std::FILE* err, file_trouble what, std::string_view name,
                                const platform::system_error& reason, std::string_view hint) {
    std::string why = platform::system_error_text(reason);
    if (!hint.empty()) {
        // The separator is added only after a known system reason; without one the hint stands
        // alone as the reason. Where both are missing, `why` stays empty and with_reason adds
        // nothing.
        why += (why.empty() ? "" : "; ") + std::string(hint);
    }
    return say_file_trouble(err, what, name, why);
}

std::string archive_waiting_line(std::string_view name) {
    // The line is given back, not written, so it already holds the program's name and the line
    // end.
    return "nethist: waiting for another run to finish with " + in_quotes(name) + "\n";
}

std::string report_archive_busy(std::FILE* err, std::string_view name, long long seconds) {
    // The wait ran out without a system error to quote, so the reason is worded here.
    return say_file_trouble(err, file_trouble::not_locked, name,
                            "another run held its lock for more than " + std::to_string(seconds) +
                                " seconds");
}

void warn_not_kept(std::FILE* err, std::string_view name, const platform::ownership_lost& lost) {
    // This is a warning, so no message goes back to be kept as the run's error.
    say(err, "nethist: warning: " + files::could_not_keep(shown_argument(name), lost));
}

std::string report_archive_not_read(std::FILE* err, std::string_view name, bool cut,
                                    const platform::system_error& reason) {
    // `cut` goes first: when it is set, `reason` is not looked at.
    return say_file_trouble(err, file_trouble::not_read, name,
                            cut ? "it was cut short while it was read"
                                : platform::system_error_text(reason));
}

std::string report_no_archive(std::FILE* err, std::string_view name, std::uint64_t shapeless) {
    // The verb is part of this piece because the sentence goes on with "a call's date and time":
    // one record "lacks" it, while "not one of its 5 records of 60 bytes has" it. The wording
    // needs at least one record.
    const std::string records =
        shapeless == 1 ? "its one record of 60 bytes lacks"
                       : "not one of its " + std::to_string(shapeless) + " records of 60 bytes has";
    const std::string message = in_quotes(name) + " is no archive of calls: " + records +
                                " a call's date and time where netcollect writes them";
    return say_error(err, message, "nethist: " + message + "\n");
}

std::string report_output_not_written(std::FILE* err, const platform::system_error& reason) {
    const std::string message =
        with_reason("I could not write to standard output", platform::system_error_text(reason));
    return say_error(err, message, "nethist: " + message + "\n");
}

void warn_about(std::FILE* err, std::string_view name, const run_findings& findings) {
    const record_places& places = findings.places;
    // The wordings below have no form for a count of zero, so each is guarded by its own test. The
    // tests are independent, and one run can give several warnings.
    if (places.shifts.count > 0) {
        say(err, shift_warning(name, places));
    }
    if (places.zero_runs.count > 0) {
        say(err, zero_warning(name, places));
    }
    if (places.shapeless_runs.count > 0) {
        say(err, shapeless_warning(name, places));
    }
    // These are the bytes left after the last whole record: with records of 60 bytes, 10 bytes too
    // many at the end are reported as 10.
    if (places.torn_bytes > 0) {
        const bool one = places.torn_bytes == 1;
        say(err, "nethist: warning: " + in_quotes(name) + " ends in " +
                     std::to_string(places.torn_bytes) +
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
    // Unlike the records in the warnings above, these stay in the output as calls; just the amount
    // is replaced by 0.
    if (findings.wrong_amounts > 0) {
        const bool one = findings.wrong_amounts == 1;
        say(err, "nethist: warning: " + std::to_string(findings.wrong_amounts) +
                     (one ? " record of " : " records of ") + in_quotes(name) +
                     (one ? " holds an amount" : " hold amounts") + " that cannot be right; " +
                     (one ? "it was" : "they were") + " counted as 0\n");
    }
    // Exactly analysed_lines lines give no warning, since all of them are analysed. The archive is
    // not named because this concerns the log that was written.
    if (findings.net_log_lines > net_log::analysed_lines) {
        say(err, "nethist: warning: " + std::to_string(findings.net_log_lines) +
                     " net.log lines written; vantor analyses the first " +
                     std::to_string(net_log::analysed_lines) + "\n");
    }
}

} // namespace nethist
