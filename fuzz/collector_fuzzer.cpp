// The daily logs and netlog.vtb through the collector. Input layout: the first byte gives the
// length of the netlog.vtb that stands before the run (at most what follows it); the rest is the
// text of the daily logs, netdat2.log, netdat1.log and netdat0.log in that order, split at the
// first two form feeds (a log that the input does not reach is empty).
//
// The files live in a private directory made once per process. Checks: the run succeeds, the old
// bytes of netlog.vtb stay as they were (but for a torn last record), and it grows by whole 60-byte
// records, each one the record of a call record line of the logs, in the order of the logs.
#include "fuzz_support.h"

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

// The cumulative record of a call record line: the runs of a net.log line in record order, each
// taken one column further right, the network name (up to the line's end) filled with spaces to
// 15.
std::string expected_record(std::string_view line) {
    std::string record;
    for (const net_log::record_run& run : net_log::record_runs) {
        record += fuzzing::columns(line, run.column + net_log::daily_log_shift, run.width);
    }
    return record;
}

// What of the old netlog.vtb must survive: all of it, except the part of a record that an
// interrupted append left after whole records, which the collector cuts off when the run begins.
// Such a file is at least one record long, not whole records, has no call key
// ("yy/mm/ddhh:mm:ss") 40 bytes before its end, and has one where the last whole record's is.
bool looks_like_key(std::string_view key) {
    constexpr std::string_view shape = "99/99/9999:99:99";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = key[i] >= '0' && key[i] <= '9';
        if (shape[i] == '9' ? !digit : key[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Where the last whole record of a log that ends in part of one ends: counted in records from its
// start, or else the last place within a record's length of its end with a key 40 bytes before
// it (the records moved by a byte lost or added); npos when it ends whole or no record is found.
std::size_t end_of_last_whole_record(std::string_view log) {
    const auto key_before = [log](std::size_t end) {
        return looks_like_key(log.substr(end - 40, 16));
    };
    if (key_before(log.size())) {
        return std::string_view::npos;
    }
    const std::size_t counted = log.size() / record_size * record_size;
    if (counted != log.size() && key_before(counted)) {
        return counted;
    }
    for (std::size_t end = log.size() - 1; end > log.size() - record_size && end >= record_size;
         --end) {
        if (key_before(end)) {
            return end;
        }
    }
    return std::string_view::npos;
}

std::string_view kept_part(std::string_view old_log) {
    // NUL bytes at the end are cut off first, then a torn last record.
    const std::size_t end = old_log.find_last_not_of('\0');
    old_log = old_log.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (old_log.size() < record_size) {
        return old_log;
    }
    const std::size_t whole = end_of_last_whole_record(old_log);
    return whole == std::string_view::npos ? old_log : old_log.substr(0, whole);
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

// Every record appended after `kept` is the record of a call record line, in line order.
void check_appended(const fuzz_input& input, std::string_view new_log, std::size_t kept) {
    std::vector<std::string> candidates;
    for (const std::string_view log : input.daily_logs) {
        for (const std::string& line : fuzzing::text_lines(log, 80)) {
            if (line.front() == '=') {
                candidates.push_back(expected_record(line));
            }
        }
    }
    std::size_t next = 0;
    for (std::size_t at = kept; at < new_log.size(); at += record_size) {
        const std::string_view record = new_log.substr(at, record_size);
        check(record[14] == ' ', "a network name brings at most 14 characters into a record");
        while (next < candidates.size() && candidates[next] != record) {
            ++next;
        }
        check(next < candidates.size(),
              "each appended record is that of a later call record line than the one before");
        ++next;
    }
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
    check(result.status == exit_status::ok && result.diagnostic.empty(),
          "a run over three readable daily logs succeeds");

    const std::string new_log = read_file(cumulative_log);
    const std::string_view kept = kept_part(input.old_log);
    check(new_log.size() >= kept.size() && new_log.compare(0, kept.size(), kept) == 0,
          "netlog.vtb keeps its old bytes, but for a torn last record");
    check((new_log.size() - kept.size()) % record_size == 0,
          "netlog.vtb grows by whole 60-byte records");
    check_appended(input, new_log, kept.size());
    return 0;
}
