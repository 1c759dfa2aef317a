// The daily logs and netlog.vtb through the collector. Input layout: the first byte gives the
// length of the netlog.vtb that stands before the run (at most what follows it); the rest is the
// text of the daily logs, netdat2.log, netdat1.log and netdat0.log in that order, split at the
// first two form feeds (a log that the input does not reach is empty).
//
// The files live in a private directory made once per process. The checks are written apart from
// the collector's code (the rule of records included). The holes a run says it filled must be NUL
// bytes filled with calls of the daily logs, and where every stamp stands in step with the slots
// they must be exactly the holes that the calls between the records around them fill. With the
// fills taken as they stand: on an archive of whole records followed by an end without a stamp,
// the run appends exactly the calls with a date and a time that are newer than the last record
// as each log begins, the end cut off before where it is parts of records among NUL bytes or the
// torn start of those appends, kept where it is damaged records in step, refused else; on any
// other archive it either refuses it (exit status 2, the file as it was) or keeps its old bytes
// but for such an end (cut only where records follow), and grows by whole 60-byte records, each
// one the record of a call line of the logs, in the order of the logs.
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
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

// Whether `now` holds the bytes of `before`, but where a NUL byte of `before` (a power cut's) was
// filled.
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

std::size_t longest_not_nul(std::string_view bytes) {
    std::size_t run = 0;
    std::size_t longest = 0;
    for (const char c : bytes) {
        run = c == '\0' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// A stretch of the old archive that a run filled from the daily logs, or named and left.
struct hole {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool filled = false;
    bool operator==(const hole&) const = default;
};

// The number that begins `text`, and the text after it.
std::pair<std::size_t, std::string_view> number_at(std::string_view text) {
    std::size_t value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<std::size_t>(text[digits++] - '0');
    }
    return {value, text.substr(digits)};
}

// The hole a notice names: "<lead><length> bytes at byte <begin> of the file".
std::optional<hole> hole_named(std::string_view line, std::string_view lead) {
    if (!line.starts_with(lead)) {
        return std::nullopt;
    }
    const auto [length, rest] = number_at(line.substr(lead.size()));
    constexpr std::string_view at = " bytes at byte ";
    if (!rest.starts_with(at)) {
        return std::nullopt;
    }
    const auto [begin, after] = number_at(rest.substr(at.size()));
    return after.starts_with(" of the file") ? std::optional(hole{begin, length, false})
                                             : std::nullopt;
}

// The holes that the notices of a run name, in the order named.
std::vector<hole> holes_said(std::string_view notices) {
    std::vector<hole> holes;
    while (!notices.empty()) {
        const std::size_t end = std::min(notices.find('\n'), notices.size());
        const std::string_view line = notices.substr(0, end);
        notices.remove_prefix(std::min(end + 1, notices.size()));
        if (std::optional<hole> filled = hole_named(line, "netcollect: filled the ")) {
            filled->filled = true;
            holes.push_back(*filled);
        } else if (std::optional<hole> left = hole_named(line, "netcollect: the ");
                   left && line.find("are NUL bytes among its records") != std::string::npos) {
            holes.push_back(*left);
        }
    }
    return holes;
}

std::vector<std::string> all_calls(const fuzz_input& input) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& calls : calls_of(input)) {
        all.insert(all.end(), calls.begin(), calls.end());
    }
    return all;
}

std::string_view key_at(std::string_view log, std::size_t record) {
    return log.substr(record + 20, 16);
}

// The old archive with the holes the run says it filled as the run left them; each fill made only
// of NUL bytes filled, with the records of calls of the daily logs, in the order of the logs, none
// older than the record before the hole.
std::string with_fills(std::string_view old_log, std::string_view new_log,
                       const std::vector<hole>& holes, const std::vector<std::string>& calls) {
    std::string filled(old_log);
    for (const hole& h : holes) {
        if (!h.filled) {
            continue;
        }
        check(h.length > 0 && h.length % record_size == 0 && h.begin + h.length <= old_log.size() &&
                  h.begin + h.length <= new_log.size(),
              "a fill is whole records inside the old archive");
        const std::string_view before = old_log.substr(h.begin, h.length);
        const std::string_view now = new_log.substr(h.begin, h.length);
        check(same_but_filled(before, now) && before.find('\0') != std::string_view::npos,
              "a fill changes NUL bytes only, and there are some");
        const bool lower = h.begin >= record_size &&
                           reads_as_date_and_time(key_at(old_log, h.begin - record_size));
        check(h.begin == 0 || lower, "a hole begins at the file's start or after a record");
        std::size_t next = 0;
        for (std::size_t at = 0; at < h.length; at += record_size) {
            const std::string_view record = now.substr(at, record_size);
            while (next < calls.size() && calls[next] != record) {
                ++next;
            }
            check(next < calls.size() &&
                      (!lower || !newer(key_at(old_log, h.begin - record_size), key_at(record, 0))),
                  "a hole is filled with calls of the daily logs after the record before it, in "
                  "the order of the logs");
            ++next;
        }
        filled.replace(h.begin, h.length, now);
    }
    return filled;
}

