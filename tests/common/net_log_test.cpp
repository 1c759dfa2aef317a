// The net.log columns: the line of an archive record, column by column.
#include "net_log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string line_of(const std::string& record) {
    EXPECT_EQ(record.size(), record_layout::record_size);
    std::string line(net_log::fixed_width, '?');
    net_log::put_fixed_columns(record.data(), line.data());
    return line;
}

TEST(NetLogLine, TheFixedColumnsOfARecordAreItsFieldsInTheirPlaces) {
    const std::string record = std::string("Fidonet        ") + "00417" + "94/03/14" + "13:05:09" +
                               "To" + "     12" + "     34" + "2400" + " 5.8";
    EXPECT_EQ(line_of(record), "03/14/94 13:05:09 To 00417       12       34  2400 cps  5.8 min  ");
}

TEST(NetLogLine, ARecordsDateSeparatorsKeepTheirOwnPlaces) {
    // The separator between year and month stands between day and year in the line.
    const std::string record = std::string(15, 'N') + "  417" + "94b03c14" + "13x05y09" + "Fr" +
                               std::string(7, 'k') + std::string(7, 'r') + "  cp" + "-1.5";
    EXPECT_EQ(line_of(record), "03c14b94 13x05y09 Fr   417  kkkkkkk  rrrrrrr    cp cps -1.5 min  ");
}

} // namespace
