// Implementation details: the workers of the scan gather the records they take in buffers of
// their own, and each segment's records join the run's, in file order, in the segment's first
// turn; the file is written once every archive is read.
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
// Records a worker gathers before they join the run's: 960 KiB.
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
    std::vector<char> taken;
    call c;
};

// Reads one archive, its records taken joining `all`; the scan's result.
scan_result gather(const archive_file& archive, const record_choice& choice, unsigned threads,
                   archive_records& all, bool& too_many) {
    archive_reader reader(archive.get(), archive.size());
    std::deque<gatherer> workers(threads);
    const scan_plan plan{archive.size(), segment_records, threads};
    return scan_archive(
        archive.get(), reader, plan,
        [&](unsigned worker, std::span<const char> records) {
            gatherer& g = workers[worker];
            for (std::size_t at = 0; at + record_size <= records.size(); at += record_size) {
                if (choice.takes(records.data() + at, g.c)) {
                    g.taken.insert(g.taken.end(), records.begin() + static_cast<std::ptrdiff_t>(at),
                                   records.begin() + static_cast<std::ptrdiff_t>(at + record_size));
                }
            }
        },
        [&](unsigned worker, std::uintmax_t) {
            std::vector<char>& taken = workers[worker].taken;
            too_many = too_many || !all.add(taken);
            taken.clear();
            return every_worker;
        });
}

// Reads every archive named; nothing when all were read, else the end of the run.
std::optional<archive_run_end> read_all(const run_options& options, unsigned threads,
                                        const archive_opener& open, archive_records& all,
                                        std::FILE* err) {
    const record_choice choice(options.select);
    for (const std::string& name : options.files) {
        archive_file archive;
        if (std::optional<std::string> refused = open(archive, name)) {
            return archive_run_end{exit_status::failure, refused};
        }
        bool too_many = false;
        const scan_result scanned = gather(archive, choice, threads, all, too_many);
        if (!scanned.read) {
            return archive_run_end{exit_status::failure,
                                   report_archive_not_read(err, name, scanned.cut, scanned.reason)};
        }
        if (scanned.places.records == 0 && scanned.places.shapeless_records > 0) {
            return archive_run_end{exit_status::failure,
                                   report_no_archive(err, name, scanned.places.shapeless_records)};
        }
        if (too_many) {
            const std::string message = "the archives hold more than " +
                                        std::to_string(archive_records::most_records) +
                                        " records, more than one run writes";
            return archive_run_end{exit_status::failure, report_usage_error(err, message)};
        }
        warn_about(err, name, {scanned.places, 0, 0, 0});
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
    archive_records all;
    if (std::optional<archive_run_end> failed = read_all(options, threads, open, all, err)) {
        return *failed;
    }
    archive_records::written result;
    const files::write_outcome written =
        write_file_whole(options.output_file, platform::file_content::binary, [&](std::FILE* out) {
            std::setvbuf(out, nullptr, _IOFBF, std::size_t{1} << 16);
            result = all.write(out);
            return result.ok;
        });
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
