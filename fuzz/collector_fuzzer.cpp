// The daily logs and netlog.vtb through the collector. Input layout: the first byte gives the
// length of the netlog.vtb that stands before the run (at most what follows it); the rest is the
// text of the daily logs, netdat2.log, netdat1.log and netdat0.log in that order, split at the
// first two form feeds (a log that the input does not reach is empty).
//
// The files live in a private directory made once per process. The checks are written apart from
// the collector's code (the rule of records included): on an archive of whole records the run
// appends exactly the calls with a date and a time that are newer than the last record as each
// log begins; on any other archive it either refuses it (exit status 2, the file as it was) or
// keeps its old bytes but for NUL bytes filled and an end of parts of records among NUL bytes
// (cut only where records follow), and grows by whole 60-byte records, each one the record of a
// call line of the logs, in the order of the logs.
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "collector.h"
#include "net_log.h"

namespace {

namespace fs = std::filesystem;
using fuzzing::check;

constexpr std::size_t record_size = 60;

class private_dir {
  public:
    private_dir() {
        // Under TMPDIR when it is set, else on a memory file system where there is one, which
        // makes a run several times faster. The directory goes when the process ends normally;
        // a crash leaves it behind.
        std::error_code ec;
        const fs::path temp = fs::temp_directory_path(ec);
        const bool tmpdir_set = std::getenv("TMPDIR") != nullptr;
        const std::array<fs::path, 2> bases = {tmpdir_set ? temp : fs::path("/dev/shm"), temp};
        std::random_device random;
        for (const fs::path& base : bases) {
            for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
                const fs::path candidate = base / ("collector-fuzz-" + std::to_string(random()));
                if (!base.empty() && fs::create_directory(candidate, ec)) {
                    path_ = candidate;
                }
            }
        }
        check(!path_.empty(), "a private directory can be made");
    }
    ~private_dir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    private_dir(const private_dir&) = delete;
    private_dir& operator=(const private_dir&) = delete;

    const fs::path& path() const {
        return path_;
    }

  private:
    fs::path path_;
};

void write_file(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(out), "an input file can be written");
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether 16 bytes read as a date and a time "yy/mm/ddhh:mm:ss", by fields: written apart from
// the rule the programs share, to check them against it.
bool reads_as_date_and_time(std::string_view stamp) {
    static constexpr std::string_view pattern = "nn/nn/nnnn:nn:nn";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        if (pattern[i] == 'n' ? !digit : stamp[i] != pattern[i]) {
            return false;
        }
    }
    const auto number = [stamp](std::size_t at) {
        return (stamp[at] - '0') * 10 + stamp[at + 1] - '0';
    };
    const int month = number(3);
    const int day = number(6);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && number(8) < 24 &&
           number(11) < 60 && number(14) < 60;
}

// The cumulative record of a call record line: the runs of a net.log line in record order, each
// taken one column further right, the network name (up to the line's end) filled with spaces to
// 15, every NUL byte a space.
std::string expected_record(std::string_view line) {
    std::string record;
    for (const net_log::record_run& run : net_log::record_runs) {
        record += fuzzing::columns(line, run.column + net_log::daily_log_shift, run.width);
    }
    for (char& c : record) {
        c = c == '\0' ? ' ' : c;
    }
    return record;
}

// The order of two keys: the century of the two-digit year first (00-79 the 2000s), then the
// bytes.
bool newer(std::string_view key, std::string_view than) {
    const auto century = [](std::string_view k) { return k[0] < '8' ? 1 : 0; };
    if (century(key) != century(than)) {
        return century(key) > century(than);
    }
    return key > than;
}

// An archive of whole records only, each a record by the rule and without a NUL byte (as a run
// that appended to it left it; a NUL byte in a record is a power cut's, which a run may fill from
// the daily logs): nothing is cut or filled, and the run's outcome can be told in full.
bool whole_records(std::string_view log) {
    if (log.size() % record_size != 0 || log.find('\0') != std::string_view::npos) {
        return false;
    }
    for (std::size_t at = 0; at < log.size(); at += record_size) {
        if (!reads_as_date_and_time(log.substr(at + 20, 16))) {
            return false;
        }
    }
    return true;
}

struct fuzz_input {
    std::string_view old_log;
    std::array<std::string_view, 3> daily_logs{};
};

// The old netlog.vtb and the three daily logs of the input.
fuzz_input split_input(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::as_text(data, size);
    const std::size_t old_size =
        input.empty() ? 0 : std::min<std::size_t>(static_cast<unsigned char>(input[0]), size - 1);
    fuzz_input split;
    split.old_log = input.substr(input.empty() ? 0 : 1, old_size);
    std::string_view rest = input.substr(std::min<std::size_t>(size, 1 + old_size));
    for (std::size_t i = 0; i < split.daily_logs.size(); ++i) {
        const std::size_t cut =
            i + 1 < split.daily_logs.size() ? rest.find('\f') : std::string::npos;
        split.daily_logs[i] = rest.substr(0, cut);
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    }
    return split;
}

// The call record lines of each daily log with a date and a time, as their records.
std::array<std::vector<std::string>, 3> calls_of(const fuzz_input& input) {
    std::array<std::vector<std::string>, 3> calls;
    for (std::size_t i = 0; i < input.daily_logs.size(); ++i) {
        for (const std::string& line : fuzzing::text_lines(input.daily_logs[i], 80)) {
            const std::string record = expected_record(line);
            if (line.front() == '=' &&
                reads_as_date_and_time(std::string_view(record).substr(20, 16))) {
                calls[i].push_back(record);
            }
        }
    }
    return calls;
}

