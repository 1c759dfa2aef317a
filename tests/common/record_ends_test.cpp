// The layout of a file's records found from its bytes: nothing after each record, LF or CR LF.
#include "record_ends.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using record_rule::record_end;

std::string record(int second) {
    std::string seconds = std::to_string(10 + second);
    return std::string("Fidonet        ") + "00417" + "94/03/14" + "13:05:" + seconds + "To" +
           "     12" + "     34" + "2400" + " 5.8";
}

// `count` records, each followed by `line_end`.
std::string archive(int count, const std::string& line_end) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += record(i) + line_end;
    }
    return bytes;
}

// The layout of the bytes [from, to) of `file`, held as a stretch of it.
record_end layout_of(const std::string& file, std::uint64_t from, std::uint64_t to) {
    const record_rule::held_bytes held{std::span<const char>(file.data() + from, to - from), from,
                                       file.size()};
    return record_rule::record_end_of(held);
}

record_end layout_of(const std::string& file) {
    return layout_of(file, 0, file.size());
}

TEST(RecordEnds, EachLayoutIsFoundFromTheWholeFileItsStartOrItsEnd) {
    for (const record_end end : record_rule::record_ends) {
        const std::string line_end(record_rule::line_end_of(end));
        SCOPED_TRACE(line_end.size());
        const std::string file = archive(40, line_end);
        EXPECT_EQ(layout_of(file), end);
        EXPECT_EQ(layout_of(file, 0, 1000), end);                        // cut within a record
        EXPECT_EQ(layout_of(file, file.size() - 997, file.size()), end); // out of step
        EXPECT_EQ(layout_of(archive(1, line_end)), end);                 // one record alone
        EXPECT_EQ(record_rule::stride_of(end), 60 + line_end.size());
    }
}

TEST(RecordEnds, DamageAndStrayLineEndsDoNotOutvoteTheRecords) {
    // A 60-byte archive with a line end appended by mistake, and one with a run of CR LF records
    // shorter than its own.
    EXPECT_EQ(layout_of(archive(5, "") + "\r\n"), record_end::none);
    EXPECT_EQ(layout_of(archive(5, "") + archive(2, "\r\n")), record_end::none);
    // A line-ended archive with a lost byte and a run of NUL bytes in it.
    std::string damaged = archive(8, "\r\n");
    damaged.erase(100, 1);
    damaged.replace(310, 124, std::string(124, '\0'));
    EXPECT_EQ(layout_of(damaged), record_end::cr_lf);
    // CR LF is not LF: the byte after the record is CR.
    EXPECT_EQ(layout_of(archive(3, "\n") + archive(4, "\r\n")), record_end::cr_lf);
}

TEST(RecordEnds, BytesWithoutRecordsAreTheSixtyByteLayout) {
    EXPECT_EQ(layout_of(""), record_end::none);
    EXPECT_EQ(layout_of(std::string(500, '\0')), record_end::none);
    EXPECT_EQ(layout_of(std::string(500, '\n')), record_end::none);
}

} // namespace
