// Implementation details: the workers of the scan note where the records they take stand, as
// runs (output/record_runs.h), and each segment's runs join the file's, in file order, in the
// segment's first turn; the file is written once every archive is read, its records read again
// from the archives, which stay open and locked until then (a pipe through the temporary copy
// that archive_file makes of it).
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
// Records of a segment, whose runs join the file's at its end: a worker holds the runs of one
// segment, 128 KiB at most (an archive in reverse order).
constexpr std::size_t segment_records = 4096;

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

// Reads one archive, its runs joining `runs`; the scan's result.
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

// What could not be read again: said under the archive's name; or the temporary file of the
// sorted records that could not be written, said under the output's (the file not written).
std::string report_trouble(std::FILE* err, const read_trouble& trouble,
                           const std::deque<archive_file>& archives, const std::string& output) {
    if (trouble.file == archive_runs::sorted_file) {
        return report_file_trouble(err, file_trouble::not_written, output, trouble.reason);
    }
    return report_archive_not_read(err, archives[trouble.file].name(), trouble.cut, trouble.reason);
}

// Reads the last archive of `archives` into `runs`; nothing when it was read, else the end of the
// run.
std::optional<archive_run_end> read_one(const std::deque<archive_file>& archives,
                                        const run_options& options, const record_choice& choice,
                                        unsigned threads, archive_runs& runs, std::FILE* err) {
    const archive_file& archive = archives.back();
    const std::string& name = archive.name();
    const scan_result scanned = gather(archive, choice, threads, runs);
    if (!scanned.read) {
        return archive_run_end{exit_status::failure,
                               report_archive_not_read(err, name, scanned.cut, scanned.reason)};
    }
    if (const std::optional<read_trouble>& trouble = runs.trouble()) {
        return archive_run_end{exit_status::failure,
                               report_trouble(err, *trouble, archives, options.output_file)};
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
                                        std::deque<archive_file>& archives, archive_runs& runs,
                                        std::FILE* err) {
    for (const std::string& name : options.files) {
        archive_file& archive = archives.emplace_back();
        if (std::optional<std::string> refused = open(archive, name)) {
            return archive_run_end{exit_status::failure, refused};
        }
        if (std::optional<archive_run_end> failed =
                read_one(archives, options, choice, threads, runs, err)) {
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
    archive_runs runs;
    if (std::optional<archive_run_end> failed =
            read_all(options, threads, open, choice, archives, runs, err)) {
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
                report_trouble(err, *result.unread, archives, options.output_file)};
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