// What a run appends to an archive of whole records: each daily log in turn, its calls newer
// than the last record as that log begins.
std::string expected_appends(std::string_view old_log, const fuzz_input& input) {
    std::string log(old_log);
    const std::size_t old_size = log.size();
    for (const std::vector<std::string>& calls : calls_of(input)) {
        const std::string newest = log.empty() ? "" : log.substr(log.size() - 40, 16);
        for (const std::string& record : calls) {
            if (newest.empty() || newer(std::string_view(record).substr(20, 16), newest)) {
                log += record;
            }
        }
    }
    return log.substr(old_size);
}

// Every record appended after `kept` is the record of a call line of the logs, in line order.
void check_appended(const fuzz_input& input, std::string_view new_log, std::size_t kept) {
    std::vector<std::string> candidates;
    for (const std::vector<std::string>& calls : calls_of(input)) {
        candidates.insert(candidates.end(), calls.begin(), calls.end());
    }
    std::size_t next = 0;
    for (std::size_t at = kept; at < new_log.size(); at += record_size) {
        const std::string_view record = new_log.substr(at, record_size);
        check(record[14] == ' ', "a network name brings at most 14 characters into a record");
        while (next < candidates.size() && candidates[next] != record) {
            ++next;
        }
        check(next < candidates.size(),
              "each appended record is that of a later call line, with a date and a time, than "
              "the one before");
        ++next;
    }
}

// Whether `now` holds the bytes of `before`, but where a NUL byte of `before` (a power cut's) may
// have been filled.
bool same_but_filled(std::string_view before, std::string_view now) {
    if (before.size() != now.size()) {
        return false;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != '\0' && before[i] != now[i]) {
            return false;
        }
    }
    return true;
}

// How much of the old archive a successful run kept: all of it, or all but an end that is no
// record (runs of fewer than 60 bytes other than NUL among NUL bytes); npos when it kept nothing
// recognisable.
std::size_t kept_size(std::string_view old_log, std::string_view new_log, bool filled) {
    for (std::size_t kept = std::min(old_log.size(), new_log.size()) + 1; kept-- > 0;) {
        const std::string_view before = old_log.substr(0, kept);
        const std::string_view now = new_log.substr(0, kept);
        if (!(filled ? same_but_filled(before, now) : before == now) ||
            (new_log.size() - kept) % record_size != 0) {
            continue;
        }
        const std::string_view cut = old_log.substr(kept);
        std::size_t run = 0;
        std::size_t longest = 0;
        for (const char c : cut) {
            run = c == '\0' ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        if (longest < record_size) {
            return kept;
        }
    }
    return std::string_view::npos;
}

struct kept_bytes {
    std::size_t size; // npos when nothing recognisable was kept
    bool filled;      // kept with NUL bytes filled
};

// The old bytes kept as they stand, or else with NUL bytes filled. NUL bytes at the end match
// what was appended there too: a fill is taken where it keeps more and leaves no end cut
// without an append.
kept_bytes kept_part(std::string_view old_log, std::string_view new_log) {
    const std::size_t as_they_stand = kept_size(old_log, new_log, false);
    const std::size_t with_fills = kept_size(old_log, new_log, true);
    const bool filled = with_fills != std::string_view::npos &&
                        (as_they_stand == std::string_view::npos || with_fills > as_they_stand) &&
                        (with_fills == old_log.size() || new_log.size() > with_fills);
    return {filled ? with_fills : as_they_stand, filled};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const private_dir dir;
    // The notice of a cut NUL tail, written over at each run.
    static std::FILE* const notices = std::tmpfile();
    check(notices != nullptr, "a file for the notices can be made");
    std::rewind(notices);

    const fuzz_input input = split_input(data, size);
    for (std::size_t i = 0; i < input.daily_logs.size(); ++i) {
        write_file(dir.path() / netcollect::daily_log_names[i], input.daily_logs[i]);
    }
    const fs::path cumulative_log = dir.path() / netcollect::cumulative_log_name;
    write_file(cumulative_log, input.old_log);

    const netcollect::collect_result result = netcollect::collect_daily_logs(dir.path(), notices);
    const std::string new_log = read_file(cumulative_log);
    if (result.status != exit_status::ok) {
        // Refused: an archive that ends in no records, or whose records are line-ended.
        check(result.status == exit_status::failure &&
                  (result.diagnostic.starts_with("netcollect: the file \"netlog.vtb\" ") ||
                   result.diagnostic.starts_with(
                       "netcollect: the records of the file \"netlog.vtb\" are each followed by")),
              "a run over three readable daily logs fails only on an archive that ends in no "
              "records");
        check(new_log == input.old_log, "an archive that ends in no records is left as it is");
        check(!whole_records(input.old_log), "an archive of whole records is never refused");
        return 0;
    }
    check(result.diagnostic.empty(), "a run that succeeds says nothing on standard error");
    if (whole_records(input.old_log)) {
        check(new_log == std::string(input.old_log) + expected_appends(input.old_log, input),
              "on an archive of whole records a run appends each new call with a date and a time");
        return 0;
    }
    const auto [kept, filled] = kept_part(input.old_log, new_log);
    check(kept != std::string_view::npos,
          "netlog.vtb keeps its old bytes, but for an end of parts of records among NUL bytes "
          "and NUL bytes filled");
    check(kept == input.old_log.size() || new_log.size() > kept,
          "the end of an archive is cut only where records are appended after it");
    // After a fill the calls appended are not yet told apart from those that filled: to be
    // checked as well.
    if (!filled) {
        check_appended(input, new_log, kept);
    }
    return 0;
}
