// nethist --vtb's archive written anew: the input's first byte says how it is read (the records a
// segment holds, the runs merged at most, the records sorted at a time once they are more), the
// rest is the archive, in whole records. A record whose second byte is '!' is damage, never
// handed over (the records around it then do not follow one another); one whose first byte is
// '#' is not selected. Invariant: the archive written is that of a plain sort of the records
// handed over and selected: in key order, those of a second in the order read, each once.
#include "fuzz_support.h"
#include "output/archive_output.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t record_size = 60;

bool handed_over(std::string_view record) {
    return record[1] != '!';
}

bool taken(const char* record) {
    return record[0] != '#';
}

// The plain sort.
std::string sorted(std::string_view bytes) {
    std::vector<std::string_view> all;
    for (std::size_t at = 0; at + record_size <= bytes.size(); at += record_size) {
        const std::string_view record = bytes.substr(at, record_size);
        if (handed_over(record) && taken(record.data())) {
            all.push_back(record);
        }
    }
    const auto key = [](std::string_view r) { return nethist::record_key(r.data()); };
    std::stable_sort(all.begin(), all.end(), [&](auto a, auto b) { return key(a) < key(b); });
    std::string written;
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool twice = false;
        for (std::size_t j = i; j > 0 && !twice && key(all[j - 1]) == key(all[i]); --j) {
            twice = all[j - 1] == all[i];
        }
        if (!twice) {
            written += all[i];
        }
    }
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned way = data[0];
    const std::size_t segment = 1 + way % 7;
    const std::string_view bytes = fuzzing::as_text(data + 1, size - 1);
    const std::size_t count = bytes.size() / record_size;
    fuzzing::output_file archive;
    fuzzing::check(std::fwrite(bytes.data(), 1, bytes.size(), archive.get()) == bytes.size() &&
                       std::fflush(archive.get()) == 0,
                   "the archive is written");
    nethist::archive_runs runs(1 + way / 7 % 5, 1 + way / 35 % 7);
    runs.begin_file(archive.get(), taken);
    for (std::size_t first = 0; first < count; first += segment) {
        nethist::segment_runs part;
        const std::size_t end = std::min(first + segment, count);
        for (std::size_t i = first; i < end; ++i) {
            if (handed_over(bytes.substr(i * record_size, record_size))) {
                part.add(bytes.substr(i * record_size, record_size), i * record_size, taken);
            }
        }
        fuzzing::check(runs.join(part), "the records are read again");
    }
    fuzzing::output_file out;
    const nethist::archive_written result = nethist::write_archive_records(runs, out.get());
    fuzzing::check(result.ok, "the archive is written anew");
    const std::string written = out.text();
    fuzzing::check(written.size() == result.records * record_size, "every record is counted");
    fuzzing::check(written == sorted(bytes), "the archive is that of a plain sort");
    return 0;
}