// Whether every stamp of the archive stands in its record's place, 20 bytes into a slot of 60: no
// record then stands out of its slot, and the holes can be told from the slots alone.
bool in_step(std::string_view log) {
    for (std::size_t at = 0; at + 16 <= log.size(); ++at) {
        if (at % record_size != 20 && reads_as_date_and_time(log.substr(at, 16))) {
            return false;
        }
    }
    return true;
}

// The calls that go between the records `lower` (none: the file's start) and `upper`: by key, and
// in the same second by their place in the daily logs against the record's own; `upper_inside`
// when the hole ends with `upper` (part of it a power cut's), so that its second's calls go in.
std::string calls_between(const std::vector<std::string>& calls,
                          const std::optional<std::string_view> lower, std::string_view upper,
                          bool upper_inside) {
    const auto lower_line = lower ? std::find(calls.begin(), calls.end(), *lower) : calls.end();
    const auto upper_line = std::find(calls.rbegin(), calls.rend(), upper);
    const std::size_t upper_at = static_cast<std::size_t>(calls.rend() - upper_line) - 1;
    std::string between;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string_view key = key_at(calls[i], 0);
        const bool after = !lower || newer(key, key_at(*lower, 0)) ||
                           (key == key_at(*lower, 0) && lower_line != calls.end() &&
                            i > static_cast<std::size_t>(lower_line - calls.begin()));
        const bool before = newer(key_at(upper, 0), key) ||
                            (key == key_at(upper, 0) &&
                             (upper_inside || (upper_line != calls.rend() && i < upper_at)));
        if (after && before) {
            between += calls[i];
        }
    }
    return between;
}

// Whether the calls fill the stretch exactly and agree with each of its bytes that reached the
// disk.
bool fills(std::string_view stretch, std::string_view calls) {
    return calls.size() == stretch.size() && same_but_filled(stretch, calls);
}

// The holes of an archive whose stamps all stand in step: stretches holding NUL bytes between
// two records without NUL bytes (or from the file's start), the later one not older than the
// daily logs' oldest call, or up to the end of the last record when it holds NUL bytes itself; a
// record older than the oldest call that holds NUL bytes ends what could be a hole. Filled when
// the calls between the records around fill it.
std::vector<hole> expected_holes(std::string_view log, const std::vector<std::string>& calls) {
    std::vector<hole> holes;
    if (calls.empty()) {
        return holes;
    }
    std::string_view oldest = key_at(calls.front(), 0);
    for (const std::string& call : calls) {
        oldest = newer(oldest, key_at(call, 0)) ? key_at(call, 0) : oldest;
    }
    std::vector<std::size_t> records;
    for (std::size_t at = 0; at + record_size <= log.size(); at += record_size) {
        if (reads_as_date_and_time(key_at(log, at)) && log[at + record_size - 1] != '\0') {
            records.push_back(at);
        }
    }
    bool open = true; // a hole can begin at `begin`
    std::optional<std::string_view> lower;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string_view record = log.substr(records[i], record_size);
        const bool sound = record.find('\0') == std::string_view::npos;
        if (newer(oldest, key_at(record, 0)) || sound || i + 1 == records.size()) {
            const std::size_t end = sound ? records[i] : records[i] + record_size;
            const std::string_view stretch = log.substr(begin, end - begin);
            if (!newer(oldest, key_at(record, 0)) && open && end > begin &&
                stretch.find('\0') != std::string_view::npos) {
                holes.push_back({begin, end - begin,
                                 fills(stretch, calls_between(calls, lower, record, !sound))});
            }
            open = sound;
            lower = sound ? std::optional(record) : std::nullopt;
            begin = records[i] + record_size;
        }
    }
    return holes;
}

