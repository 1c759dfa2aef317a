// Implementation details: the workers of the scan note where the records they take stand, as
// runs (output/record_runs.h), and each segment's runs join the file's, in file order, in the
// segment's first turn; the file is written once every archive is read, its records read again
// from the archives, which stay open and locked until then. The records a pipe gives are taken
// into a temporary file as they are read, for a pipe cannot be read again.
#include "archive_run.h"

#include <deque>
#include <span>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_scan.h"
#include "archive/selection.h"
#include "calendar/calendar.h"
#include "call_consumer.h"
#include "diagnostics.h"
#include "exit_status.h"
#include "output/archive_output.h"
#include "output/output_file.h"
#include "record_layout.h"

namespace nethist {

namespace {

constexpr std::size_t record_size = record_layout::record_size;
// Records of a segment, whose runs join the file's at its end.
constexpr std::size_t segment_records = 16384;

// Which records the selection takes. A call is taken as every output takes it; a record that is
// no call (no real date, no decimal point in its minutes) keeps its place in the key order and
// is taken where it lies within the days selected, when no other criterion is set.
class record_choice {
  public:
    explicit record_choice(const selection& s) : select_(s), every_(selects_every_call(s)) {
        const civil_date first = date_of_day(s.first_day.value_or(0));
        // Up to the first key of the day after the last: a 30 February lies within February.
        const civil_date after = date_of_day(s.last_day.value_or(0) + 1);
        low_ = s.first_day ? date_key(first.year, first.month, first.day, 0) : 0;
        high_ = s.last_day ? date_key(after.year, after.month, after.day, 0) : UINT32_MAX;
        days_only_ =
            s.network_prefix.empty() && !s.node_number && s.direction == direction_choice::any;
    }

    bool takes(const char* record, call& c) const {
        if (every_) {
            return true;
        }
        const record_kind kind = read_call(record_bytes(record, record_size), c);
        if (kind == record_kind::call) {
            return selects(select_, c);
        }
        const std::uint32_t key = record_key(record);
        return days_only_ && key >= low_ && key < high_;
    }

