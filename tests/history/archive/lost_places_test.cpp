#include "archive/lost_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.h"

namespace nethist {
namespace {

// An archive from a pattern: "." a record in its place, "x" sixty bytes that lost it (the
// stamp shifted by one byte).
std::string archive_of(const std::string& pattern) {
    std::string bytes;
    for (const char c : pattern) {
        const std::string record = history_test::record{}.bytes();
        bytes += c == '.' ? record : record.substr(1) + " ";
    }
    return bytes;
}

// The tally of the archive cut into stretches at `cuts` (record numbers), each tallied apart
// and joined in order, as the threads of a scan do.
lost_places tally(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    lost_place_tally whole;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] * 60 : bytes.size();
        lost_place_tally part;
        // Each stretch in two blocks, as a worker reads it.
        const std::size_t middle = from + (to - from) / 120 * 60;
        part.add(std::span<const char>(bytes.data() + from, middle - from), from);
        part.add(std::span<const char>(bytes.data() + middle, to - middle), middle);
        whole.join(part);
        from = to;
    }
    return whole.found();
}

TEST(LostPlaces, RunsAreFoundWhereTheyBeginHoweverTheFileIsCut) {
    const struct {
        std::string pattern;
        std::uint64_t records;
        std::vector<std::uint64_t> run_starts; // in records
        std::uint64_t runs;
    } cases[] = {
        {"", 0, {}, 0},
        {"......", 0, {}, 0},
        {"..xxxx", 4, {2}, 1},
        {"xxx...", 3, {0}, 1},
        {".x.xx.x", 4, {1, 3, 6}, 3},
        {"x.x.x.x.x.x.x.", 7, {0, 2, 4, 6, 8}, 7}, // the first five listed
    };
    for (const auto& c : cases) {
        const std::string bytes = archive_of(c.pattern);
        std::vector<std::uint64_t> starts;
        for (const std::uint64_t r : c.run_starts) {
            starts.push_back(r * 60);
        }
        for (const std::vector<std::size_t>& cuts :
             std::vector<std::vector<std::size_t>>{{}, {1}, {3}, {1, 2}, {2, 4}, {0, 5, 5}}) {
            if (!cuts.empty() && cuts.back() > c.pattern.size()) {
                continue;
            }
            SCOPED_TRACE(c.pattern + ", cut at " + std::to_string(cuts.size()) + " places");
            const lost_places found = tally(bytes, cuts);
            EXPECT_EQ(found.records, c.records);
            EXPECT_EQ(found.runs, c.runs);
            EXPECT_EQ(found.run_starts, starts);
        }
    }
}

} // namespace
} // namespace nethist