// Whether each byte of `end` other than NUL is the byte of `appended` at its place: the start of
// those appends, torn.
bool torn_start_of(std::string_view end, std::string_view appended) {
    return end.size() <= appended.size() && same_but_filled(end, appended.substr(0, end.size()));
}

// What a run makes of an archive of whole records followed by an end without a stamp, when it
// can be told: the end cut off before the appends where it is parts of records among NUL bytes or
// the torn start of those appends, kept where it is damaged records in step with the records (the
// NUL bytes after them cut); refused where it is neither.
struct outcome {
    bool told = false;
    bool refused = false;
    std::string log;
};
outcome run_on_whole_records(std::string_view log, const fuzz_input& input) {
    std::size_t whole = 0;
    while (whole + record_size <= log.size() && whole_records(log.substr(whole, record_size))) {
        whole += record_size;
    }
    for (std::size_t at = whole > 39 ? whole - 39 : 0; at + 16 <= log.size(); ++at) {
        if (reads_as_date_and_time(log.substr(at, 16))) {
            return {};
        }
    }
    const std::string records(log.substr(0, whole));
    const std::string_view end = log.substr(whole);
    const std::string_view content = end.substr(0, end.find_last_not_of('\0') + 1);
    const std::string appends = expected_appends(records, input);
    const auto leaving = [&](std::string_view kept) {
        return outcome{true, false,
                       appends.empty() ? std::string(log) : records + std::string(kept) + appends};
    };
    if (longest_not_nul(end) < record_size || torn_start_of(content, appends)) {
        return leaving({});
    }
    if (content.size() % record_size == 0) {
        return leaving(content);
    }
    return {true, true, {}};
}

// How much of the old archive a successful run kept as it stands: all of it, or all but an end
// that is no record (runs of fewer than 60 bytes other than NUL among NUL bytes, or the torn start
// of what was appended after it); npos when it kept nothing recognisable.
std::size_t kept_size(std::string_view old_log, std::string_view new_log) {
    for (std::size_t kept = std::min(old_log.size(), new_log.size()) + 1; kept-- > 0;) {
        const std::string_view cut = old_log.substr(kept);
        const std::string_view content = cut.substr(0, cut.find_last_not_of('\0') + 1);
        if (old_log.substr(0, kept) == new_log.substr(0, kept) &&
            (new_log.size() - kept) % record_size == 0 &&
            (longest_not_nul(cut) < record_size || torn_start_of(content, new_log.substr(kept)))) {
            return kept;
        }
    }
    return std::string_view::npos;
}

// What a successful run did after its fills, `filled` the archive as they left it.
void check_after_fills(std::string_view filled, std::string_view new_log, const fuzz_input& input) {
    if (const outcome expected = run_on_whole_records(filled, input); expected.told) {
        check(!expected.refused, "an end that is neither a power cut's nor damaged records in "
                                 "step is refused");
        check(new_log == expected.log,
              "on an archive of whole records and an end without a stamp a run appends each new "
              "call with a date and a time, the end cut off before where it is a power cut's");
        return;
    }
    const std::size_t kept = kept_size(filled, new_log);
    check(kept != std::string_view::npos,
          "netlog.vtb keeps its old bytes, but for an end of parts of records among NUL bytes "
          "and NUL bytes filled");
    check(kept == filled.size() || new_log.size() > kept,
          "the end of an archive is cut only where records are appended after it");
    check_appended(input, new_log, kept);
}

// What the notices of the run say: written from the start of `notices`.
std::string notices_of_run(std::FILE* notices) {
    const long size = std::ftell(notices);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::rewind(notices);
    check(std::fread(text.data(), 1, text.size(), notices) == text.size(),
          "the notices can be read back");
    return text;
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
        if (result.diagnostic.starts_with("netcollect: the file \"netlog.vtb\" ")) {
            const outcome expected = run_on_whole_records(input.old_log, input);
            check(!expected.told || expected.refused,
                  "an end of parts of records among NUL bytes, the torn start of the appends or "
                  "damaged records in step is never refused");
        }
        return 0;
    }
    check(result.diagnostic.empty(), "a run that succeeds says nothing on standard error");
    const std::vector<std::string> calls = all_calls(input);
    const std::vector<hole> holes = holes_said(notices_of_run(notices));
    if (in_step(input.old_log)) {
        check(holes == expected_holes(input.old_log, calls),
              "a run fills the holes that the daily logs' calls between the records around them "
              "fill, and names those it leaves");
    }
    check_after_fills(with_fills(input.old_log, new_log, holes, calls), new_log, input);
    return 0;
}
