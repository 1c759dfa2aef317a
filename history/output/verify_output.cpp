// Writes what the verification of an archive found, as text for people or as JSON for scripts.
#include "output/verify_output.h"

#include <algorithm>
#include <cinttypes>

#include "calendar/calendar.h"
#include "output/json_text.h"
#include "output/shown_text.h"
#include "shell_word.h"

namespace nethist {

namespace {

// `text` in double quotes, every byte that is not printable ASCII as \xNN.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // A plain char may be signed, so a byte such as 0xe4 could compare as -28. As unsigned
        // char it is 228, above 0x7e, and it reaches snprintf as a value of two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            // The backslash is escaped as well as the quote, so that a literal backslash in a
            // field can be told from the start of a \xNN escape.
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7e) {
            // An escape takes five bytes with its NUL: the backslash, the x and two digits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Picks the word by the number: exactly 1 takes `one`, while 0 takes `many`, as in "0 records".
std::string count_of(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Begins a line of a findings list: the two spaces set it under the heading of its kind, and the
// finding's own words follow the colon.
std::string place_text(const record_place& at) {
    return "  record " + std::to_string(at.record) + " (byte " + std::to_string(at.offset) + "): ";
}

const char* field_name(record_field field) {
    switch (field) {
    case record_field::stamp:
        return "stamp";
    case record_field::direction:
        return "direction";
    case record_field::k_sent:
        return "kilobytes sent";
    case record_field::k_received:
        return "kilobytes received";
    case record_field::cps:
        return "characters per second";
    case record_field::minutes:
        return "minutes";
    }
    // Reached only by a value that is none of the enumerators. With no default label above, a
    // compiler can warn when a new enumerator has no case; field_key needs the same addition.
    return "";
}

// The JSON value for a field, kept apart from the words of field_name: scripts compare these
// strings, so a change here changes the format, while the words for people can be altered freely.
const char* field_key(record_field field) {
    switch (field) {
    case record_field::stamp:
        return "stamp";
    case record_field::direction:
        return "direction";
    case record_field::k_sent:
        return "k_sent";
    case record_field::k_received:
        return "k_received";
    case record_field::cps:
        return "cps";
    case record_field::minutes:
        return "minutes";
    }
    return "";
}

// "2 days 13:19:02", "1 day 00:00:01", "00:05:00".
std::string duration_text(std::int64_t seconds) {
    // For 220742 seconds, days is 2 and 47942 seconds are left: 13 hours, 19 minutes, 2 seconds.
    // The minutes and seconds can be taken from the whole number because a day is a whole number
    // of hours. `seconds` must not be negative: the parts would print with minus signs, and the
    // cast of the days below would give a huge count.
    const std::int64_t days = seconds / 86400;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02" PRId64 ":%02" PRId64 ":%02" PRId64,
                  seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60);
    return days == 0 ? std::string(clock)
                     : count_of(static_cast<std::uint64_t>(days), "day", "days") + " " + clock;
}

// Writes the findings held in `list.first`, one a line, and then how many more were counted than
// held: 25 counted and 10 held end with "and 15 more". `line` returns its text without a line end,
// which is added here.
template <typename Finding, typename Line>
void list_lines(std::string& out, const listed_findings<Finding>& list, Line line) {
    for (const Finding& finding : list.first) {
        out += line(finding) + "\n";
    }
    // The comparison also guards the unsigned subtraction below, which would wrap round if fewer
    // were counted than held.
    if (list.count > list.first.size()) {
        out += "  and " + std::to_string(list.count - list.first.size()) + " more\n";
    }
}

// The name is qualified so that argument-dependent lookup cannot bring in std::quoted for a
// standard string type. The field's bytes are shown as they stand in the file, escaped, since a
// damaged field may hold anything.
std::string field_line(const field_finding& f) {
    return place_text(f.at) + field_name(f.field) + " " + nethist::quoted(f.text);
}

std::string heading(const verify_report& r, std::string_view name) {
    std::string out = "\"" + shown_argument(name) +
                      "\": " + count_of(r.records, "record", "records") + " of 60 bytes";
    // What is left over when the records take 60 bytes each: 6010 bytes with 100 records give "and
    // 10 bytes more". The comparison comes before the subtraction because both numbers are
    // unsigned.
    if (r.bytes > r.records * 60) {
        out += " and " + count_of(r.bytes - r.records * 60, "byte", "bytes") + " more";
    }
    // Must return before the days are read: they are optional, and the line below dereferences
    // them without a test. A report with calls must therefore have both days set.
    if (r.calls == 0) {
        return out + ", no calls\n";
    }
    return out + ", " + count_of(r.calls, "call", "calls") + " from " +
           iso_date_of_day(*r.first_day) + " to " + iso_date_of_day(*r.last_day) + "\n";
}

// The sign of the shift says which way the records moved: -1 is written as "1 byte lost", 2 as "2
// bytes added". The sign is taken off before the cast to unsigned, which would otherwise turn -1
// into a huge number.
std::string shift_line(const record_shift& shift) {
    const auto moved = static_cast<std::uint64_t>(shift.shift < 0 ? -shift.shift : shift.shift);
    return place_text(place_at(shift.offset)) + count_of(moved, "byte", "bytes") +
           (shift.shift < 0 ? " lost, " : " added, ") + count_of(shift.left_out, "byte", "bytes") +
           " left out, then " + count_of(shift.records, "record", "records") +
           " read where they stand";
}

// The kinds of what lies between the records read: shifts, zero runs, damaged stamps, a torn
// tail.
int place_kinds_text(std::string& out, const record_places& p) {
    // Counts kinds of damage, not findings: three zero runs add one. The number goes back through
    // record_kinds_text to verify_report_text, whose closing line depends on it, so a new kind
    // must raise it as well as write its text.
    int kinds = 0;
    if (p.shifts.count > 0) {
        ++kinds;
        out += "shifted records: " + count_of(p.shifts.count, "shift", "shifts") +
               " (a byte lost or added), the records after each read where they stand and the "
               "damaged record before it left out (" +
               count_of(p.shift_bytes, "byte", "bytes") + ")\n";
        list_lines(out, p.shifts, shift_line);
    }
    if (p.zero_runs.count > 0) {
        ++kinds;
        out += "zero runs: " + count_of(p.zero_bytes, "NUL byte", "NUL bytes") + " in " +
               count_of(p.zero_runs.count, "run", "runs") +
               " (blocks never written, as a power cut leaves them)\n";
        list_lines(out, p.zero_runs, [](const byte_run& run) {
            return place_text(place_at(run.offset)) + count_of(run.bytes, "byte", "bytes");
        });
    }
    if (p.shapeless_runs.count > 0) {
        ++kinds;
        out += "damaged stamps: " + count_of(p.shapeless_records, "record", "records") + " in " +
               count_of(p.shapeless_runs.count, "run", "runs") +
               ", in their places, whose stamps have no record's shape\n";
        // The run holds its length in bytes, and these records stand in their places, 60 bytes
        // each: a run of 180 bytes is listed as 3 records.
        list_lines(out, p.shapeless_runs, [](const byte_run& run) {
            return place_text(place_at(run.offset)) + count_of(run.bytes / 60, "record", "records");
        });
    }
    // A file has one tail at most, so there is a byte count to test here and no list to write.
    if (p.torn_bytes > 0) {
        ++kinds;
        out += "torn tail: the last " + count_of(p.torn_bytes, "byte", "bytes") + " (from byte " +
               std::to_string(p.torn_offset) + ") " + (p.torn_bytes == 1 ? "is" : "are") +
               " not a whole record\n";
    }
    return kinds;
}

// The kinds of the records themselves: stamps, fields, amounts.
int record_kinds_text(std::string& out, const verify_report& r) {
    int kinds = place_kinds_text(out, r.places);
    // The three lists hold findings of one type, so one loop writes them all, in the order of this
    // table. The table refers to the lists in the report and copies none of them.
    const struct {
        const listed_findings<field_finding>& list;
        const char* what;
    } field_kinds[] = {{r.bad_stamps, "no real date or time"},
                       {r.unreadable_fields, "fields that do not read"},
                       {r.wrong_amounts, "amounts that cannot be right"}};
    for (const auto& kind : field_kinds) {
        if (kind.list.count > 0) {
            ++kinds;
            out +=
                std::string(kind.what) + ": " + count_of(kind.list.count, "call", "calls") + "\n";
            list_lines(out, kind.list, field_line);
        }
    }
    return kinds;
}

// The kinds of the order of the records: doubled runs, time order, gaps.
int order_kinds_text(std::string& out, const verify_report& r) {
    int kinds = 0;
    if (r.doubled_runs.count > 0) {
        ++kinds;
        out += "appended twice: " + count_of(r.doubled_runs.count, "run", "runs") + " of " +
               count_of(r.doubled_records, "record", "records") + " the same as earlier ones\n";
        list_lines(out, r.doubled_runs, [](const doubled_run& run) {
            return place_text(run.at) + count_of(run.records, "record", "records") +
                   ", the same as from record " + std::to_string(run.copy_of);
        });
    }
    // The heading dereferences largest_step_back without a test, so whoever fills the report must
    // set it whenever this count is above 0.
    if (r.out_of_order.count > 0) {
        ++kinds;
        out += "out of time order: " + count_of(r.out_of_order.count, "call", "calls") +
               " older than the call before, the largest step back " +
               duration_text(r.largest_step_back->seconds_back) + " at record " +
               std::to_string(r.largest_step_back->at.record) + "\n";
        list_lines(out, r.out_of_order, [](const step_back& step) {
            return place_text(step.at) + duration_text(step.seconds_back) + " back";
        });
    }
    if (r.gaps.count > 0) {
        ++kinds;
        out += "gaps of more than " +
               count_of(static_cast<std::uint64_t>(r.gap_days), "day", "days") + ": " +
               std::to_string(r.gaps.count) + "\n";
        // Both days of a gap are days without a call, so the count takes in both ends: day numbers
        // 3 to 5 make 5 - 3 + 1 = 3 days.
        list_lines(out, r.gaps, [](const day_gap& gap) {
            return "  " + iso_date_of_day(gap.first_day) + " to " + iso_date_of_day(gap.last_day) +
                   " (" +
                   count_of(static_cast<std::uint64_t>(gap.last_day - gap.first_day) + 1, "day",
                            "days") +
                   " without a call)";
        });
    }
    return kinds;
}

// Writes two members into an object that the caller has already begun, so that other members can
// follow in the same object.
void place_json(json_writer& w, const record_place& at) {
    w.key("record").number(at.record).key("offset").number(at.offset);
}

// Writes the member `key` as an object with the full count and the array of the findings held,
// which may be fewer than the count. The object is left open on purpose, so that the caller can
// add totals of its own; every call must be followed by an end_object, or the rest of the report
// would nest inside it.
template <typename Finding, typename Members>
void list_json(json_writer& w, std::string_view key, const listed_findings<Finding>& list,
               Members members) {
    w.line_break()
        .key(key)
        .begin_object()
        .key("count")
        .number(list.count)
        .key("listed")
        .begin_array();
    // `members` writes keys and values only; the braces of a finding belong to this loop.
    for (const Finding& finding : list.first) {
        w.begin_object();
        members(w, finding);
        w.end_object();
    }
    w.end_array();
}

void field_json(json_writer& w, const field_finding& f) {
    place_json(w, f.at);
    w.key("field").string(field_key(f.field)).key("text").string(f.text);
}

void place_kinds_json(json_writer& w, const record_places& p) {
    list_json(w, "shifts", p.shifts, [](json_writer& j, const record_shift& shift) {
        place_json(j, place_at(shift.offset));
        // Here the shift keeps its sign, negative for bytes lost, where the text report has a word
        // for it.
        j.key("shift").number(shift.shift).key("left_out").number(shift.left_out);
        j.key("records").number(shift.records);
    });
    w.key("bytes").number(p.shift_bytes).end_object();
    list_json(w, "zero_runs", p.zero_runs, [](json_writer& j, const byte_run& run) {
        place_json(j, place_at(run.offset));
        j.key("bytes").number(run.bytes);
    });
    w.key("bytes").number(p.zero_bytes).end_object();
    list_json(w, "damaged_stamps", p.shapeless_runs, [](json_writer& j, const byte_run& run) {
        place_json(j, place_at(run.offset));
        j.key("records").number(run.bytes / 60);
    });
    w.key("records").number(p.shapeless_records).end_object();
    // The key is there in every report, null when the file ends on a whole record, so a script
    // need not test whether it exists.
    w.line_break().key("torn_tail");
    if (p.torn_bytes > 0) {
        w.begin_object().key("offset").number(p.torn_offset).key("bytes").number(p.torn_bytes);
        w.end_object();
    } else {
        w.null();
    }
}

void record_kinds_json(json_writer& w, const verify_report& r) {
    place_kinds_json(w, r.places);
    list_json(w, "bad_stamps", r.bad_stamps, field_json);
    // These three lists have no totals to add, so the object that list_json left open is closed at
    // once.
    w.end_object();
    list_json(w, "unreadable_fields", r.unreadable_fields, field_json);
    w.end_object();
    list_json(w, "wrong_amounts", r.wrong_amounts, field_json);
    w.end_object();
}

void order_kinds_json(json_writer& w, const verify_report& r) {
    list_json(w, "doubled_runs", r.doubled_runs, [](json_writer& j, const doubled_run& run) {
        place_json(j, run.at);
        j.key("records").number(run.records).key("copy_of").number(run.copy_of);
    });
    w.key("records").number(r.doubled_records).end_object();
    list_json(w, "out_of_order", r.out_of_order, [](json_writer& j, const step_back& step) {
        place_json(j, step.at);
        j.key("seconds_back").number(step.seconds_back);
    });
    // Still inside the out_of_order object that list_json left open; the end_object after the null
    // branch closes it.
    w.key("largest_step_back");
    if (r.largest_step_back) {
        w.begin_object();
        place_json(w, r.largest_step_back->at);
        w.key("seconds_back").number(r.largest_step_back->seconds_back).end_object();
    } else {
        w.null();
    }
    w.end_object();
    list_json(w, "gaps", r.gaps, [](json_writer& j, const day_gap& gap) {
        j.key("first_date").string(iso_date_of_day(gap.first_day));
        j.key("last_date").string(iso_date_of_day(gap.last_day));
        // Counts both end days, as the text report does.
        j.key("days").number(gap.last_day - gap.first_day + 1);
    });
    w.key("more_than_days").number(r.gap_days).end_object();
}

// The line end that follows each record, as the report names it; nothing in the 60-byte layout.
std::string_view line_end_name(record_rule::record_end layout) {
    switch (layout) {
    case record_rule::record_end::none:
        return {};
    case record_rule::record_end::lf:
        return "LF";
    case record_rule::record_end::cr_lf:
        return "CR LF";
    }
    return {};
}

// The line that names a layout of line-ended records, and its mend.
std::string layout_line(const verify_notes& notes) {
    // Meant for a layout with line ends: for the plain one the name would be empty.
    // verify_report_text asks for this line only after testing the layout, and verify_report_json
    // does the same before layout_json.
    return "line ends: every record is followed by " + std::string(line_end_name(notes.layout)) +
           " (" + std::to_string(record_rule::stride_of(notes.layout)) +
           " bytes a record), read as 60-byte records; mend: " + notes.mend + "\n";
}

// Unlike torn_tail, this member is left out altogether when the records have no line ends.
void layout_json(json_writer& w, const verify_notes& notes) {
    w.line_break().key("line_ends").begin_object().key("end").string(line_end_name(notes.layout));
    w.key("record_bytes").number(record_rule::stride_of(notes.layout));
    w.key("mend").string(notes.mend).end_object();
}

// The command that writes every file read anew as one archive, each name one word of the shell
// ("-", standard input, read again as it was).
std::string mend_of(const verified_files& v) {
    // The files are named in the order they were read, which is the order in which the command
    // will read them again.
    std::string mend = "nethist --vtb mended.vtb";
    for (const verified_file& file : v.files) {
        mend += " " + (file.name == "-" ? file.name : shell::shell_word(shown_argument(file.name)));
    }
    return mend;
}

// Line ends after the records make a file unclean even when its report finds nothing wrong, since
// the file is not in the 60-byte layout. verify_report_json applies the same rule to its "clean"
// member.
bool file_clean(const verified_file& file) {
    return file.report.clean() && file.layout == record_rule::record_end::none;
}

std::string file_place_text(const verified_files& v, const file_place& at) {
    return "\"" + shown_argument(v.files[at.file].name) + "\" record " +
           std::to_string(at.at.record) + " (byte " + std::to_string(at.at.offset) + ")";
}

// The runs appended twice across the files, and the verdict over all of them.
std::string across_files_text(const verified_files& v) {
    std::string out;
    if (v.seam_runs.count > 0) {
        out += "appended twice across files: " + count_of(v.seam_runs.count, "run", "runs") +
               " of " + count_of(v.seam_records, "record", "records") +
               " the same as earlier ones of the files before; mend: " + mend_of(v) + "\n";
        // The lambda holds the whole set of files because a place across files is a file's number
        // and a place within it; the number must be an index into v.files.
        list_lines(out, v.seam_runs, [&](const seam_run& run) {
            return "  " + file_place_text(v, run.at) + ": " +
                   count_of(run.records, "record", "records") + ", the same as from " +
                   file_place_text(v, run.copy_of);
        });
    }
    const auto damaged = static_cast<std::uint64_t>(
        std::count_if(v.files.begin(), v.files.end(),
                      [](const verified_file& file) { return !file_clean(file); }));
    const std::string files = count_of(v.files.size(), "file", "files");
    // The verdict has four forms, by whether files are damaged in themselves and whether runs are
    // doubled across them. One damaged file of three with a doubled run gives "damage found in 1
    // of 3 files and across them".
    if (damaged == 0) {
        return out +
               (v.seam_runs.count == 0 ? "no damage found in " + files
                                       : "damage found across " + files) +
               "\n";
    }
    return out + "damage found in " + std::to_string(damaged) + " of " + files +
           (v.seam_runs.count == 0 ? "" : " and across them") + "\n";
}

// The prefix lets two places share one object: "" gives file, record and offset, and "copy_" gives
// copy_file, copy_record and copy_offset, so no key occurs twice.
void seam_place_json(json_writer& w, const verified_files& v, const file_place& at,
                     std::string_view prefix) {
    const std::string p(prefix);
    w.key(p + "file").string(shown_argument(v.files[at.file].name));
    w.key(p + "record").number(at.at.record).key(p + "offset").number(at.at.offset);
}

} // namespace

std::string verify_report_text(const verify_report& report, std::string_view name,
                               const verify_notes& notes) {
    std::string out = heading(report, name);
    const bool ended = notes.layout != record_rule::record_end::none;
    if (ended) {
        out += layout_line(notes);
    }
    const int kinds = record_kinds_text(out, report) + order_kinds_text(out, report);
    // Three endings: damage by the number of kinds; "no damage found"; or, for a file whose one
    // fault is its line ends, no closing line, since "no damage found" would contradict the layout
    // line above.
    if (kinds > 0) {
        out += "damage of " + count_of(static_cast<std::uint64_t>(kinds), "kind", "kinds") +
               " found\n";
    } else if (!ended) {
        out += "no damage found\n";
    }
    return out;
}

std::string verify_report_json(const verify_report& report, std::string_view name,
                               const verify_notes& notes) {
    std::string out;
    json_writer w(out);
    w.begin_object().key("format").string("nethist-verify/2");
    w.line_break().key("file").string(shown_argument(name)).key("bytes").number(report.bytes);
    w.key("records").number(report.records).key("calls").number(report.calls);
    w.key("first_date");
    report.first_day ? w.string(iso_date_of_day(*report.first_day)) : w.null();
    w.key("last_date");
    report.last_day ? w.string(iso_date_of_day(*report.last_day)) : w.null();
    const bool ended = notes.layout != record_rule::record_end::none;
    w.key("clean").boolean(report.clean() && !ended);
    if (ended) {
        layout_json(w, notes);
    }
    record_kinds_json(w, report);
    order_kinds_json(w, report);
    w.line_break().end_object();
    // The report ends with the brace and one newline. verify_files_json relies on that: it
    // overwrites this last character with a comma.
    return out + "\n";
}

bool verified_files::clean() const {
    return seam_runs.count == 0 && std::all_of(files.begin(), files.end(), file_clean);
}

std::string verify_files_text(const verified_files& verified) {
    // One command for the whole set, made once: the note in each file's report names all the
    // files, not just its own.
    const std::string mend = mend_of(verified);
    std::string out;
    for (const verified_file& file : verified.files) {
        out += verify_report_text(file.report, file.name, {file.layout, mend});
    }
    // A lone file's report already ends with its own verdict, and there is no other file to
    // compare it with.
    return verified.files.size() == 1 ? out : out + across_files_text(verified);
}

std::string verify_files_json(const verified_files& verified) {
    const std::string mend = mend_of(verified);
    // A single file gives the plain report, with its own "format" value and without the wrapping
    // object, so a script should look at "format" before anything else.
    if (verified.files.size() == 1) {
        const verified_file& file = verified.files.front();
        return verify_report_json(file.report, file.name, {file.layout, mend});
    }
    std::vector<std::string> names;
    for (const verified_file& file : verified.files) {
        names.push_back(file.name);
    }
    std::string out;
    // The document is put together from three pieces: this writer begins the outer object and
    // never ends it, the reports are added as finished text, and a second writer makes the members
    // after them.
    json_writer head(out);
    head.begin_object().key("format").string("nethist-verify-files/1");
    archive_members(head, names);
    head.key("clean").boolean(verified.clean());
    out += ",\n\"reports\":[\n";
    for (const verified_file& file : verified.files) {
        out += verify_report_json(file.report, file.name, {file.layout, mend});
        // Turns the newline that ends a report into the comma between array elements, then starts
        // a new line.
        out.back() = ',';
        out += '\n';
    }
    // Drops the comma and newline after the last report, as JSON allows no trailing comma. This
    // counts on at least one report having been written.
    out.resize(out.size() - 2);
    std::string rest;
    json_writer w(rest);
    // This object stands in for the one `head` left open: its opening brace is cut off below, and
    // its closing brace ends the whole document.
    w.begin_object();
    list_json(w, "doubled_runs", verified.seam_runs, [&](json_writer& j, const seam_run& run) {
        seam_place_json(j, verified, run.at, "");
        j.key("records").number(run.records);
        seam_place_json(j, verified, run.copy_of, "copy_");
    });
    // Goes into the doubled_runs object that list_json left open. The command is given only when
    // runs are doubled across files, and is null otherwise.
    w.key("records").number(verified.seam_records).key("mend");
    verified.seam_runs.count > 0 ? w.string(mend) : w.null();
    w.end_object().line_break().end_object();
    // substr(1) removes the second writer's opening brace. That writer put no comma before its
    // first member, so the one after the bracket separates it from the reports.
    return out + "]," + rest.substr(1) + "\n";
}

} // namespace nethist