  private:
    const selection& select_;
    bool every_;
    bool days_only_ = true;
    std::uint32_t low_ = 0;
    std::uint32_t high_ = UINT32_MAX;
};

struct alignas(64) gatherer {
    explicit gatherer(const record_choice& choice)
        : takes([&choice, this](const char* record) { return choice.takes(record, c); }) {}
    segment_runs runs;
    call c;
    record_test takes;
};

// Reads one archive that can be read again (a file), its runs joining `runs`; the scan's result.
scan_result gather(const archive_file& archive, const record_choice& choice, unsigned threads,
                   archive_runs& runs) {
    archive_reader reader(archive.get(), archive.size());
    std::deque<gatherer> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back(choice);
    }
    runs.begin_file(archive.get(), [&choice, c = call{}](const char* record) mutable {
        return choice.takes(record, c);
    });
    const scan_plan plan{archive.size(), segment_records, threads};
    return scan_placed(
        archive.get(), reader, plan,
        [&](unsigned worker, std::span<const char> records, std::uint64_t offset) {
            gatherer& g = workers[worker];
            g.runs.add(records, offset, g.takes);
        },
        [&](unsigned worker, std::uintmax_t) {
            (void)runs.join(workers[worker].runs); // a failure is in runs.trouble()
            return every_worker;
        });
}

// Reads an archive from a pipe, which cannot be read again: its selected records are kept in
// `spill`, a temporary file, whose runs join `runs`. False in `kept` when it could not be written.
scan_result gather_stream(const archive_file& archive, const record_choice& choice,
                          std::FILE* spill, archive_runs& runs, bool& kept,
                          platform::system_error& reason) {
    archive_reader reader(archive.get(), std::nullopt);
    gatherer g(choice);
    const record_test every = [](const char*) { return true; };
    runs.begin_file(spill, every);
    std::vector<char> taken;
    std::uint64_t spilled = 0;
    return scan_placed(
        archive.get(), reader, {std::nullopt, segment_records, 1},
        [&](unsigned, std::span<const char> records, std::uint64_t) {
            taken.clear();
            for (std::size_t at = 0; at + record_size <= records.size(); at += record_size) {
                if (g.takes(records.data() + at)) {
                    taken.insert(taken.end(), records.begin() + static_cast<std::ptrdiff_t>(at),
                                 records.begin() + static_cast<std::ptrdiff_t>(at + record_size));
                }
            }
            if (kept && std::fwrite(taken.data(), 1, taken.size(), spill) != taken.size()) {
                kept = false;
                reason = platform::last_system_error();
            }
            g.runs.add(taken, spilled, every);
            spilled += taken.size();
        },
        [&](unsigned, std::uintmax_t) {
            // Flushed before the runs join: they may be read again at once.
            if (kept && std::fflush(spill) != 0) {
                kept = false;
                reason = platform::last_system_error();
            }
            if (kept) {
                (void)runs.join(g.runs);
            }
            return every_worker;
        });
}

// Reads one archive into `runs`, a pipe's records kept in a new file of `spills`; nothing when
// it was read, else the end of the run.
std::optional<archive_run_end> read_one(const archive_file& archive, const record_choice& choice,
                                        unsigned threads, archive_runs& runs,
                                        std::deque<files::unique_file>& spills, std::FILE* err) {
    const std::string& name = archive.name();
    bool kept = true;
    platform::system_error reason;
    scan_result scanned;
    if (archive.size()) {
        scanned = gather(archive, choice, threads, runs);
    } else {
        platform::clear_system_error();
        spills.emplace_back(std::tmpfile());
        if (!spills.back()) {
            return archive_run_end{
                exit_status::failure,
                report_archive_not_read(err, name, false, platform::last_system_error())};
        }
        scanned = gather_stream(archive, choice, spills.back().get(), runs, kept, reason);
    }
    if (!scanned.read) {
        return archive_run_end{exit_status::failure,
                               report_archive_not_read(err, name, scanned.cut, scanned.reason)};
    }
    if (!kept) {
        return archive_run_end{exit_status::failure,
                               report_archive_not_read(err, name, false, reason)};
    }
    if (const std::optional<read_trouble>& trouble = runs.trouble()) {
        return archive_run_end{exit_status::failure,
                               report_archive_not_read(err, name, trouble->cut, trouble->reason)};
    }
    if (scanned.places.records == 0 && scanned.places.shapeless_records > 0) {
        return archive_run_end{exit_status::failure,
                               report_no_archive(err, name, scanned.places.shapeless_records)};
    }
    warn_about(err, name, {scanned.places, 0, 0, 0});
    return std::nullopt;
}

// Opens and reads every archive named, each kept open in `archives` (and read again from there
// while the archive is written); nothing when all were read, else the end of the run.
std::optional<archive_run_end> read_all(const run_options& options, unsigned threads,
                                        const archive_opener& open, const record_choice& choice,
                                        std::deque<archive_file>& archives,
                                        std::deque<files::unique_file>& spills, archive_runs& runs,
                                        std::FILE* err) {
    for (const std::string& name : options.files) {
        archive_file& archive = archives.emplace_back();
        if (std::optional<std::string> refused = open(archive, name)) {
            return archive_run_end{exit_status::failure, refused};
        }
        if (std::optional<archive_run_end> failed =
                read_one(archive, choice, threads, runs, spills, err)) {
            return failed;
        }
    }
    return std::nullopt;
}

} // namespace

archive_run_end write_archive(const run_options& options, archive_form form, unsigned threads,
                              const archive_opener& open, std::FILE* err) {
    switch (form) {
    case archive_form::vtb:
        break;
    }
    // The choice, the files and the runs last until the archive is written: its records are read
    // again from the files, and chosen again as they are.
    const record_choice choice(options.select);
    std::deque<archive_file> archives;
    std::deque<files::unique_file> spills;
    archive_runs runs;
    if (std::optional<archive_run_end> failed =
            read_all(options, threads, open, choice, archives, spills, runs, err)) {
        return *failed;
    }
    archive_written result;
    const files::write_outcome written =
        write_file_whole(options.output_file, platform::file_content::binary, [&](std::FILE* out) {
            std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
            result = write_archive_records(runs, out);
            return result.ok;
        });
    if (result.unread) {
        return {exit_status::failure,
                report_archive_not_read(err, archives[result.unread->file].name(),
                                        result.unread->cut, result.unread->reason)};
    }
    if (const std::optional<output_failure> failure = failure_of(written, options.output_file)) {
        return {exit_status::failure,
                report_file_trouble(err, failure->what, failure->file, failure->reason)};
    }
    if (const std::optional<output_not_kept> lost = not_kept_of(written, options.output_file)) {
        warn_not_kept(err, lost->file, lost->lost);
    }
    if (result.doubles > 0) {
        const bool one = result.doubles == 1;
        const std::string line = "nethist: " + std::to_string(result.doubles) +
                                 (one ? " record was" : " records were") +
                                 " read twice and written once\n";
        std::fputs(line.c_str(), err);
    }
    return {};
}

} // namespace nethist
